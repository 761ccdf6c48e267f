// A plan file saved as UTF-8 by a modern editor loads with its Cyrillic keys,
// with or without a byte order mark; the save stays Windows-1251.

#include "common/cp1251.h"
#include "programmer/plan/plan_file.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

// One channel with values unlike the load defaults, so a key lost to a wrong decoding shows up.
// "Номер=7" inside section "[1]" also shows that the number cell comes from the key and not from
// the section name.
const QString kPlan = QStringLiteral(
    "[Общие установки]\r\nГромкость=5\r\nСК=7\r\nТип=3\r\nТипВУ=2\r\n"
    "[1]\r\nНомер=7\r\nRx=400012,5\r\nTx=400025\r\nCTCSS_Rx=67,0\r\nТон_Rx=3\r\nШП=2\r\nСканировать=нет\r\n"
    "Id_Тон=да\r\nTx_Off=RSSI\r\nВремя=4\r\nАктивен=да\r\n");

}  // namespace

TEST(PlanFileUtf8, LoadsItsKeysWithOrWithoutByteOrderMarkAndSavesWindows1251) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The same text in three encodings, which the loader has to tell apart from the bytes alone.
    // The mark is three bytes in front of the first "[", so it has to be skipped before the
    // section line can match.
    const Case cases[] = {{"utf8", kPlan.toUtf8()},
                          {"utf8 with mark", "\xEF\xBB\xBF" + kPlan.toUtf8()},
                          {"windows-1251", *encodeCp1251(kPlan)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".ini");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // QFile buffers its writes; without the close the load could find an empty or shortened
        // file.
        f.close();
        const auto plan = loadPlanFile(path);
        ASSERT_TRUE(plan) << plan.error().toStdString();
        EXPECT_EQ(plan.value().bandCode, 3);
        EXPECT_EQ(plan.value().moduleType, 2);
        EXPECT_TRUE(plan.value().settingsLines.contains("Громкость=5"));
        ASSERT_EQ(plan.value().table.rows.size(), 1u);
        const ChannelRow& row = plan.value().table.rows[0];
        EXPECT_EQ(row[Column::Number], "7");
        EXPECT_EQ(row[Column::CtcRx], "67,0");
        EXPECT_EQ(row[Column::ToneRx], "3");
        EXPECT_EQ(row[Column::Squelch], "2");
        EXPECT_EQ(row[Column::Time], "4");
        EXPECT_FALSE(row.scan);
        EXPECT_TRUE(row.idTone);
        EXPECT_TRUE(row.active);

        // A separate name keeps the source file as it was, so the bytes checked below can only
        // come from the save.
        const QString saved = dir.filePath(QString::fromLatin1(c.name) + "-saved.ini");
        ASSERT_TRUE(savePlanFile(saved, plan.value().table, plan.value().settingsLines, 3, 2).ok());
        QFile back(saved);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        const QByteArray bytes = back.readAll();
        // The line ends on both sides make this match a whole line and not a part of another key
        // such as "МинГромкость". The next check makes sure that the UTF-8 form of the key is
        // gone.
        EXPECT_TRUE(bytes.contains(*encodeCp1251(QStringLiteral("\r\nГромкость=5\r\n"))));
        EXPECT_FALSE(bytes.contains(QStringLiteral("Громкость").toUtf8()));
    }
}
