// SPDX-License-Identifier: GPL-3.0-or-later
// Random teams against the rules of the team analysis and its CSV report, and random lists of tests
// against the rule of which test counts for a code. Every input is one team and one list of tests.

#include "analysis/CountedTests.h"
#include "analysis/TeamAnalysis.h"
#include "analysis/TeamReportCsv.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

using namespace belbin::analysis;

// Each input goes through two checks in turn, a team and then a list of tests, and both draw from
// one FuzzedDataProvider, so what the team consumes decides which bytes are left for the tests.
// Both build random values, call the library and compare its answer with one worked out here by a
// plainer search. Every member's totals are checked alone, but only a team that analyseTeam
// accepts goes on to the coverage and report checks. The first mismatch ends the process, so later
// steps may rely on the earlier rules. Nothing is kept between inputs.
constexpr int Roles = questionnaire::RoleCount;

// The abort is what makes libFuzzer count the input as a failure. It also means that code after a
// call can take the rule as true: checkReport dereferences its rows only after requiring that they
// exist.
void require(bool holds, const char* rule) {
    if (!holds) {
        std::fprintf(stderr, "\nBroken rule: %s\n", rule);
        std::fflush(stderr);
        std::abort();
    }
}

// Roles count from 1 and the array from 0, so role must lie in 1 to 8; a role of 0 would wrap
// round to a huge index.
int totalOf(const questionnaire::RoleScores& totals, int role) {
    return totals[static_cast<std::size_t>(role - 1)];
}

// Each total is drawn on its own, so their sum is not fixed. Once the bytes run out the provider
// gives the lower bound, so short inputs lead to totals that are all 0, the case in which nothing
// is preferred.
questionnaire::RoleScores randomTotals(FuzzedDataProvider& input) {
    questionnaire::RoleScores totals{};
    for (int& total : totals) {
        total = input.ConsumeIntegralInRange(0, 70);
    }
    return totals;
}

// Said differently from the library: a role is preferred when at most one distinct total lies above its
// own and its own is not the lowest.
bool preferredByDefinition(const questionnaire::RoleScores& totals, int role) {
    const int own = totalOf(totals, role);
    // A set, so that roles tied above count once. With totals 20, 15, 15, 10, 5, 5, 5, 5 a role at
    // 15 has only {20} above it and is preferred, while the one at 10 has {15, 20} and is not.
    std::set<int> higher;
    for (const int total : totals) {
        if (total > own) {
            higher.insert(total);
        }
    }
    // The second condition matters when there are just two distinct totals: with 20 and 10, a role
    // at 10 has one total above it but is the lowest, so it is not preferred.
    return higher.size() <= 1 && own > *std::ranges::min_element(totals);
}

bool leastPreferredByDefinition(const questionnaire::RoleScores& totals, int role) {
    const auto [lowest, highest] = std::ranges::minmax(totals);
    return highest > lowest && totalOf(totals, role) == lowest;
}

void checkPerson(const questionnaire::RoleScores& totals) {
    const auto preferences = rolePreferences(totals);
    const auto& ranking = preferences.ranking;
    // Sorting a copy leaves the ranking's own order for the next check. A missing, repeated or
    // out-of-range role is caught here, before the loop below uses the entries as indexes.
    std::vector<int> roles(ranking.begin(), ranking.end());
    std::ranges::sort(roles);
    require(std::ranges::equal(roles, std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}), "the ranking holds each role once");
    for (std::size_t i = 1; i < ranking.size(); ++i) {
        const int before = totalOf(totals, ranking[i - 1]);
        const int after = totalOf(totals, ranking[i]);
        // Exactly one ranking passes for given totals: if roles 3 and 5 both have 12, role 3 has
        // to stand first.
        require(before > after || (before == after && ranking[i - 1] < ranking[i]),
                "the ranking goes down by total, ties in role order");
    }
    for (int role = 1; role <= Roles; ++role) {
        require(preferences.prefers(role) == preferredByDefinition(totals, role),
                "preferred are the roles at the two highest totals above the lowest");
        const auto least = preferences.leastPreferred();
        require((std::ranges::find(least, role) != least.end()) == leastPreferredByDefinition(totals, role),
                "least preferred are the roles at the lowest total unless all are equal");
    }
    require(preferences.prefersNone() == (std::ranges::count(totals, totals[0]) == Roles),
            "only equal totals prefer nothing");
}

std::vector<Member> randomTeam(FuzzedDataProvider& input) {
    // Sizes run from 0 to five above the maximum, so that teams too small and too large also reach
    // analyseTeam and its refusal is tested.
    std::vector<Member> team(input.ConsumeIntegralInRange<std::size_t>(0, MaxTeamSize + 5));
    for (std::size_t i = 0; i < team.size(); ++i) {
        // Distinct as a rule; a prefix can make two equal ("1" + "1" and "" + "11").
        team[i].code = input.ConsumeRandomLengthString(3) + std::to_string(i);
        team[i].totals = randomTotals(input);
    }
    return team;
}

