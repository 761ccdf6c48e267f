/*
 * Turns the block write header between its comma-separated text and eight bytes, and reads it from
 * the options, where the default replaces a missing or malformed setting as a whole.
 */
#include "tuner/calibration/block_write_header.h"
#include "common/options_file.h"

#include "common/config_folder.h"
#include "common/ini_document.h"

#include <QStringList>

namespace tuner {

std::optional<BlockWriteHeader> parseBlockWriteHeader(const QString& text) {
    const QStringList items = text.split(QLatin1Char(','));
    BlockWriteHeader header{};
    // Empty items count too, so a trailing comma after eight numbers makes nine items and is
    // refused.
    if (items.size() != static_cast<int>(header.size())) return std::nullopt;
    for (int i = 0; i < items.size(); ++i) {
        const QString item = items[i].trimmed();
        if (item.isEmpty()) return std::nullopt;
        // Checking for digits first refuses signs and inner blanks, whatever toUInt would make of
        // them.
        for (QChar c : item)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        // Leading zeros are fine ("007"), as the station reads them too.
        bool ok = false;
        const uint value = item.toUInt(&ok, 10);
        // ok is false for numbers too large for a uint; the second test refuses 256 and up, which
        // the cast below would otherwise wrap to 0 and up.
        if (!ok || value > 255) return std::nullopt;
        header[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
    }
    return header;
}

QString formatBlockWriteHeader(const BlockWriteHeader& header) {
    QStringList items;
    for (auto b : header) items << QString::number(b);
    return items.join(QLatin1Char(','));
}

BlockWriteHeader readBlockWriteHeader(const IniDocument& options) {
    const auto text = options.value(QString::fromLatin1(kBlockWriteHeaderSection),
                                    QString::fromLatin1(kBlockWriteHeaderKey));
    if (!text) return kDefaultBlockWriteHeader;
    return parseBlockWriteHeader(*text).value_or(kDefaultBlockWriteHeader);
}

BlockWriteHeader readBlockWriteHeader() {
    return readBlockWriteHeader(OptionsFile().document());
}

}  // namespace tuner
