/*
 * Opening a book follows the package's relationships from the root to the workbook part and on to
 * the active sheet, then reads column 1 of that sheet into memory. Edits collect in a map laid
 * over the stored texts, so every read looks there as well as in the stored column. Saving
 * rewrites the sheet from the kept XML, reads the result back to check it, builds a new package
 * from the kept bytes and replaces the file. After a successful write the kept bytes, XML and
 * texts take on the saved state, so another round of edits can follow. Closing drops unsaved edits
 * and blocks further saves.
 */
#include "tuner/report/xlsx_workbook.h"

#include "common/atomic_file.h"
#include "common/zip_package.h"
#include "tuner/report/report_limits.h"
#include "tuner/report/workbook_recalc.h"
#include "tuner/report/xml_copier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <algorithm>
#include <vector>

namespace tuner {

namespace {

// One link of a .rels part, with the attributes as written; target becomes a part name only
// through resolvePart.
struct Relationship {
    QString id;
    QString type;
    QString target;
};

// Reading stops at an XML error, and the links found before it are still returned.
std::vector<Relationship> readRelationships(const QByteArray& xml) {
    std::vector<Relationship> rels;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"Relationship") {
            const auto a = r.attributes();
            // An external target lies outside the package and must not be taken for a part name.
            if (a.value(QLatin1String("TargetMode")) == u"External") continue;
            rels.push_back({a.value(QLatin1String("Id")).toString(),
                            a.value(QLatin1String("Type")).toString(),
                            a.value(QLatin1String("Target")).toString()});
        }
    }
    return rels;
}

// Matching the end of the type covers both the transitional and the strict form of the format,
// whose URIs begin differently. The pointer refers into rels, so it is valid only while that
// vector lives unchanged; nullptr means no match.
const Relationship* findByType(const std::vector<Relationship>& rels, QStringView typeEnd) {
    const auto it = std::find_if(rels.begin(), rels.end(),
                                 [&](const Relationship& rel) { return rel.type.endsWith(typeEnd); });
    return it == rels.end() ? nullptr : &*it;
}

// Part name of a relationship's target, seen from the part that owns it.
QString resolvePart(const QString& sourcePart, const QString& target) {
    // A leading slash means the target counts from the package root, while entry names carry no
    // slash: "/xl/workbook.xml" becomes "xl/workbook.xml".
    if (target.startsWith(u'/')) return QDir::cleanPath(target.mid(1));
    const QString folder = QFileInfo(sourcePart).path();
    // Other targets are relative to the owner's folder: "worksheets/sheet1.xml" seen from
    // "xl/workbook.xml" gives "xl/worksheets/sheet1.xml". cleanPath also folds away any "../". An
    // owner at the root adds no folder.
    return QDir::cleanPath(folder.isEmpty() || folder == u"." ? target : folder + u'/' + target);
}

// The relationships of a part sit in a _rels folder beside it: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels".
QString relsPartOf(const QString& part) {
    const QFileInfo info(part);
    const QString folder = info.path() == u"." ? QString() : info.path() + u'/';
    return folder + QStringLiteral("_rels/") + info.fileName() + QStringLiteral(".rels");
}

struct WorkbookSheets {
    // Index from 0 into relationIds, as read; fromBytes checks its range.
    int activeTab = 0;
    QStringList relationIds;  // in tab order
};

WorkbookSheets readWorkbookSheets(const QByteArray& xml) {
    WorkbookSheets sheets;
    bool viewSeen = false;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) continue;
        // Only the first view decides the active tab. A missing or non-numeric attribute yields 0,
        // the first sheet.
        if (r.name() == u"workbookView" && !viewSeen) {
            viewSeen = true;
            sheets.activeTab = r.attributes().value(QLatin1String("activeTab")).toInt();
        } else if (r.name() == u"sheet") {
            // The link attribute is found by local name and the presence of a namespace, so the
            // prefix the file chose for it does not matter.
            for (const auto& attr : r.attributes())
                if (attr.name() == u"id" && !attr.namespaceUri().isEmpty())
                    sheets.relationIds << attr.value().toString();
        }
    }
    return sheets;
}

