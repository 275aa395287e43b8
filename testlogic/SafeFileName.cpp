// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/SafeFileName.h"

namespace belbin {

namespace {

// Builds a file name from arbitrary bytes, one UTF-8 character at a time. characterLength cuts the
// next character off, staysAsItIs decides whether it is kept, and safeFileName replaces or drops
// the rest, then trims the end. A malformed sequence is taken as single bytes, so the loop always
// advances and each bad byte becomes '_'.
bool isContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

// The bytes of the UTF-8 character at the text's start; 1 for a byte that begins none or a character cut short.
std::size_t characterLength(std::string_view text) {
    const auto first = static_cast<unsigned char>(text.front());
    std::size_t length = 1;
    if (first >= 0xC2U && first <= 0xDFU) {
        length = 2;
    } else if (first >= 0xE0U && first <= 0xEFU) {
        length = 3;
    } else if (first >= 0xF0U && first <= 0xF4U) {
        length = 4;
    }
    if (length > text.size()) {
        return 1;
    }
    // A lead byte without its continuation bytes counts alone, so that a separator or letter after
    // it is still judged by itself.
    for (std::size_t i = 1; i < length; ++i) {
        if (!isContinuation(text[i])) {
            return 1;
        }
    }
    return length;
}

bool isAsciiLetterOrDigit(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
}

// U+0400 to U+04FF, the Cyrillic block, whose UTF-8 begins with 0xD0 to 0xD3.
bool isCyrillic(std::string_view character) {
    const auto first = static_cast<unsigned char>(character.front());
    return character.size() == 2 && first >= 0xD0U && first <= 0xD3U;
}

bool staysAsItIs(std::string_view character) {
    if (character.size() == 1) {
        const char ch = character.front();
        return isAsciiLetterOrDigit(ch) || ch == ' ' || ch == '-' || ch == '_';
    }
    return isCyrillic(character);
}

} // namespace

std::string safeFileName(std::string_view wanted) {
    std::string safe;
    while (!wanted.empty()) {
        const std::string_view character = wanted.substr(0, characterLength(wanted));
        wanted.remove_prefix(character.size());
        std::string_view kept = "_";
        if (staysAsItIs(character)) {
            kept = character;
        } else if (character == ".") {
            // "a..b" becomes "a.b": the second dot finds one already at the end of safe.
            kept = safe.empty() || safe.back() == '.' ? "" : ".";
        }
        // safe may still be empty after dropped dots, so "... a" gives "a".
        if (kept == " " && safe.empty()) {
            continue;
        }
        // With 199 bytes taken, a two-byte Cyrillic letter ends the name there; stopping rather
        // than skipping keeps later, shorter characters from joining on.
        if (safe.size() + kept.size() > SafeFileNameBytes) {
            break;
        }
        safe += kept;
    }
    // Trimmed after the cut, which may itself have left a blank or dot at the end.
    const std::size_t last = safe.find_last_not_of(" .");
    safe.erase(last == std::string::npos ? 0 : last + 1);
    return safe;
}

} // namespace belbin
