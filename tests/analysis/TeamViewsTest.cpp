// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/TeamViews.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using belbin::analysis::AssessedMember;
using belbin::analysis::Member;
using belbin::analysis::TeamView;
using questionnaire::RoleScores;

// К-1 sees 20 on role 1, his observers 15 and 10; К-2 has no observer; К-3 one who sees 0 where he sees 9.
const std::vector<AssessedMember> Team{
    {"К-1", {20, 10, 0, 0, 0, 0, 0, 0}, {{15, 11, 0, 0, 0, 0, 0, 0}, {10, 10, 0, 0, 0, 0, 0, 1}}},
    {"К-2", {5, 5, 5, 5, 5, 5, 5, 5}, {}},
    {"К-3", {9, 0, 0, 0, 0, 0, 0, 0}, {{0, 0, 0, 0, 0, 0, 0, 9}}},
};

struct ViewCase {
    TeamView view;
    std::vector<Member> members;
    // Codes of members without observers; empty in the self view, where observers are not
    // consulted.
    std::vector<std::string> withoutObservers;
};

// The combined view has to start from the unrounded mean of the observers. For К-1 on role 1,
// rounding 12.5 to 13 first would give 16.5 and then 17 instead of 16. К-2 is named in both views
// that use observers, but stays a member only in the combined one. Members keep the order of the
// team.
TEST(TeamInView, givesEachMemberTheTotalsOfTheViewAndSaysWhoHasNoObservers) {
    const ViewCase cases[] = {
        {TeamView::Self,
         {{"К-1", {20, 10, 0, 0, 0, 0, 0, 0}}, {"К-2", {5, 5, 5, 5, 5, 5, 5, 5}}, {"К-3", {9, 0, 0, 0, 0, 0, 0, 0}}},
         {}},
        // Means 12,5 10,5 ... 0,5 round half up; К-2 is left out.
        {TeamView::Observers, {{"К-1", {13, 11, 0, 0, 0, 0, 0, 1}}, {"К-3", {0, 0, 0, 0, 0, 0, 0, 9}}}, {"К-2"}},
        // К-1: (20 + 12,5) / 2 = 16,25 -> 16, (10 + 10,5) / 2 = 10,25 -> 10, (0 + 0,5) / 2 = 0,25 -> 0;
        // К-3: 4,5 -> 5 on both; К-2 counts by his own totals.
        {TeamView::Combined,
         {{"К-1", {16, 10, 0, 0, 0, 0, 0, 0}}, {"К-2", {5, 5, 5, 5, 5, 5, 5, 5}}, {"К-3", {5, 0, 0, 0, 0, 0, 0, 5}}},
         {"К-2"}},
    };
    for (const ViewCase& c : cases) {
        const belbin::analysis::ViewedTeam viewed = belbin::analysis::teamInView(Team, c.view);
        // The view is cast because a scoped enumeration has no stream output of its own.
        EXPECT_EQ(viewed.members, c.members) << static_cast<int>(c.view);
        EXPECT_EQ(viewed.withoutObservers, c.withoutObservers) << static_cast<int>(c.view);
    }
}

TEST(TeamViewNamed, knowsTheThreeNamesOnly) {
    EXPECT_EQ(belbin::analysis::teamViewNamed("self"), TeamView::Self);
    EXPECT_EQ(belbin::analysis::teamViewNamed("observers"), TeamView::Observers);
    EXPECT_EQ(belbin::analysis::teamViewNamed("combined"), TeamView::Combined);
    // Names must match exactly: a capital letter, a missing s or a trailing space gives no view,
    // and so does the empty string.
    for (const char* other : {"", "Self", "observer", "combined "}) {
        EXPECT_EQ(belbin::analysis::teamViewNamed(other), std::nullopt) << other;
    }
}

} // namespace
