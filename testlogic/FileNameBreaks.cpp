// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/FileNameBreaks.h"

namespace belbin {

namespace {

constexpr std::string_view ZeroWidthSpace = "\u200B";

// The bytes of the UTF-8 character that begins with this byte; 1 for a byte that begins none.
std::size_t characterLength(char first) {
    const auto byte = static_cast<unsigned char>(first);
    if ((byte & 0xE0U) == 0xC0U) {
        return 2;
    }
    if ((byte & 0xF0U) == 0xE0U) {
        return 3;
    }
    if ((byte & 0xF8U) == 0xF0U) {
        return 4;
    }
    return 1;
}

} // namespace

std::string fileNameWithBreaks(std::string_view fileName, std::size_t longestRun) {
    std::string marked;
    std::size_t run = 0; // characters since the last place where the text may break
    while (!fileName.empty()) {
        if (run == longestRun) {
            marked += ZeroWidthSpace;
            run = 0;
        }
        const char first = fileName.front();
        const std::size_t length = std::min(characterLength(first), fileName.size());
        marked += fileName.substr(0, length);
        fileName.remove_prefix(length);
        ++run;
        if (first == '/' || first == '\\') {
            marked += ZeroWidthSpace;
            run = 0;
        } else if (first == ' ') {
            run = 0;
        }
    }
    return marked;
}

} // namespace belbin