QString failedToRead(const QString& what, const QString& why) {
    // Both values go in through one arg call, so a percent sign inside the first is not mistaken
    // for a placeholder.
    return QStringLiteral("не удалось прочитать %1: %2").arg(what, why);
}

// Why the rewritten sheet is not the sheet that was meant: it must read, with
// the edited cells as edited and every other text of column 1 as it was.
// Empty when it is.
QString rewriteFault(const QByteArray& rewritten, const QStringList& sharedStrings,
                     const SheetColumn1& before, const std::map<int, QString>& edits) {
    const auto after = readSheetColumn1(rewritten, sharedStrings);
    if (!after) return QStringLiteral("переписанный лист не читается: ") + after.error();
    // A missing cell reads as empty text, so an edit to empty text passes whether the rewrite left
    // an empty cell or none.
    auto textOf = [&](int row) {
        const auto it = after->texts.find(row);
        return it == after->texts.end() ? QString() : it->second;
    };
    for (const auto& [row, text] : edits)
        if (textOf(row) != text)
            return QStringLiteral("в переписанном листе ячейка A%1 не та, что записана").arg(row);
    for (const auto& [row, text] : before.texts)
        if (!edits.contains(row) && textOf(row) != text)
            return QStringLiteral("в переписанном листе изменилась ячейка A%1").arg(row);
    return {};
}

}  // namespace

Result<std::unique_ptr<XlsxWorkbook>> XlsxWorkbook::open(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{failedToRead(QStringLiteral("файл"), file.errorString())};
    // The size is checked before readAll, so an oversized file is refused without being loaded.
    if (file.size() > kMaxReportFileBytes)
        return Failure{damagedReport(QStringLiteral("файл занимает %1 МБ, допустимо не больше %2 МБ")
                                         .arg(file.size() / (1024 * 1024))
                                         .arg(kMaxReportFileBytes / (1024 * 1024)))};
    return fromBytes(path, file.readAll());
}

Result<std::unique_ptr<XlsxWorkbook>> XlsxWorkbook::fromBytes(const QString& path, const QByteArray& bytes) {
    std::unique_ptr<XlsxWorkbook> book(new XlsxWorkbook);
    book->path_ = path;
    book->fileBytes_ = bytes;

    const auto opened = ZipPackage::fromBytes(book->fileBytes_, reportZipReading());
    if (!opened) return Failure{opened.error()};
    ZipPackage& package = **opened;

    // This usual name stands when the root relationships are absent or name no main document.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    if (const auto rootRels = package.entry(QStringLiteral("_rels/.rels"))) {
        const auto rels = readRelationships(*rootRels);
        if (const auto* doc = findByType(rels, u"/officeDocument"))
            workbookPart = resolvePart(QString(), doc->target);
    }
    const auto workbookXml = package.entry(workbookPart);
    if (!workbookXml) return Failure{workbookXml.error()};
    const WorkbookSheets sheets = readWorkbookSheets(*workbookXml);
    if (sheets.relationIds.isEmpty()) return Failure{QStringLiteral("в книге нет листов")};

    book->workbookPart_ = workbookPart;
    book->relsPart_ = relsPartOf(workbookPart);
    const auto relsXml = package.entry(book->relsPart_);
    if (!relsXml) return Failure{relsXml.error()};
    const auto rels = readRelationships(*relsXml);

    // An index outside the list falls back to the first sheet: with three sheets, 2 picks the last
    // and 3 picks the first.
    const int tab =
        sheets.activeTab >= 0 && sheets.activeTab < sheets.relationIds.size() ? sheets.activeTab : 0;
    const auto sheetRel = std::find_if(
        rels.begin(), rels.end(), [&](const Relationship& rel) { return rel.id == sheets.relationIds[tab]; });
    if (sheetRel == rels.end()) return Failure{QStringLiteral("в книге не найден активный лист")};
    book->sheetPart_ = resolvePart(workbookPart, sheetRel->target);

    QStringList sharedStrings;
    // A book without this relationship is read with an empty string list, but a link whose part
    // cannot be read is a failure.
    if (const auto* sst = findByType(rels, u"/sharedStrings")) {
        const auto sstXml = package.entry(resolvePart(workbookPart, sst->target));
        if (!sstXml) return Failure{sstXml.error()};
        auto strings = readSharedStrings(*sstXml);
        if (!strings)
            return Failure{
                // A refusal that is already complete passes through unchanged; other reasons are
                // wrapped as a damaged report.
                isWholeRefusal(strings.error())
                    ? strings.error()
                    : damagedReport(QStringLiteral("общие строки книги не читаются: ") + strings.error())};
        sharedStrings = std::move(*strings);
    }
    // Both forms are kept because editedPackage needs each: the part name to remove the entry, the
    // target as written to find its relationship.
    if (const auto* chain = findByType(rels, u"/calcChain")) {
        book->calcChainPart_ = resolvePart(workbookPart, chain->target);
        book->calcChainRelTarget_ = chain->target;
    }

    const auto sheetXml = package.entry(book->sheetPart_);
    if (!sheetXml) return Failure{sheetXml.error()};
    auto column = readSheetColumn1(*sheetXml, sharedStrings);
    if (!column)
        return Failure{
            damagedReport(QStringLiteral("лист %1 не читается: %2").arg(book->sheetPart_, column.error()))};
    book->sheetXml_ = *sheetXml;
    book->sharedStrings_ = std::move(sharedStrings);
    book->column_ = std::move(*column);
    // Set last, so a book counts as open only once the sheet has been read and its state stored.
    book->open_ = true;
    return book;
}

