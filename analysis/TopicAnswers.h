// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/Questionnaire.h"

namespace belbin::analysis {

// The answers of one topic reached: the points of statements 1..8 and which were struck out.
struct TopicAnswers {
    questionnaire::TopicPoints points{};
    questionnaire::StruckRows struck{};

    friend bool operator==(const TopicAnswers&, const TopicAnswers&) = default;
};

} // namespace belbin::analysis
