// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which tests make a team, for the team command and the window alike: the codes the conductor names (or the
// codes of the tests given one team name), each counted with its latest complete test among the tests looked
// at. Incomplete tests never count, nor do observers' assessments: a member's roles are his own view of himself.

#include "analysis/TeamAnalysis.h"
#include "analysis/TeamViews.h"
#include "conductor/core/JournalNorms.h"
#include "journal/JournalReader.h"

#include <QHash>
#include <QString>

#include <stdexcept>
#include <string>
#include <vector>

namespace conductor {

// The members (in the order chosen) and how they cover the roles: the analysis is the one of these members.
struct Team {
    std::vector<belbin::analysis::Member> members;
    belbin::analysis::TeamAnalysis analysis;
    // The norm set the members' preferred roles were read against; none when they are their highest totals.
    std::optional<journal::NormSetEntry> norms;
    belbin::analysis::TeamView view = belbin::analysis::TeamView::Self;
    // The codes no observer assessed (only in a view of observers): left out, or counted by their own totals.
    std::vector<std::string> withoutObservers;
};

// The view a team is seen in, and the tests its members' observers' assessments are taken from (those that passed
// their verification; an assessment is never named to a team, so these are the journal's, not the team's).
// Without them nobody has observers.
struct TeamViewing {
    belbin::analysis::TeamView view = belbin::analysis::TeamView::Self;
    const std::vector<journal::StoredTest>* assessments = nullptr;
};

// A team that cannot be reported; the message is for the conductor, who named the code himself.
class TeamProblem : public std::runtime_error {
public:
    enum class Kind { NoCompleteTest, TeamSize, NoSuchTeam };

    TeamProblem(Kind kind, const QString& message)
        : std::runtime_error(message.toStdString()), kind_(kind), message_(message) {}
    Kind kind() const { return kind_; }
    const QString& message() const { return message_; }

private:
    Kind kind_;
    QString message_;
};

// The team of these codes (a code named twice is one member), each with its latest complete test among tests.
// Throws TeamProblem: a code without a complete test (named in the message), or fewer than 2 or more than 200
// members.
// With norms, a member prefers the roles of his preferred band. Seen by observers, a member no observer assessed is
// left out, and the team's size is that of those who remain.
Team teamOf(const std::vector<journal::StoredTest>& tests, const std::vector<std::string>& codes,
            const NamedNorms* norms = nullptr, const TeamViewing& viewing = {});

// Those of tests that passed their verification: a test that failed counts in no team.
std::vector<journal::StoredTest> verifiedTests(const std::vector<journal::StoredTest>& tests);

// The distinct codes of these tests' self tests in the order of their first test.
std::vector<std::string> codesOf(const std::vector<journal::StoredTest>& tests);

// The tests that were given this team name.
std::vector<journal::StoredTest> testsOfTeam(const std::vector<journal::StoredTest>& tests,
                                             const QHash<QString, QString>& teams, const QString& name);

// The team report as a CSV file: the byte-order mark, then the rows of the report with ';' between cells.
std::string teamCsvText(const Team& team);

} // namespace conductor
