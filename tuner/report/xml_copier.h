#pragma once
// Copies a parsed XML document token by token, keeping prefixes and namespace
// declarations as they were written, so that a rewritten part of a workbook
// differs from the original only where it was meant to.

#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <map>

namespace tuner {

class XmlCopier {
public:
    XmlCopier(QXmlStreamReader& reader, QXmlStreamWriter& writer) : r_(reader), w_(writer) {}

    // The reader's current token.
    void copyToken();
    // The current start element; attributes named in `replaced` get the given
    // value instead, an empty value drops them.
    void copyStart(const std::map<QString, QString>& replaced = {});
    // The current element with everything inside it.
    void copyElement();

private:
    QXmlStreamReader& r_;
    QXmlStreamWriter& w_;
};

// The document without the elements of the given local name whose attribute has
// the given value (e.g. one Relationship by Target). Empty on broken XML.
QByteArray withoutElements(const QByteArray& xml, const QString& localName, const QString& attribute,
                           const QString& value, QString* error);

}  // namespace tuner
