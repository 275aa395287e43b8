// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/core/TerminalText.h"

#include <array>

namespace conductor {

namespace {

// The C1 controls, U+0080 to U+009F, are 0xC2 followed by their own code in UTF-8.
constexpr unsigned char C1Lead = 0xC2;
constexpr unsigned char C1First = 0x80;
constexpr unsigned char C1Last = 0x9F;

bool isC0OrDelete(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

void appendHex(std::string& out, unsigned char byte) {
    // The high half of the byte goes first: 0x1B gives '1' from the shift, then 'b' from the mask.
    constexpr std::array<char, 16> Digits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                             '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    out += Digits[byte >> 4];
    out += Digits[byte & 0x0F];
}

} // namespace

std::string escapedControls(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, the bytes of a Cyrillic letter are negative and would pass for C0
        // controls in the test against 0x20.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (isC0OrDelete(byte)) {
            escaped += "\\x";
            appendHex(escaped, byte);
        } else if (byte == C1Lead && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= C1First &&
                   static_cast<unsigned char>(text[i + 1]) <= C1Last) {
            escaped += "\\u00";
            appendHex(escaped, static_cast<unsigned char>(text[++i]));
        } else {
            escaped += text[i];
        }
    }
    return escaped;
}

} // namespace conductor
