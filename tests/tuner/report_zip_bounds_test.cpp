// Hostile and corrupt .xlsx containers: a part declared far too large, a ZIP64
// size of a terabyte, zip bombs. Each is refused as damaged, without taking
// the memory its headers ask for (measured in a child process of its own).

#include "support/child_run.h"
#include "tuner/report/report_file.h"
#include "tuner/report/report_limits.h"
#include "tuner/report_fixture.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace tuner;
using namespace report_test;

namespace {

// One entry "xl/workbook.xml" with the given content, method and declared size.
const char* kZipScript = R"PY(
import sys, struct, zlib
path, kind = sys.argv[1], sys.argv[2]
name = b'xl/workbook.xml'
method, zip64 = 0, False
if kind in ('declared4g', 'zip64'):
    data = b'x'
    declared = 0xFFFFFFF0 if kind == 'declared4g' else 1 << 40
    zip64 = kind == 'zip64'
else:
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    chunk = b' ' * (1 << 20)
    data = b''.join(packer.compress(chunk) for _ in range(256)) + packer.flush()
    method = 8
    declared = 256 << 20 if kind == 'bomb' else 1000
if zip64:
    extra = struct.pack('<HHQQ', 1, 16, declared, len(data))
    usize = csize = 0xFFFFFFFF
else:
    extra, usize, csize = b'', declared, len(data)
local = struct.pack('<IHHHHHIIIHH', 0x04034b50, 45, 0, method, 0, 0x21, 0, csize, usize, len(name), len(extra)) + name + extra
cd = struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 45, 45, 0, method, 0, 0x21, 0, csize, usize, len(name), len(extra),
                 0, 0, 0, 0, 0) + name + extra
end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 1, 1, len(cd), len(local) + len(data), 0)
open(path, 'wb').write(local + data + cd + end)
)PY";

struct HostileZip {
    const char* kind;
    qint64 maxFileBytes;  // the file is this small on disk
};

class ReportZipBounds : public ::testing::TestWithParam<HostileZip> {};

TEST_P(ReportZipBounds, IsRefusedAsDamagedWithinBoundedMemory) {
    if (!pythonWithOpenpyxl()) GTEST_SKIP() << kNoPythonHint;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("отчет.xlsx"));
    QString error;
    ASSERT_FALSE(
        runPython(QString::fromUtf8(kZipScript), {path, QString::fromLatin1(GetParam().kind)}, &error)
            .isNull())
        << error.toStdString();
    EXPECT_LE(QFileInfo(path).size(), GetParam().maxFileBytes);
    const QByteArray before = fileBytes(path);

    const ChildRun run = runInChild([&] {
        const Result<> checked = checkReportFile(path);
        if (checked) return 1;
        std::fprintf(stderr, "%s\n", checked.error().toUtf8().constData());
        return checked.error().startsWith(QString::fromUtf8(kDamagedReportText)) ? 0 : 2;
    });
    EXPECT_EQ(run.status, 0) << "1: opened, 2: another message, -1: crashed";
    EXPECT_LT(run.peakMemoryKb, 200 * 1024);
    EXPECT_EQ(fileBytes(path), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportZipBounds,
                         ::testing::Values(HostileZip{"declared4g", 200}, HostileZip{"zip64", 200},
                                           HostileZip{"bomb", 600 * 1024},
                                           HostileZip{"lyingbomb", 600 * 1024}),
                         [](const auto& info) { return std::string(info.param.kind); });

}  // namespace
