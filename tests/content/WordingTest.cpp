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

// The words of a text in lower case, "ё" folded to "е", in order.
std::vector<std::u32string> wordsOf(std::string_view text) {
    const std::u32string decoded = decodeUtf8(text);
    std::vector<std::u32string> words;
    for (std::size_t begin = 0; begin < decoded.size();) {
        std::size_t end = begin;
        while (end < decoded.size() && isLetter(decoded[end])) {
            ++end;
        }
        if (end > begin) {
            std::u32string word;
            for (std::size_t i = begin; i < end; ++i) {
                word.push_back(folded(decoded[i]));
            }
            words.push_back(word);
        }
        begin = end + 1;
    }
    return words;
}

// The stems of the words of a text that are long enough and not everyday, each once.
std::set<std::u32string> stemsOf(std::string_view text) {
    std::set<std::u32string> stems;
    for (const std::u32string& word : wordsOf(text)) {
        if (word.size() >= StemLength) {
            const std::u32string stem = word.substr(0, StemLength);
            if (!EverydayStems.contains(stem)) {
                stems.insert(stem);
            }
        }
    }
    return stems;
}

// The observer's texts speak of a colleague whose gender they do not know: no personal pronoun of the third
// person singular, no "сам"/"сама", no short adjective of either gender that the texts would naturally reach for,
// and no reflexive past tense, whose ending shows the gender ("увлекся", "увлеклась").
const std::set<std::u32string> GenderedWords = {
    U"он",      U"она",     U"его",      U"ее",        U"ему",        U"ей",          U"него",     U"нее",
    U"ним",     U"ней",     U"сам",      U"сама",      U"самого",     U"самой",       U"способен", U"способна",
    U"склонен", U"склонна", U"готов",    U"готова",    U"уверен",     U"уверена",     U"рад",      U"рада",
    U"должен",  U"должна",  U"вовлечен", U"вовлечена", U"нетерпелив", U"нетерпелива", U"занят",    U"занята",
};

bool isGendered(const std::u32string& word) {
    return GenderedWords.contains(word) || word.ends_with(U"лся") || word.ends_with(U"лась");
}

// The gendered words of a text, as written; "склонен(а)" counts as neither.
std::vector<std::string> genderedWordsOf(std::string_view text) {
    std::vector<std::string> found;
    const std::vector<std::u32string> words = wordsOf(text);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const bool bothForms = i + 1 < words.size() && words[i + 1] == U"а" && text.find("(а)") != text.npos;
        if (isGendered(words[i]) && !bothForms) {
            found.push_back(encodeUtf8(words[i]));
        }
    }
    return found;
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

TEST(WordingGender, FindsPronounsShortAdjectivesAndReflexivePastForms) {
    struct Case {
        std::string_view text;
        std::vector<std::string> gendered;
    };
    const std::vector<Case> cases = {
        {"Он умеет слушать, и ей это нравится.", {"он", "ей"}},
        {"Своим напором его не остановить, она сама всё решит.", {"его", "она", "сама"}},
        {"Быстро загорелся делом, а потом разочаровалась.", {"загорелся", "разочаровалась"}},
        {"Способен на многое и всегда готова помочь.", {"способен", "готова"}},
        {"Склонен(а) спорить, но умеет уступать; понемногу дело сдвинулось.", {}},
        {"Онлайн-встречи, оценки и деньги: работа в целом.", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(genderedWordsOf(c.text), c.gendered) << c.text;
    }
}

TEST(WordingGender, TheObserversTextsNeverGiveTheColleagueAGender) {
    std::vector<std::string_view> texts;
    for (int topic = 1; topic <= TopicCount; ++topic) {
        texts.push_back(topicTitle(topic, Perspective::Observer));
        for (int position = 1; position <= StatementsPerTopic; ++position) {
            texts.push_back(statement(topic, position, Perspective::Observer));
        }
    }
    for (const std::string_view line : instruction(Perspective::Observer)) {
        texts.push_back(line);
    }
    for (const std::string_view text : texts) {
        EXPECT_EQ(genderedWordsOf(text), std::vector<std::string>{}) << text;
    }
}

class EachQuestionnaireWording : public ::testing::TestWithParam<Perspective> {};

INSTANTIATE_TEST_SUITE_P(WordingQuestionnaires, EachQuestionnaireWording, ::testing::ValuesIn(Perspectives),
                         [](const ::testing::TestParamInfo<Perspective>& info) {
                             return info.param == Perspective::Self ? "Self" : "Observer";
                         });

TEST_P(EachQuestionnaireWording, NoStemMarksOneRoleInMoreThanThreeTopics) {
    for (int role = 1; role <= RoleCount; ++role) {
        std::map<std::u32string, std::vector<int>> topicsOfStem;
        for (int topic = 1; topic <= TopicCount; ++topic) {
            for (const auto& stem : stemsOf(statement(topic, keyPosition(role, topic), GetParam()))) {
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
