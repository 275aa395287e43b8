// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/core/TerminalText.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct Escaping {
    std::string_view text;
    std::string_view shown;
};

class EscapedControls : public testing::TestWithParam<Escaping> {};

TEST_P(EscapedControls, showEveryControlCharacterAsItsCode) {
    EXPECT_EQ(conductor::escapedControls(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EscapedControls,
    testing::Values(Escaping{"", ""}, Escaping{"К-17 Ёлкина", "К-17 Ёлкина"},
                    // A backslash of the text stays one.
                    Escaping{"a\\x1b", "a\\x1b"},
                    // The screen cleared and the window retitled, a bell, a line overwritten.
                    Escaping{"К\x1b[2J", "К\\x1b[2J"}, Escaping{"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
                    Escaping{"ab\rcd", "ab\\x0dcd"}, Escaping{"a\tb\nc", "a\\x09b\\x0ac"},
                    Escaping{std::string_view("\0x", 2), "\\x00x"}, Escaping{"\x1f\x7f", "\\x1f\\x7f"},
                    // C1: the one-character CSI and the last of them; the characters right after stay.
                    Escaping{"a\xC2\x9B"
                             "31m",
                             "a\\u009b31m"},
                    Escaping{"\xC2\x80\xC2\x9F", "\\u0080\\u009f"}, Escaping{"\xC2\xA0\xC2\xAB", "\xC2\xA0\xC2\xAB"}));

} // namespace
