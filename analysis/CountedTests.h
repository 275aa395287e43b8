// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which test counts for each person of a team when the journal holds several tests of one code: his
// latest complete test. Incomplete tests never count, and a code without a complete test cannot be a
// member.

#include "analysis/TeamAnalysis.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace belbin::analysis {

// One test of the journal, reduced to what choosing the members needs.
struct TestSummary {
    std::string code;
    // Any value that sorts as the start times do, e.g. milliseconds since the epoch.
    std::int64_t start = 0;
    bool complete = false;
    questionnaire::RoleScores totals{};
};

// The first code, in the order asked for, that has no complete test.
struct NoCompleteTest {
    std::string code;

    friend bool operator==(const NoCompleteTest&, const NoCompleteTest&) = default;
};

using MembersResult = std::variant<std::vector<Member>, NoCompleteTest>;

// The members with the given codes, in the order of the codes (a code given twice is one member), each
// with the totals of his latest complete test. Of two complete tests with the same start, the later one in
// the list counts.
MembersResult countedMembers(const std::vector<TestSummary>& tests, const std::vector<std::string>& codes);

// The totals of each code's latest complete test, one for each code, in no set order: a group of people.
std::vector<questionnaire::RoleScores> latestCompleteTotals(const std::vector<TestSummary>& tests);

// The distinct codes of the tests in the order of their first test: the members of a team chosen by name.
std::vector<std::string> codesOf(const std::vector<TestSummary>& tests);

} // namespace belbin::analysis
