// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/StatementRoles.h"

#include "content/Questionnaire.h"

#include <cassert>

namespace conductor {

// Passes role questions on to the questionnaire's tables, and finds a statement's role by trying
// each role's key entry for the topic.
std::string roleShortName(int role) {
    return std::string(questionnaire::roleShortName(role));
}

int roleOfStatement(int topic, int position) {
    // Topic 1, position 4: role 1 has 7 there and role 2 has 4, so the result is 2.
    for (int role = 1; role <= Roles; ++role) {
        if (questionnaire::keyPosition(role, topic) == position) {
            return role;
        }
    }
    assert(false && "the scoring key gives every statement a role");
    return 0;
}

} // namespace conductor
