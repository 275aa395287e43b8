// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/Questionnaire.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace questionnaire;

namespace {

// A subject who meets the same word in one role's statement topic after topic learns where that role sits; a word
// may recur for its role in at most this many of the seven topics.
constexpr std::size_t MaxTopicsPerStem = 3;

// Two words count as one when their first five letters agree; shorter words are mostly particles and pronouns.
constexpr std::size_t StemLength = 5;

// Words every role needs, so their recurrence tells nothing about a role: the work itself ("работа", "работать") and
// the other people in it ("другие", "других"), and two connectives that carry no behaviour ("который", "всегда").
const std::set<std::u32string> EverydayStems = {U"работ", U"други", U"котор", U"всегд"};

// The length test of the statements rejects broken UTF-8, so this decoder trusts its input.
std::u32string decodeUtf8(std::string_view text) {
    std::u32string result;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i++]);
        const int trailing = lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t codePoint = lead & (0x7F >> trailing);
        for (int k = 0; k < trailing && i < text.size(); ++k) {
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
        }
        result.push_back(codePoint);
    }
    return result;
}

// Stems hold Latin and Cyrillic letters only, which take one or two bytes.
std::string encodeUtf8(std::u32string_view letters) {
    std::string result;
    for (const char32_t c : letters) {
        if (c < 0x80) {
            result.push_back(static_cast<char>(c));
        } else {
            result.push_back(static_cast<char>(0xC0 | (c >> 6)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return result;
}

bool isLetter(char32_t c) {
    return (c >= U'А' && c <= U'я') || c == U'Ё' || c == U'ё' || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

// Print often writes "ё" as "е"; both spellings of one word must give one stem.
char32_t folded(char32_t letter) {
    if (letter == U'Ё' || letter == U'ё') {
        return U'е';
    }
    if (letter >= U'А' && letter <= U'Я') {
        return letter + (U'а' - U'А');
    }
    if (letter >= U'A' && letter <= U'Z') {
        return letter + (U'a' - U'A');
    }
    return letter;
}

// The stems of the words of a text that are long enough and not everyday, each once.
std::set<std::u32string> stemsOf(std::string_view text) {
    const std::u32string decoded = decodeUtf8(text);
    std::set<std::u32string> stems;
    for (std::size_t begin = 0; begin < decoded.size();) {
        std::size_t end = begin;
        while (end < decoded.size() && isLetter(decoded[end])) {
            ++end;
        }
        if (end - begin >= StemLength) {
            std::u32string stem;
            for (std::size_t i = begin; i < begin + StemLength; ++i) {
                stem.push_back(folded(decoded[i]));
            }
            if (!EverydayStems.contains(stem)) {
                stems.insert(stem);
            }
        }
        begin = end + 1;
    }
    return stems;
}

std::string listed(const std::vector<int>& numbers) {
    std::string result;
    for (const int number : numbers) {
        result += (result.empty() ? "" : ", ") + std::to_string(number);
    }
    return result;
}

} // namespace

TEST(WordingStems, AreTheFirstFiveLettersOfEachLongWordLowercased) {
    struct Case {
        std::string_view text;
        std::set<std::u32string> stems;
    };
    const std::vector<Case> cases = {
        {"Давление времени меня только ПОДСТЕГНЕТ.", {U"давле", U"време", U"тольк", U"подст"}},
        {"Трезво, трезвый; Трезвую!", {U"трезв"}},
        {"Ёмкость и емкости, ЯСНОСТЬ и ясность", {U"емкос", U"яснос"}},
        {"научно-практический (Zoomed)", {U"научн", U"практ", U"zoome"}},
        {"Работа других, которая всегда под рукой.", {U"рукой"}},
        {"Я, мы, их, ее, свой, план.", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stemsOf(c.text), c.stems) << c.text;
    }
}

TEST(WordingTransparency, NoStemMarksOneRoleInMoreThanThreeTopics) {
    for (int role = 1; role <= RoleCount; ++role) {
        std::map<std::u32string, std::vector<int>> topicsOfStem;
        for (int topic = 1; topic <= TopicCount; ++topic) {
            for (const auto& stem : stemsOf(statement(topic, keyPosition(role, topic)))) {
                topicsOfStem[stem].push_back(topic);
            }
        }
        for (const auto& [stem, topics] : topicsOfStem) {
            EXPECT_LE(topics.size(), MaxTopicsPerStem)
                << "\"" << encodeUtf8(stem) << "-\" marks role " << role << " (" << roleShortName(role) << ") in "
                << topics.size() << " topics: " << listed(topics);
        }
    }
}
