// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/core/TeamChoice.h"

#include "analysis/CountedTests.h"
#include "analysis/TeamReportCsv.h"
#include "conductor/core/CsvFormat.h"
#include "conductor/core/ExportFiles.h"
#include "conductor/core/ObserverAssessments.h"

#include <algorithm>
#include <iterator>

namespace conductor {

namespace {

using namespace belbin::analysis;

// An observer's assessment is not its code's own profile (the code is the observer's): it counts for no member.
std::vector<TestSummary> summaries(const std::vector<journal::StoredTest>& tests) {
    std::vector<TestSummary> summaries;
    summaries.reserve(tests.size());
    for (const journal::StoredTest& test : tests) {
        if (test.kind != questionnaire::Perspective::Self) {
            continue;
        }
        // Incomplete tests are kept, so a code with only unfinished tests still reaches codesOf
        // and countedMembers. A test counts as complete here only if it has totals too, so the
        // default scores put in for absent totals are never marked as a result.
        summaries.push_back({test.code.toStdString(), test.startedAt.toMSecsSinceEpoch(),
                             test.complete && test.totals.has_value(),
                             test.totals.value_or(questionnaire::RoleScores{})});
    }
    return summaries;
}

// members is the size after the view was applied: five codes of which an observers' view leaves
// one give the number 1, not 5.
TeamProblem sizeProblem(std::size_t members) {
    return TeamProblem(TeamProblem::Kind::TeamSize, QStringLiteral("в команде должно быть от %1 до %2 участников, "
                                                                   "а выбрано %3")
                                                        .arg(MinTeamSize)
                                                        .arg(MaxTeamSize)
                                                        .arg(members));
}

// The Self view returns the members unchanged, with nobody listed as lacking observers, and does
// not look at the assessments. The other views pair each member with his observers' totals and
// leave it to teamInView who stays.
ViewedTeam viewed(std::vector<Member> members, const TeamViewing& viewing) {
    if (viewing.view == TeamView::Self) {
        return {std::move(members), {}};
    }
    std::vector<AssessedMember> assessed;
    for (Member& member : members) {
        // With no assessments given, a member gets an empty list, the same as one whom no observer
        // assessed, so teamInView needs no case for it.
        assessed.push_back({member.code, member.totals,
                            viewing.assessments == nullptr
                                ? std::vector<questionnaire::RoleScores>{}
                                : observersTotalsOf(*viewing.assessments, QString::fromStdString(member.code))});
    }
    return teamInView(assessed, viewing.view);
}

} // namespace

// The order matters: the tests are counted first, then the view is applied, then the team is
// analysed, so both the size check and the analysis see the members that are returned.
Team teamOf(const std::vector<journal::StoredTest>& tests, const std::vector<std::string>& codes,
            const NamedNorms* norms, const TeamViewing& viewing) {
    MembersResult counted = countedMembers(summaries(tests), codes);
    // Tested before the size, so a single code without a complete test is reported as
    // NoCompleteTest and not as TeamSize.
    if (const auto* missing = std::get_if<NoCompleteTest>(&counted)) {
        throw TeamProblem(
            TeamProblem::Kind::NoCompleteTest,
            QStringLiteral("у кода «%1» нет завершенного теста").arg(QString::fromStdString(missing->code)));
    }
    ViewedTeam seen = viewed(std::move(std::get<std::vector<Member>>(counted)), viewing);
    std::vector<Member>& members = seen.members;
    TeamResult analysed = analyseTeam(members, norms != nullptr ? &norms->norms : nullptr);
    if (std::holds_alternative<TeamError>(analysed)) {
        // The codes are distinct by now, so only the size can be wrong.
        throw sizeProblem(members.size());
    }
    // The members are moved only now, after analyseTeam and sizeProblem have read them. The
    // reference members points into seen, whose other field is moved separately.
    return {std::move(members), std::move(std::get<TeamAnalysis>(analysed)),
            norms != nullptr ? std::optional(norms->entry) : std::nullopt, viewing.view,
            std::move(seen.withoutObservers)};
}

std::vector<journal::StoredTest> verifiedTests(const std::vector<journal::StoredTest>& tests) {
    std::vector<journal::StoredTest> verified;
    std::copy_if(tests.begin(), tests.end(), std::back_inserter(verified),
                 [](const journal::StoredTest& test) { return test.verified(); });
    return verified;
}

std::vector<std::string> codesOf(const std::vector<journal::StoredTest>& tests) {
    // The namespace is written out because this function has the same name as the one it calls.
    return belbin::analysis::codesOf(summaries(tests));
}

std::vector<journal::StoredTest> testsOfTeam(const std::vector<journal::StoredTest>& tests,
                                             const QHash<QString, QString>& teams, const QString& name) {
    std::vector<journal::StoredTest> chosen;
    for (const journal::StoredTest& test : tests) {
        // An id that teams does not hold gives a default QString, which equals an empty one: an
        // empty name therefore chooses the tests that were given no team.
        if (teams.value(test.id) == name) {
            chosen.push_back(test);
        }
    }
    return chosen;
}

std::string teamCsvText(const Team& team) {
    return std::string(Utf8ByteOrderMark) + teamReportCsv(team.members, team.analysis, ';');
}

} // namespace conductor
