// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/CountedTests.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

using belbin::analysis::Member;
using belbin::analysis::MembersResult;
using belbin::analysis::NoCompleteTest;
using belbin::analysis::TestSummary;

// Totals that tell the tests apart: the first role's total is the tag.
questionnaire::RoleScores tagged(int tag) {
    // The two totals add up to 70 for every tag: tagged(3) gives 3, 67 and six zeros. Different
    // tags therefore never compare equal.
    return {tag, 70 - tag, 0, 0, 0, 0, 0, 0};
}

TestSummary complete(std::string code, std::int64_t start, int tag) {
    return {std::move(code), start, true, tagged(tag)};
}

// Carries scores like a complete test, so that one counted by mistake shows its own tag in the
// result.
TestSummary incomplete(std::string code, std::int64_t start, int tag) {
    return {std::move(code), start, false, tagged(tag)};
}

// The expected result holds either the members or the code that failed; comparing it checks which
// of the two came back as well as its content.
struct CountedCase {
    std::string name;
    std::vector<TestSummary> tests;
    std::vector<std::string> codes;
    MembersResult expected;
};

// GoogleTest prints a parameter through this operator; without it a failure would show the raw
// bytes of the case.
std::ostream& operator<<(std::ostream& out, const CountedCase& c) {
    return out << c.name;
}

class CountedMembersTable : public ::testing::TestWithParam<CountedCase> {};

// The comparison includes order: members follow the codes as given, not the list of tests.
TEST_P(CountedMembersTable, takesTheLatestCompleteTestOfEachCode) {
    const auto& c = GetParam();
    EXPECT_EQ(belbin::analysis::countedMembers(c.tests, c.codes), c.expected);
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and made of letters, digits or underscores. In laterStartCountsWhereverItIsListed, A starts at
// 300, 100 and 200; the first listed wins with tag 3, so neither the first nor the last place
// decides in general. With equal starts the list does decide, and tag 2 wins. In
// firstFailingCodeInTheGivenOrderIsNamed, B passes, then Y has no test and is named before A is
// reached.
INSTANTIATE_TEST_SUITE_P(
    Team, CountedMembersTable,
    ::testing::Values(CountedCase{"oneTestEach",
                                  {complete("A", 100, 1), complete("B", 50, 2)},
                                  {"B", "A"},
                                  std::vector<Member>{{"B", tagged(2)}, {"A", tagged(1)}}},
                      CountedCase{
                          "laterStartCountsWhereverItIsListed",
                          {complete("A", 300, 3), complete("A", 100, 1), complete("B", 10, 5), complete("A", 200, 2)},
                          {"A", "B"},
                          std::vector<Member>{{"A", tagged(3)}, {"B", tagged(5)}}},
                      CountedCase{"laterIncompleteTestNeverCounts",
                                  {complete("A", 100, 1), incomplete("A", 200, 2), complete("B", 10, 5)},
                                  {"A", "B"},
                                  std::vector<Member>{{"A", tagged(1)}, {"B", tagged(5)}}},
                      CountedCase{"equalStartsTakeTheLaterInTheList",
                                  {complete("A", 100, 1), complete("A", 100, 2), complete("B", 10, 5)},
                                  {"A", "B"},
                                  std::vector<Member>{{"A", tagged(2)}, {"B", tagged(5)}}},
                      CountedCase{"codeGivenTwiceIsOneMember",
                                  {complete("A", 100, 1), complete("B", 10, 5)},
                                  {"A", "B", "A"},
                                  std::vector<Member>{{"A", tagged(1)}, {"B", tagged(5)}}},
                      CountedCase{"onlyIncompleteTestsIsAnError",
                                  {complete("A", 100, 1), incomplete("B", 10, 5), incomplete("B", 20, 6)},
                                  {"A", "B"},
                                  NoCompleteTest{"B"}},
                      CountedCase{"unknownCodeIsAnError", {complete("A", 100, 1)}, {"A", "Z"}, NoCompleteTest{"Z"}},
                      CountedCase{"firstFailingCodeInTheGivenOrderIsNamed",
                                  {incomplete("A", 100, 1), complete("B", 10, 5)},
                                  {"B", "Y", "A"},
                                  NoCompleteTest{"Y"}}),
    [](const auto& info) { return info.param.name; });

// List order decides, not the start: C at 5 comes before A at 1. A takes its place from an
// incomplete test, so completeness plays no part here.
TEST(CodesOf, givesEachCodeOnceInTheOrderOfItsFirstTest) {
    const std::vector<TestSummary> tests = {complete("C", 5, 1), incomplete("A", 1, 2), complete("C", 9, 3),
                                            complete("B", 2, 4), complete("A", 3, 5)};
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(belbin::analysis::codesOf(tests), (std::vector<std::string>{"C", "A", "B"}));
}

} // namespace
