/*
 * XML is copied by passing the reader's tokens to a writer one at a time, which lets the caller
 * leave out or alter chosen elements while the rest goes through. Reader and writer are shared
 * with the caller, who normally advances the reader and decides what happens to each token. The
 * content is preserved, though not necessarily the exact bytes, since the writer does its own
 * quoting and escaping.
 */
#include "tuner/report/xml_copier.h"

namespace tuner {

// Must be called while the reader stands on the document start. No declared encoding is accepted,
// as XML then defaults to UTF-8 or UTF-16. A refusal becomes an error of the reader itself, so the
// caller finds it through hasError like a syntax error.
void refuseForeignEncoding(QXmlStreamReader& reader) {
    const QString declared = reader.documentEncoding().toString();
    if (declared.isEmpty() || declared.compare(u"UTF-8", Qt::CaseInsensitive) == 0 ||
        declared.compare(u"UTF-16", Qt::CaseInsensitive) == 0)
        return;
    reader.raiseError(QStringLiteral("объявлена кодировка %1, читаются только UTF-8 и UTF-16").arg(declared));
}

QString unwritableXmlText() {
    return QStringLiteral("в тексте есть знак, который нельзя записать в XML");
}

// Writes the current token and does not advance the reader.
void XmlCopier::copyToken() {
    switch (r_.tokenType()) {
        case QXmlStreamReader::StartDocument:
            // A part written without an XML declaration gets none either (an empty
            // version would make the copy unreadable).
            if (r_.documentVersion().isEmpty()) break;
            // Only standalone "yes" is written out; "no" is the default and is left off.
            if (r_.isStandaloneDocument())
                w_.writeStartDocument(r_.documentVersion().toString(), true);
            else
                w_.writeStartDocument(r_.documentVersion().toString());
            break;
        case QXmlStreamReader::EndDocument:
            w_.writeEndDocument();
            break;
        case QXmlStreamReader::StartElement:
            copyStart();
            break;
        case QXmlStreamReader::EndElement:
            w_.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            // CDATA stays CDATA. Ordinary text arrives with its entities resolved and is escaped
            // again by the writer, so "&amp;" survives as "&amp;".
            if (r_.isCDATA())
                w_.writeCDATA(r_.text().toString());
            else
                w_.writeCharacters(r_.text().toString());
            break;
        case QXmlStreamReader::Comment:
            w_.writeComment(r_.text().toString());
            break;
        case QXmlStreamReader::DTD:
            w_.writeDTD(r_.text().toString());
            break;
        case QXmlStreamReader::EntityReference:
            w_.writeEntityReference(r_.name().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            w_.writeProcessingInstruction(r_.processingInstructionTarget().toString(),
                                          r_.processingInstructionData().toString());
            break;
        default:
            break;
    }
}

// The keys of replaced are qualified attribute names; an empty value drops the attribute, and a
// name the element lacks is not added. With r="A4" s="3" t="s" and replacements r to "A5" and t to
// empty, the result is r="A5" s="3".
void XmlCopier::copyStart(const std::map<QString, QString>& replaced) {
    w_.writeStartElement(r_.qualifiedName().toString());
    // The reader keeps namespace declarations apart from the attributes. Without this loop the
    // prefixes copied in qualified names would be undeclared.
    for (const auto& decl : r_.namespaceDeclarations()) {
        const QString name = decl.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                     : QStringLiteral("xmlns:") + decl.prefix().toString();
        w_.writeAttribute(name, decl.namespaceUri().toString());
    }
    for (const auto& attr : r_.attributes()) {
        const QString name = attr.qualifiedName().toString();
        const auto it = replaced.find(name);
        if (it == replaced.end())
            w_.writeAttribute(name, attr.value().toString());
        else if (!it->second.isEmpty())
            w_.writeAttribute(name, it->second);
    }
}

// The reader must stand on a start element; afterwards it stands on the matching end, already
// copied.
void XmlCopier::copyElement() {
    copyStart();
    // Counts open elements: in a row with one cell, the cell raises it to 2, its end returns it to
    // 1 and the row's end to 0. Broken XML also ends the loop, so the caller has to check the
    // reader for an error.
    int depth = 1;
    while (depth > 0 && !r_.atEnd()) {
        r_.readNext();
        if (r_.isStartElement())
            ++depth;
        else if (r_.isEndElement())
            --depth;
        copyToken();
    }
}

// Drops every element with this local name whose attribute equals value exactly, together with its
// content.
Result<QByteArray> withoutElements(const QByteArray& xml, const QString& localName, const QString& attribute,
                                   const QString& value) {
    QXmlStreamReader r(xml);
    QByteArray out;
    QXmlStreamWriter w(&out);
    XmlCopier copier(r, w);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartDocument()) refuseForeignEncoding(r);
        // Catches both a parse error and a refused encoding before the token is copied.
        if (r.hasError()) break;
        if (r.isStartElement() && r.name() == localName && r.attributes().value(attribute) == value) {
            // This leaves the reader on the element's end tag, and the next readNext moves past
            // it, so neither tag reaches the output.
            r.skipCurrentElement();
            continue;
        }
        copier.copyToken();
    }
    // Checked after the loop because an error also ends it; a partial copy is never returned.
    if (r.hasError()) return Failure{r.errorString()};
    if (w.hasError()) return Failure{unwritableXmlText()};
    return out;
}

}  // namespace tuner
