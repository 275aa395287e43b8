// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/XkbGroups.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using desktop::findXkbGroup;
using desktop::xkbGroupSymbols;
using desktop::xkbLayoutForId;

TEST(XkbLayoutForId, namesUsEnglishAndRussian) {
    const auto english = xkbLayoutForId("00000409");
    // ASSERT_TRUE leaves the test when there is no layout, since the lines below dereference it.
    ASSERT_TRUE(english);
    EXPECT_EQ(english->groupName, "English (US)");
    EXPECT_EQ(english->symbols, "us");

    const auto russian = xkbLayoutForId("00000419");
    ASSERT_TRUE(russian);
    EXPECT_EQ(russian->groupName, "Russian");
    EXPECT_EQ(russian->symbols, "ru");
}

TEST(XkbLayoutForId, knowsNoOtherIdentifier) {
    // A near miss must not match: too few digits, one digit too many, a trailing space, another
    // upper half (00010409), a language tag, and the symbols name itself. 00000407 is well formed
    // but is not one of the known layouts.
    for (const char* id : {"", "409", "0409", "00000407", "000004090", "00010409", "00000419 ", "en-US", "ru"}) {
        EXPECT_FALSE(xkbLayoutForId(id)) << '"' << id << '"';
    }
}

struct SymbolsCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters and digits.
    const char* name;
    const char* symbolsName;
    // In group order: index 0 is the first group.
    std::vector<std::string> groups;

    // GoogleTest finds this by argument-dependent lookup; without it a failing case would be
    // printed as raw bytes.
    friend void PrintTo(const SymbolsCase& symbolsCase, std::ostream* out) { *out << symbolsCase.symbolsName; }
};

class XkbGroupSymbols : public ::testing::TestWithParam<SymbolsCase> {};

TEST_P(XkbGroupSymbols, givesTheLayoutOfEachGroup) {
    EXPECT_EQ(xkbGroupSymbols(GetParam().symbolsName), GetParam().groups) << GetParam().symbolsName;
}

// In "pc+us+ru:2+inet(evdev)" the parts pc and inet(evdev) give no group, us without a number is
// the first group and ru:2 the second, hence {"us", "ru"}. A number past four drops its part and
// leaves no empty entry behind.
INSTANTIATE_TEST_SUITE_P(
    SymbolsNames, XkbGroupSymbols,
    ::testing::Values(SymbolsCase{"usThenRussian", "pc+us+ru:2+inet(evdev)", {"us", "ru"}},
                      SymbolsCase{"russianFirst", "pc+ru+us:2+inet(evdev)", {"ru", "us"}},
                      SymbolsCase{"singleLayout", "pc+us+inet(evdev)", {"us"}},
                      SymbolsCase{"variantsDropped", "pc+us(intl)+ru(phonetic):2+inet(evdev)", {"us", "ru"}},
                      SymbolsCase{"threeGroups", "pc+de+ru:2+us:3+inet(evdev)", {"de", "ru", "us"}},
                      SymbolsCase{
                          "optionsAfterLayouts", "pc+us+ru:2+inet(evdev)+group(alt_shift_toggle)", {"us", "ru"}},
                      SymbolsCase{"explicitFirstGroup", "pc+us:1+ru:2", {"us", "ru"}},
                      SymbolsCase{"overridingPart", "pc+us+ru:2|inet(evdev)", {"us", "ru"}},
                      SymbolsCase{"groupBeyondFourIgnored", "pc+us+ru:9", {"us"}},
                      SymbolsCase{"hugeGroupIgnored", "pc+us+ru:99999999999", {"us"}},
                      SymbolsCase{"onlyBase", "pc", {}}, SymbolsCase{"empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindXkbGroup, prefersTheGroupName) {
    const std::vector<std::string> names{"English (US)", "Russian"};
    const std::vector<std::string> symbols{"us", "ru"};
    EXPECT_EQ(findXkbGroup(*xkbLayoutForId("00000409"), names, symbols), 0);
    EXPECT_EQ(findXkbGroup(*xkbLayoutForId("00000419"), names, symbols), 1);

    // A group named "Russian" wins over one whose symbols are "ru" but which is a variant.
    const std::vector<std::string> variantFirst{"Russian (phonetic)", "Russian"};
    // The symbols alone would give 0, so the answer 1 shows that all names are tried before any
    // symbols.
    EXPECT_EQ(findXkbGroup(*xkbLayoutForId("00000419"), variantFirst, std::vector<std::string>{"ru", "ru"}), 1);
}

TEST(FindXkbGroup, fallsBackToTheSymbols) {
    const std::vector<std::string> names{"German", "Russian (phonetic)"};
    const std::vector<std::string> symbols{"de", "ru"};
    // "Russian (phonetic)" is not equal to "Russian", so no name matches and "ru" at index 1
    // decides.
    EXPECT_EQ(findXkbGroup(*xkbLayoutForId("00000419"), names, symbols), 1);
    // Symbols cover groups whose names could not be read.
    EXPECT_EQ(
        findXkbGroup(*xkbLayoutForId("00000409"), std::vector<std::string>{}, std::vector<std::string>{"ru", "us"}), 1);
}

TEST(FindXkbGroup, findsNothingForAMissingLayout) {
    const std::vector<std::string> names{"English (US)"};
    const std::vector<std::string> symbols{"us"};
    // Neither the name nor the symbols match, and the first group must not be given instead.
    EXPECT_FALSE(findXkbGroup(*xkbLayoutForId("00000419"), names, symbols));
    // "Russian" must be the whole name: a longer name is another layout.
    EXPECT_FALSE(findXkbGroup(*xkbLayoutForId("00000419"), std::vector<std::string>{"Russian (Ukraine)"},
                              std::vector<std::string>{"ua"}));
}

} // namespace
