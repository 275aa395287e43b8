// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/Questionnaire.h"

#include <span>
#include <string_view>

namespace belbin {

// The station's command-line option and the value of its mode setting that make a run an observer's session.
inline constexpr std::string_view ObserverOption = "--observer";
inline constexpr std::string_view ObserverModeValue = "observer";

// Whose view the tests of a run give: an observer's when the command line (without the program's name) holds
// the option or the mode setting says so (in any letter case, blanks around it ignored); a self test otherwise.
questionnaire::Perspective sessionKindOf(std::span<const std::string_view> arguments, std::string_view modeSetting);

} // namespace belbin
