// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/core/CountTexts.h"

namespace conductor {

// Chooses a Russian noun form by the last digits of a count and builds the counted texts and
// removal questions on that choice.
std::string_view nounForm(int count, const CountedNoun& noun) {
    const int lastTwo = count % 100;
    const int last = count % 10;
    // The teens are settled before the last digit is looked at: 111 leaves 11 and takes many,
    // though its last digit 1 would choose one. 21 passes on and takes one.
    if (lastTwo >= 11 && lastTwo <= 14) {
        return noun.many;
    }
    if (last == 1) {
        return noun.one;
    }
    if (last >= 2 && last <= 4) {
        return noun.few;
    }
    return noun.many;
}

std::string countText(int count, const CountedNoun& noun) {
    return std::to_string(count).append(" ").append(nounForm(count, noun));
}

std::string deletionQuestion(int count) {
    return "Удалить из журнала " + countText(count, TestsNominative) + "? Удаленные тесты восстановить нельзя.";
}

std::string surnameRemovalQuestion(int count) {
    return "Удалить фамилию из " + countText(count, TestsGenitive) +
           "? Код и ответы останутся; фамилию восстановить нельзя.";
}

} // namespace conductor