bool codesDistinct(const std::vector<Member>& team) {
    std::set<std::string> codes;
    return std::ranges::all_of(team, [&codes](const Member& m) { return codes.insert(m.code).second; });
}

void checkCoverage(const std::vector<Member>& team, const TeamAnalysis& analysis) {
    const auto size = static_cast<int>(team.size());
    int covered = 0;
    std::vector<int> gaps;
    for (int role = 1; role <= Roles; ++role) {
        const auto& preferring = analysis.preferredBy[static_cast<std::size_t>(role - 1)];
        // The search stops at the first neighbours that do not strictly rise, so {0, 2, 2} fails
        // for the repeat and {2, 0} for the order.
        require(std::ranges::adjacent_find(preferring, std::greater_equal<>{}) == preferring.end(),
                "members prefer a role in team order, each once");
        std::vector<int> expected;
        for (int position = 0; position < size; ++position) {
            if (preferredByDefinition(team[static_cast<std::size_t>(position)].totals, role)) {
                expected.push_back(position);
            }
        }
        require(preferring == expected, "every member appears under each of his preferred roles");
        const bool crowded = std::ranges::find(analysis.crowded, role) != analysis.crowded.end();
        const auto count = static_cast<int>(preferring.size());
        // Multiplying avoids the rounding of a division. In a team of 9, three members give 9 > 9
        // and are not a crowd, but four are; in a team of 4, two give 6 > 4 and still fall short
        // of three.
        require(crowded == (3 * count > size && count >= 3), "crowded: more than a third and at least three");
        require(!crowded || count > 0, "a crowded role is covered");
        if (preferring.empty()) {
            gaps.push_back(role);
        } else {
            ++covered;
        }
    }
    require(analysis.gaps == gaps, "the gaps are the roles nobody prefers, in role order");
    require(analysis.coveredCount == covered && covered + static_cast<int>(gaps.size()) == Roles,
            "covered and gaps make up the eight roles");
}

// A strict reading of RFC 4180 with CR LF after every row; nothing when the text breaks it.
std::optional<std::vector<std::vector<std::string>>> readCsv(std::string_view text, char separator) {
    std::vector<std::vector<std::string>> rows(1);
    std::size_t i = 0;
    while (i < text.size()) {
        std::string field;
        if (text[i] == '"') {
            for (++i;; ++i) {
                if (i >= text.size()) {
                    return std::nullopt;
                }
                // A quote closes the field unless another follows at once. In "a""b" the first
                // inner quote is followed by a second, so one is skipped and one kept, giving a"b;
                // the last quote has nothing after it and ends the field.
                if (text[i] == '"' && (i + 1 >= text.size() || text[i + 1] != '"')) {
                    ++i;
                    break;
                }
                i += text[i] == '"' ? 1 : 0;
                field += text[i];
            }
        } else {
            // A carriage return ends the field here and is accepted below only with a line feed
            // after it, so neither half of a line break can stand alone outside quotes.
            for (; i < text.size() && text[i] != separator && text[i] != '\r'; ++i) {
                if (text[i] == '"' || text[i] == '\n') {
                    return std::nullopt;
                }
                field += text[i];
            }
        }
        rows.back().push_back(std::move(field));
        // After a separator the next turn reads a field even if it is empty, so a line "a;" with
        // its CR LF has two fields. Any other character after a closing quote is refused.
        if (i < text.size() && text[i] == separator) {
            ++i;
        } else if (text.substr(i, 2) == "\r\n") {
            i += 2;
            rows.emplace_back();
        } else {
            return std::nullopt;
        }
    }
    // Every CR LF opens a new row, so well-formed text leaves one empty row at the end, dropped
    // below. Fields in it mean that the last line break is missing.
    if (!rows.back().empty()) {
        return std::nullopt;
    }
    rows.pop_back();
    return rows;
}

// What a spreadsheet would take for the start of a formula: =, +, - or @, and a tab or a carriage return before one.
constexpr std::string_view FormulaStarts = "=+-@\t\r";

// Only the first character decides: "-5" is expected as "'-5", while "A-5" stays as it is.
std::string guarded(const std::string& code) {
    return !code.empty() && FormulaStarts.find(code[0]) != std::string_view::npos ? "'" + code : code;
}

