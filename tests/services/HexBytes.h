// Hexadecimal text to bytes and back, for the toolkit's known-answer tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/ToolkitBytes.h"

namespace ToolkitTest {

// Pairs of hex digits; spaces between them are ignored.
inline Services::Bytes FromHex(std::string_view hex) {
    Services::Bytes out;
    // Setting bit 0x20 turns capitals into small letters, so 'F' and 'f' both give 15. Characters
    // are not checked: the text must hold only hex digits and spaces.
    auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (size_t i = 0; i < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        // Reads two characters at once, so each pair must be complete and unbroken: "4f" gives 4 *
        // 16 + 15 = 79.
        out.push_back(static_cast<uint8_t>(digit(hex[i]) * 16 + digit(hex[i + 1])));
        i += 2;
    }
    return out;
}

inline std::string ToHex(std::span<const uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

inline std::string ToHex(std::string_view bytes) {
    return ToHex(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// A view without a copy: the text must outlive the span.
inline std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace ToolkitTest
