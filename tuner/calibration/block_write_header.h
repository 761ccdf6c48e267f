#pragma once
// The eight bytes the station wants before it takes a block write. Kept in the
// options file, section "All", key "BlockWriteHeader", as eight decimal bytes
// separated by commas; a missing or malformed setting means the default.

#include "common/options_file.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class IniDocument;

namespace tuner {

using BlockWriteHeader = std::array<std::uint8_t, 8>;

inline constexpr BlockWriteHeader kDefaultBlockWriteHeader = {66, 77, 67, 75, 87, 82, 73, 84};
inline constexpr const char* kBlockWriteHeaderSection = option::BlockWriteHeader.section;
inline constexpr const char* kBlockWriteHeaderKey = option::BlockWriteHeader.key;

// Exactly eight decimal numbers 0..255 separated by commas, blanks around each
// allowed; anything else gives nothing.
std::optional<BlockWriteHeader> parseBlockWriteHeader(const QString& text);
QString formatBlockWriteHeader(const BlockWriteHeader& header);  // "66,77,67,75,87,82,73,84"

BlockWriteHeader readBlockWriteHeader(const IniDocument& options);
// From the options file in the configuration folder.
BlockWriteHeader readBlockWriteHeader();

}  // namespace tuner
