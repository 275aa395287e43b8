// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/SessionKind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using questionnaire::Perspective;

// Feeds a table of argument lists and settings to belbin::sessionKindOf and compares each answer
// with the expected Perspective. A row of the table becomes one KindCase, which the single test
// body reads back through GetParam(), so a new case needs a new row and no new code.
struct KindCase {
    const char* name;
    std::vector<std::string_view> arguments;
    std::string_view setting;
    Perspective kind;
};

class SessionKindOf : public ::testing::TestWithParam<KindCase> {};

TEST_P(SessionKindOf, isAnObserversOnlyWhenTheOptionOrTheSettingSaysSo) {
    EXPECT_EQ(belbin::sessionKindOf(GetParam().arguments, GetParam().setting), GetParam().kind);
}

// Near misses stay Self: "-observer", "--observer=1" and "observers" do not match, while "
// Observer " does despite its capital and blanks. The lambda turns a row's name into part of the
// test name, so GoogleTest needs it unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Runs, SessionKindOf,
    ::testing::Values(KindCase{"nothing", {}, "", Perspective::Self},
                      KindCase{"option", {"--observer"}, "", Perspective::Observer},
                      KindCase{
                          "optionAmongOthers", {"-platform", "offscreen", "--observer"}, "", Perspective::Observer},
                      KindCase{"setting", {}, "observer", Perspective::Observer},
                      KindCase{"settingInCapitalsWithBlanks", {}, " Observer ", Perspective::Observer},
                      KindCase{"settingSelf", {}, "self", Perspective::Self},
                      KindCase{"settingOfAnotherWord", {}, "observers", Perspective::Self},
                      KindCase{"optionMisspelt", {"-observer"}, "", Perspective::Self},
                      KindCase{"optionWithAValue", {"--observer=1"}, "", Perspective::Self},
                      KindCase{"optionWinsOverTheSetting", {"--observer"}, "self", Perspective::Observer}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
