#pragma once
// Bytes of the line written as numbers: bytes({0x55, 12}).

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tuner_test {

inline std::vector<std::uint8_t> bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

}  // namespace tuner_test
