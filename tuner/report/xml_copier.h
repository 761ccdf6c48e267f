#pragma once
// Copies a parsed XML document token by token, keeping prefixes and namespace
// declarations as they were written, so that a rewritten part of a workbook
// differs from the original only where it was meant to.

#include "common/result.h"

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

// Called on a part's StartDocument: a declared encoding other than UTF-8 or
// UTF-16 makes the part unreadable (raiseError). Workbook parts are written in
// those two; another one (UTF-7 turns a "+" into half a character) would be
// copied into XML that no longer reads.
void refuseForeignEncoding(QXmlStreamReader& reader);

// What a copy says when its writer failed: a character XML cannot hold, after
// which the writer writes nothing sensible.
QString unwritableXmlText();

// The document without the elements of the given local name whose attribute has
// the given value (e.g. one Relationship by Target). A failure on broken XML or
// a copy that cannot be written.
Result<QByteArray> withoutElements(const QByteArray& xml, const QString& localName, const QString& attribute,
                                   const QString& value);

}  // namespace tuner
