// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/StatementRoles.h"

#include "content/Questionnaire.h"

#include <stdexcept>

namespace conductor {

std::string roleShortName(int role) {
    return std::string(questionnaire::roleShortName(role));
}

int roleOfStatement(int topic, int position) {
    for (int role = 1; role <= Roles; ++role) {
        if (questionnaire::keyPosition(role, topic) == position) {
            return role;
        }
    }
    throw std::out_of_range("no role counts this statement");
}

} // namespace conductor
