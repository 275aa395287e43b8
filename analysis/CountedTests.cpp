// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/CountedTests.h"

#include <map>
#include <set>
#include <string_view>

namespace belbin::analysis {

namespace {

std::map<std::string_view, const TestSummary*> latestCompleteTests(const std::vector<TestSummary>& tests) {
    std::map<std::string_view, const TestSummary*> latest;
    for (const auto& test : tests) {
        if (!test.complete) {
            continue;
        }
        const auto [entry, inserted] = latest.try_emplace(test.code, &test);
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
        if (!taken.insert(code).second) {
            continue;
        }
        const auto found = latest.find(code);
        if (found == latest.end()) {
            return NoCompleteTest{code};
        }
        members.push_back({code, found->second->totals});
    }
    return members;
}

std::vector<std::string> codesOf(const std::vector<TestSummary>& tests) {
    std::vector<std::string> codes;
    std::set<std::string_view> seen;
    for (const auto& test : tests) {
        if (seen.insert(test.code).second) {
            codes.push_back(test.code);
        }
    }
    return codes;
}

} // namespace belbin::analysis