int XlsxWorkbook::lastUsedRow() const {
    // The map is sorted by row, so its last key is the lowest edited row on the sheet. With a
    // stored last row of 40, an edit in row 43 gives 43 and one in row 12 leaves 40.
    const int edited = edits_.empty() ? 0 : edits_.rbegin()->first;
    return std::max(column_.lastRow, edited);
}

// The lowest row whose current text equals text exactly, or 0. Say rows 5 and 9 hold "x", row 5 is
// edited to "y" and row 3 to "x": the first loop passes over 5 and finds 9, the second lowers it
// to 3.
int XlsxWorkbook::firstRowWithText(const QString& text) const {
    int found = 0;
    for (const auto& [row, stored] : column_.texts) {
        const auto edit = edits_.find(row);
        if ((edit == edits_.end() ? stored : edit->second) == text) {
            found = row;
            break;
        }
    }
    // The first loop sees only rows with a stored text, so edits in other rows are found here.
    for (const auto& [row, edited] : edits_)
        if (edited == text && (found == 0 || row < found)) found = row;
    return found;
}

QString XlsxWorkbook::cellText(int row) const {
    // An edit wins even when its text is empty; otherwise a cleared cell would show its old text.
    if (const auto it = edits_.find(row); it != edits_.end()) return it->second;
    const auto it = column_.texts.find(row);
    return it == column_.texts.end() ? QString() : it->second;
}

void XlsxWorkbook::setCellText(int row, const QString& text) {
    // Rows below 1 are ignored without a report. A later edit of the same row replaces the earlier
    // one.
    if (row >= 1) edits_[row] = text;
}

// Until the write succeeds no member changes, so after a failure the edits are still there and
// save can be called again.
Result<> XlsxWorkbook::save() {
    if (!open_) return Failure{QStringLiteral("книга уже закрыта")};
    if (edits_.empty()) return {};
    // One blocked row stops the whole save, before anything is built or written.
    for (const auto& edit : edits_)
        if (const Result<> room = formulaBlockInTheWay(column_, edit.first); !room) return room;
    if (const Result<> unlocked = reportLockRefusal(path_); !unlocked) return unlocked;
    auto fail = [](const QString& why) {
        return Failure{QStringLiteral("не удалось сохранить книгу: %1").arg(why)};
    };
    const auto edited = editedPackage();
    if (!edited) return fail(edited.error());
    if (const auto saved = saveFileAtomically(path_, edited->bytes, SaveFallback::InPlace); !saved)
        return fail(saved.error());

    // The next save starts from these members, so they must match the file just written; with the
    // old bytes it would undo this save's edits.
    fileBytes_ = edited->bytes;
    sheetXml_ = edited->sheetXml;
    for (const auto& [row, text] : edits_) column_.texts[row] = text;
    // lastUsedRow counts the edits, so this must come before they are cleared.
    column_.lastRow = lastUsedRow();
    edits_.clear();
    // The chain is no longer in the kept package, so later saves have nothing to remove.
    if (edited->droppedFormula) calcChainPart_.clear();
    return {};
}

