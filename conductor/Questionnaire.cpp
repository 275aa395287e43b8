/*
 * Takes the roles' names and the scoring key from Resource, and searches the key backwards to find
 * a statement's role.
 */
#include "Questionnaire.h"

#include "Resource.h"

#include <stdexcept>

namespace conductor {

std::string roleShortName(int role) {
    return std::string(Resource::roleShortName(role));
}

// The key gives a position for a role and topic, so each role is tried in turn; a position that
// none has throws instead of returning a made-up role.
int roleOfStatement(int topic, int position) {
    for (int role = 1; role <= Roles; ++role) {
        if (Resource::keyPosition(role, topic) == position)
            return role;
    }
    throw std::out_of_range("no role counts this statement");
}

} // namespace conductor
