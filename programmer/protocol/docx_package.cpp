#include "programmer/protocol/docx_package.h"

#include <zip.h>

#include <memory>

namespace {

const QByteArray kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "</Types>";

const QByteArray kPackageRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "</Relationships>";

const QByteArray kDocumentRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>"
    "</Relationships>";

QString zipErrorText(zip_error_t* error) { return QString::fromLocal8Bit(zip_error_strerror(error)); }

struct SourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};

}  // namespace

ZipResult zipParts(const std::vector<std::pair<QString, QByteArray>>& parts) {
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, SourceFree> target(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!target) {
        ZipResult r{{}, zipErrorText(&error)};
        zip_error_fini(&error);
        return r;
    }
    zip_t* archive = zip_open_from_source(target.get(), ZIP_TRUNCATE, &error);
    if (!archive) {
        ZipResult r{{}, zipErrorText(&error)};
        zip_error_fini(&error);
        return r;
    }
    zip_error_fini(&error);
    // The archive lets go of its source on close; the bytes are read from it afterwards.
    zip_source_keep(target.get());

    for (const auto& [name, data] : parts) {
        // The part's bytes stay alive in `parts` until zip_close has read them.
        zip_source_t* s = zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        if (!s || zip_file_add(archive, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8) < 0) {
            if (s) zip_source_free(s);
            ZipResult r{{}, QString::fromLocal8Bit(zip_strerror(archive))};
            zip_discard(archive);
            return r;
        }
    }
    if (zip_close(archive) < 0) {
        ZipResult r{{}, QString::fromLocal8Bit(zip_strerror(archive))};
        zip_discard(archive);
        return r;
    }

    zip_source_t* s = target.get();
    if (zip_source_open(s) < 0) return {{}, zipErrorText(zip_source_error(s))};
    zip_source_seek(s, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(s);
    zip_source_seek(s, 0, SEEK_SET);
    QByteArray bytes(size > 0 ? static_cast<qsizetype>(size) : 0, Qt::Uninitialized);
    const zip_int64_t got = size > 0 ? zip_source_read(s, bytes.data(), static_cast<zip_uint64_t>(size)) : 0;
    zip_source_close(s);
    if (got != size) return {{}, QStringLiteral("zip: short read of the archive")};
    return {bytes, {}};
}

ZipResult packDocx(const DocxDocument& document) {
    return zipParts({
        {QStringLiteral("[Content_Types].xml"), kContentTypes},
        {QStringLiteral("_rels/.rels"), kPackageRels},
        {QStringLiteral("word/_rels/document.xml.rels"), kDocumentRels},
        {QStringLiteral("word/styles.xml"), stylesXml(document)},
        {QStringLiteral("word/document.xml"), documentXml(document)},
    });
}
