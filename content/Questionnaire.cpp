// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/Questionnaire.h"

#include <algorithm>
#include <cassert>

namespace questionnaire {

const std::array<std::string_view, TopicCount> TopicTitles = {
    "Тема 1. Что, как я полагаю, я могу внести в команду",
    "Тема 2. Мои слабые стороны командной работы могли бы быть связаны с тем, что",
    "Тема 3. Когда я вовлечен в проект или работу с другими людьми",
    "Тема 4. Характерный для меня подход к групповой работе состоит в следующем",
    "Тема 5. Я получаю удовлетворение от работы, потому что",
    "Тема 6. Если бы вдруг мне поручили трудную задачу, ограничив время и предоставив в мое распоряжение незнакомых "
    "людей",
    "Тема 7. Работая в группах и думая об имеющихся у меня проблемах, я вижу, что",
};

const std::array<std::string_view, RoleCount> RoleNames = {
    "Исполнитель",
    "Председатель (или координатор)",
    "Формирователь",
    "Мыслитель (Генератор идей)",
    "Разведчик (Исследователь ресурсов)",
    "Оценщик",
    "Коллективист",
    "Доводчик (Завершающий работу)",
};

const std::array<std::string_view, RoleCount> RoleShortNames = {
    "Исполнитель", "Председатель", "Формирователь", "Мыслитель", "Разведчик", "Оценщик", "Коллективист", "Доводчик",
};

// Letters A..H are stored as 1..8.
const std::array<std::array<int, TopicCount>, RoleCount> ScoringKey = {{
    {7, 1, 8, 4, 2, 6, 5}, // 1 Исполнитель:   G A H D B F E
    {4, 2, 1, 8, 6, 3, 7}, // 2 Председатель:  D B A H F C G
    {6, 5, 3, 2, 4, 7, 1}, // 3 Формирователь: F E C B D G A
    {3, 7, 4, 5, 8, 1, 6}, // 4 Мыслитель:     C G D E H A F
    {1, 3, 6, 7, 5, 8, 4}, // 5 Разведчик:     A C F G E H D
    {8, 4, 7, 3, 1, 5, 2}, // 6 Оценщик:       H D G C A E B
    {2, 6, 5, 1, 3, 2, 8}, // 7 Коллективист:  B F E A C B H
    {5, 8, 2, 6, 7, 4, 3}, // 8 Доводчик:      E H B F G D C
}};

namespace {

std::size_t checkedIndex(int number, int count) {
    assert(number >= 1 && number <= count);
    return static_cast<std::size_t>(number - 1);
}

} // namespace

std::string_view topicTitle(int topic, Perspective perspective) {
    const auto& titles = perspective == Perspective::Observer ? ObserverTopicTitles : TopicTitles;
    return titles[checkedIndex(topic, TopicCount)];
}

std::string_view statement(int topic, int position, Perspective perspective) {
    const auto& statements = perspective == Perspective::Observer ? ObserverStatements : Statements;
    return statements[checkedIndex(topic, TopicCount)][checkedIndex(position, StatementsPerTopic)];
}

std::string_view roleName(int role) {
    return RoleNames[checkedIndex(role, RoleCount)];
}

std::string_view roleShortName(int role) {
    return RoleShortNames[checkedIndex(role, RoleCount)];
}

int keyPosition(int role, int topic) {
    return ScoringKey[checkedIndex(role, RoleCount)][checkedIndex(topic, TopicCount)];
}

int roleOfStatement(int topic, int position) {
    checkedIndex(position, StatementsPerTopic);
    for (int role = 1; role <= RoleCount; ++role) {
        if (keyPosition(role, topic) == position) {
            return role;
        }
    }
    assert(false && "the key gives every position of a topic to one role");
    return 0;
}

std::span<const std::string_view> instruction(Perspective perspective) {
    if (perspective == Perspective::Observer) {
        return ObserverInstructionLines;
    }
    return InstructionLines;
}

std::span<const std::string_view> roleDescriptions() {
    return RoleDescriptions;
}

std::span<const std::string_view> roleDescription(int role) {
    const std::span<const std::string_view> lines = RoleDescriptions;
    const auto begin = std::find(lines.begin(), lines.end(), roleName(role)) + 1;
    // The table ends in lines of a single blank, which end the last paragraph as an empty line would.
    const auto end = std::find_if(begin, lines.end(),
                                  [](std::string_view line) { return line.find_first_not_of(' ') == line.npos; });
    return {begin, end};
}

} // namespace questionnaire