void checkReport(const std::vector<Member>& team, const TeamAnalysis& analysis, char separator) {
    const auto rows = readCsv(teamReportCsv(team, analysis, separator), separator);
    require(rows.has_value(), "the report reads back as CSV");
    require(rows->size() == 1 + Roles, "a header and a row per role");
    for (const auto& row : *rows) {
        require(row.size() == rows->front().size(), "every row has as many fields as the header");
        for (const auto& field : row) {
            // The fields are checked after their quotes have been read away, so a formula start
            // inside a quoted field is still found.
            require(field.empty() || FormulaStarts.find(field[0]) == std::string_view::npos,
                    "no field reads as a formula");
        }
    }
    for (int role = 1; role <= Roles; ++role) {
        const auto& row = (*rows)[static_cast<std::size_t>(role)];
        const auto& preferring = analysis.preferredBy[static_cast<std::size_t>(role - 1)];
        require(row[0] == questionnaire::roleShortName(role), "a row begins with the role's short name");
        require(row[1] == std::to_string(preferring.size()), "then the number who prefer it");
        // Codes start at the third field. If members 0 and 4 prefer the role and the row has six
        // fields, they are the name, 2, the two codes and two empty fields.
        for (std::size_t k = 0; k + 2 < row.size(); ++k) {
            const auto expected =
                k < preferring.size() ? guarded(team[static_cast<std::size_t>(preferring[k])].code) : "";
            require(row[k + 2] == expected, "then their codes, guarded, and empty fields after them");
        }
    }
}

void checkTeam(FuzzedDataProvider& input) {
    const auto team = randomTeam(input);
    // Some of these also occur inside the fields: the apostrophe is what the guard adds, and the
    // tab and the equals sign can begin a code. The codes read back only if such fields are
    // quoted.
    const auto separator = input.PickValueInArray({',', ';', '\t', '|', ' ', '\'', '='});
    for (const auto& member : team) {
        checkPerson(member.totals);
    }
    const auto result = analyseTeam(team);
    const auto size = static_cast<int>(team.size());
    const bool valid = size >= MinTeamSize && size <= MaxTeamSize && codesDistinct(team);
    require(std::holds_alternative<TeamAnalysis>(result) == valid,
            "a team of 2 to 200 distinct codes is analysed, any other is refused");
    if (const auto* analysis = std::get_if<TeamAnalysis>(&result)) {
        checkCoverage(team, *analysis);
        checkReport(team, *analysis, separator);
    }
}

std::vector<TestSummary> randomTests(FuzzedDataProvider& input) {
    std::vector<TestSummary> tests(input.ConsumeIntegralInRange<std::size_t>(0, 40));
    int serial = 0;
    for (auto& test : tests) {
        // Six letters and eight start times for up to 40 tests make repeated codes and equal
        // starts common, which is where the choice between tests is decided.
        test.code = std::string(1, input.ConsumeIntegralInRange('A', 'F'));
        test.start = input.ConsumeIntegralInRange<std::int64_t>(0, 7);
        test.complete = input.ConsumeBool();
        // The serial number makes the totals of each test unique, so comparing totals later shows
        // which test was chosen.
        test.totals = {++serial, 0, 0, 0, 0, 0, 0, 0};
    }
    return tests;
}

// The test that counts for a code, found by looking at every test: none, or the complete one that no
// other complete test of the code starts after or, starting at the same time, follows in the list.
const TestSummary* countingTest(const std::vector<TestSummary>& tests, const std::string& code) {
    const TestSummary* counting = nullptr;
    for (const auto& test : tests) {
        // With >= the later test in the list wins a tie: for starts 3, 5, 5 the third counts. The
        // pointer leads into tests and lasts no longer than that list.
        if (test.code == code && test.complete && (counting == nullptr || test.start >= counting->start)) {
            counting = &test;
        }
    }
    return counting;
}

void checkCountedTests(FuzzedDataProvider& input) {
    const auto tests = randomTests(input);
    auto codes = codesOf(tests);
    require(std::set<std::string>(codes.begin(), codes.end()).size() == codes.size(), "codesOf gives each once");
    if (input.ConsumeBool() && !codes.empty()) {
        codes.push_back(codes[input.ConsumeIntegralInRange<std::size_t>(0, codes.size() - 1)]);
    }
    if (input.ConsumeBool()) {
        // No random test has the code "Z", so asking for it has to end in NoCompleteTest, wherever
        // in the list it lands.
        codes.insert(codes.begin() + input.ConsumeIntegralInRange<std::ptrdiff_t>(0, std::ssize(codes)), "Z");
    }
    const auto result = countedMembers(tests, codes);
    std::vector<Member> expected;
    std::set<std::string> taken;
    for (const auto& code : codes) {
        // A code asked for twice gives one member, at its first place.
        if (!taken.insert(code).second) {
            continue;
        }
        const auto* counting = countingTest(tests, code);
        if (counting == nullptr) {
            // The search ends at the first such code: for A, Z, B with A complete, the answer has
            // to name Z, whatever B has.
            require(result == MembersResult{NoCompleteTest{code}}, "the first code without a complete test is named");
            return;
        }
        expected.push_back({code, counting->totals});
    }
    require(result == MembersResult{expected}, "each code's latest complete test counts, in the order asked");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    checkTeam(input);
    checkCountedTests(input);
    return 0;
}
