/*
 * Streams the workbook XML from reader to writer and sees to it that the root has a calcPr asking
 * for full recalculation. An existing one is changed in passing. Otherwise one is written before
 * the first sibling that must follow it, or before the root's end tag, and the placed flag
 * prevents a second.
 */
#include "tuner/report/workbook_recalc.h"

#include "tuner/report/xml_copier.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <array>

namespace tuner {

namespace {

// Children of <workbook> that come after calcPr.
constexpr std::array<const char16_t*, 9> kAfterCalcPr = {
    u"oleSize",       u"customWorkbookViews", u"pivotCaches",       u"smartTagPr", u"smartTagTypes",
    u"webPublishing", u"fileRecoveryPr",      u"webPublishObjects", u"extLst"};

bool comesAfterCalcPr(QStringView name) {
    for (const char16_t* after : kAfterCalcPr)
        if (name == QStringView(after)) return true;
    return false;
}

const QString kFullCalc = QStringLiteral("fullCalcOnLoad");

}  // namespace

Result<QByteArray> withFullCalcOnLoad(const QByteArray& workbookXml) {
    QXmlStreamReader r(workbookXml);
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(false);
    XmlCopier copier(r, w);
    QString prefix;
    int depth = 0;
    bool placed = false;
    auto writeCalcPr = [&] {
        w.writeEmptyElement(prefix.isEmpty() ? QStringLiteral("calcPr") : prefix + QStringLiteral(":calcPr"));
        w.writeAttribute(kFullCalc, QStringLiteral("1"));
        placed = true;
    };
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartDocument()) refuseForeignEncoding(r);
        if (r.hasError()) break;
        if (r.isStartElement()) {
            ++depth;
            // A new calcPr takes the root's prefix, so that it lands in the same namespace:
            // x:workbook gets x:calcPr.
            if (depth == 1) prefix = r.prefix().toString();
            if (depth == 2 && !placed && r.name() == u"calcPr") {
                copier.copyStart({{kFullCalc, QStringLiteral("1")}});
                // The start tag is still open here, so an attribute can be added. A second one of
                // the same name would make the XML ill-formed, hence the test.
                if (!r.attributes().hasAttribute(kFullCalc)) w.writeAttribute(kFullCalc, QStringLiteral("1"));
                placed = true;
                continue;
            }
            if (depth == 2 && !placed && comesAfterCalcPr(r.name())) writeCalcPr();
        } else if (r.isEndElement()) {
            // The depth is lowered after this test, so 1 still means the root's own end tag.
            if (depth == 1 && !placed) writeCalcPr();
            --depth;
        }
        copier.copyToken();
    }
    if (r.hasError()) return Failure{r.errorString()};
    if (w.hasError()) return Failure{unwritableXmlText()};
    return out;
}

}  // namespace tuner