Result<XlsxWorkbook::EditedPackage> XlsxWorkbook::editedPackage() const {
    const auto sheet = rewriteSheetColumn1(sheetXml_, edits_);
    if (!sheet) return Failure{sheet.error()};
    // The rewrite is verified before the package is touched, so a sheet that reads back
    // differently never gets into it.
    if (const QString fault = rewriteFault(sheet->xml, sharedStrings_, column_, edits_); !fault.isEmpty())
        return Failure{fault};
    const auto opened = ZipPackage::fromBytes(fileBytes_, reportZipReading());
    if (!opened) return Failure{opened.error()};
    ZipPackage& package = **opened;
    if (const Result<> put = package.replaceEntry(sheetPart_, sheet->xml); !put) return Failure{put.error()};
    // Formulas may still carry results cached before the edits, so the workbook part is replaced
    // as well as the sheet.
    const auto workbookXml = package.entry(workbookPart_);
    if (!workbookXml) return Failure{workbookXml.error()};
    const auto recalculated = withFullCalcOnLoad(*workbookXml);
    if (!recalculated) return Failure{recalculated.error()};
    if (const Result<> put = package.replaceEntry(workbookPart_, *recalculated); !put)
        return Failure{put.error()};

    // A cell that lost its formula must not stay in the calculation chain, or
    // Excel calls the book damaged; without the chain it simply rebuilds it.
    if (sheet->droppedFormula && !calcChainPart_.isEmpty() && package.hasEntry(calcChainPart_)) {
        const QString typesPart = QStringLiteral("[Content_Types].xml");
        const auto rels = package.entry(relsPart_);
        const auto types = package.entry(typesPart);
        if (!types) return Failure{types.error()};
        if (!rels) return Failure{rels.error()};
        // The two lists name the chain differently: a relationship holds the target as written,
        // such as "calcChain.xml", a content type the full name with a slash, such as
        // "/xl/calcChain.xml". Both entries must go with the part, or they would point at nothing.
        const auto newRels = withoutElements(*rels, QStringLiteral("Relationship"), QStringLiteral("Target"),
                                             calcChainRelTarget_);
        const auto newTypes = withoutElements(*types, QStringLiteral("Override"), QStringLiteral("PartName"),
                                              u'/' + calcChainPart_);
        if (!newTypes) return Failure{newTypes.error()};
        if (!newRels) return Failure{newRels.error()};
        if (const Result<> dropped = package.removeEntry(calcChainPart_); !dropped)
            return Failure{dropped.error()};
        if (const Result<> put = package.replaceEntry(relsPart_, *newRels); !put) return Failure{put.error()};
        if (const Result<> put = package.replaceEntry(typesPart, *newTypes); !put)
            return Failure{put.error()};
    }

    auto bytes = package.finish();
    if (!bytes) return Failure{bytes.error()};
    // The sheet XML and the flag travel with the bytes so that save can update its state without
    // parsing the package again.
    return EditedPackage{std::move(*bytes), sheet->xml, sheet->droppedFormula};
}

// The column texts are kept, so cellText still answers with the stored values, without the dropped
// edits.
void XlsxWorkbook::close() {
    open_ = false;
    edits_.clear();
    fileBytes_.clear();
    sheetXml_.clear();
    sharedStrings_.clear();
}

}  // namespace tuner
