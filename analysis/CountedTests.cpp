// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/CountedTests.h"

#include <set>
#include <string_view>
#include <unordered_map>

namespace belbin::analysis {

namespace {

// By code; a hash, since a journal's norms look among every test it holds.
std::unordered_map<std::string_view, const TestSummary*> latestCompleteTests(const std::vector<TestSummary>& tests) {
    // Keys and pointers both refer into tests, so the map is usable only while that vector lives
    // unchanged.
    std::unordered_map<std::string_view, const TestSummary*> latest;
    latest.reserve(tests.size());
    for (const auto& test : tests) {
        if (!test.complete) {
            continue;
        }
        const auto [entry, inserted] = latest.try_emplace(test.code, &test);
        // With <= a later entry of equal start replaces the earlier one. Starts 5, 9, 9 end on the
        // third test; a start of 7 after them changes nothing.
        if (!inserted && entry->second->start <= test.start) {
            entry->second = &test;
        }
    }
    return latest;
}

} // namespace

MembersResult countedMembers(const std::vector<TestSummary>& tests, const std::vector<std::string>& codes) {
    const auto latest = latestCompleteTests(tests);
    std::vector<Member> members;
    std::set<std::string_view> taken;
    for (const auto& code : codes) {
        // The repeat is dropped before the lookup, so a code without a complete test is reported
        // at its first place.
        if (!taken.insert(code).second) {
            continue;
        }
        const auto found = latest.find(code);
        if (found == latest.end()) {
            // One such code discards the members gathered so far: the caller gets a whole team or
            // none.
            return NoCompleteTest{code};
        }
        members.push_back({code, found->second->totals});
    }
    return members;
}

std::vector<questionnaire::RoleScores> latestCompleteTotals(const std::vector<TestSummary>& tests) {
    std::vector<questionnaire::RoleScores> totals;
    // The order is that of the hash map, so nothing may rely on it or match it to codesOf.
    for (const auto& [code, test] : latestCompleteTests(tests)) {
        totals.push_back(test->totals);
    }
    return totals;
}

std::vector<std::string> codesOf(const std::vector<TestSummary>& tests) {
    std::vector<std::string> codes;
    std::set<std::string_view> seen;
    for (const auto& test : tests) {
        // The views in seen point into tests, not into codes, whose strings may move as that
        // vector grows. Incomplete tests contribute their codes too.
        if (seen.insert(test.code).second) {
            codes.push_back(test.code);
        }
    }
    return codes;
}

} // namespace belbin::analysis
