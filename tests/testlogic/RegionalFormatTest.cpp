// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/RegionalFormat.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// Checks two decisions about locale names: whether a name stands for no region at all, and which
// of three candidate names governs a category.
struct NamedLocale {
    std::string_view name;
    bool noRegion;
};

class LocaleNames : public testing::TestWithParam<NamedLocale> {};

TEST_P(LocaleNames, onlyTheNamesOfTheCLocaleStandForNoRegion) {
    EXPECT_EQ(belbin::namesNoRegion(GetParam().name), GetParam().noRegion) << GetParam().name;
}

// What follows '.' or '@' does not count, so "POSIX@euro" is judged as "POSIX". The rest must
// match as a whole: "Ca" and "ca_ES.UTF-8" merely begin with the same letter as "C".
INSTANTIATE_TEST_SUITE_P(RegionalFormat, LocaleNames,
                         testing::Values(NamedLocale{"", true}, NamedLocale{"C", true}, NamedLocale{"POSIX", true},
                                         NamedLocale{"C.UTF-8", true}, NamedLocale{"C.utf8", true},
                                         NamedLocale{"POSIX@euro", true}, NamedLocale{"ru_RU.UTF-8", false},
                                         NamedLocale{"en_US.UTF-8", false}, NamedLocale{"ru", false},
                                         NamedLocale{"ca_ES.UTF-8", false}, NamedLocale{"Ca", false},
                                         NamedLocale{"de_DE@euro", false}));

// The first non-empty name wins, in argument order. "C" is a real choice and beats a later
// "ru_RU.UTF-8"; only an empty name passes the decision on.
TEST(RegionalFormat, theCLibrarysOrderDecidesACategory) {
    EXPECT_EQ(belbin::decidingLocaleName("C", "ru_RU.UTF-8", "en_US.UTF-8"), "C");
    EXPECT_EQ(belbin::decidingLocaleName("", "ru_RU.UTF-8", "C"), "ru_RU.UTF-8");
    EXPECT_EQ(belbin::decidingLocaleName("", "", "en_US.UTF-8"), "en_US.UTF-8");
    EXPECT_EQ(belbin::decidingLocaleName("", "", ""), "");
}

} // namespace
