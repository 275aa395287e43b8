// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/RoleAdvice.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace questionnaire;

namespace {

constexpr Band Bands[] = {Band::Preferred, Band::Possible, Band::LeastPreferred};

// Letters of Cyrillic take two bytes, the rest one: enough to count the characters of these texts.
std::size_t characters(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

// A sentence ends at a full stop, a question or an exclamation mark followed by a blank or the end.
int sentences(std::string_view text) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((text[i] == '.' || text[i] == '!' || text[i] == '?') && (i + 1 == text.size() || text[i + 1] == ' ')) {
            ++count;
        }
    }
    return count;
}

std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (c == ' ' || c == ',' || c == '.' || c == ':' || c == ';') {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

// Words that would address or describe the reader as a man or as a woman; "вы" and its forms need none.
// The forms a sentence may start with are listed with their capital.
const std::set<std::string> GenderedWords = {"Он",       "Она",      "Его",     "Сам",    "Сама", "он",     "она",
                                             "его",      "него",     "ему",     "ней",    "сам",  "сама",   "готов",
                                             "готова",   "должен",   "должна",  "рад",    "рада", "уверен", "уверена",
                                             "способен", "способна", "склонен", "склонна"};

} // namespace

TEST(RoleAdvice, everyRoleHasAShortAdviceInEachBand) {
    std::set<std::string_view> seen;
    for (int role = 1; role <= RoleCount; ++role) {
        for (const Band band : Bands) {
            const std::string_view advice = roleAdvice(role, band);
            const std::string where = std::string(roleShortName(role)) + ", " + std::string(bandName(band));
            EXPECT_TRUE(seen.insert(advice).second) << where << ": the same text as another";
            EXPECT_GE(sentences(advice), 2) << where;
            EXPECT_LE(sentences(advice), 3) << where;
            EXPECT_GE(characters(advice), 120u) << where;
            EXPECT_LE(characters(advice), 330u) << where;
            EXPECT_TRUE(advice.ends_with('.')) << where;
            EXPECT_EQ(advice.find("  "), std::string_view::npos) << where;
        }
    }
}

TEST(RoleAdvice, speaksToTheReaderWithoutGenderedForms) {
    for (int role = 1; role <= RoleCount; ++role) {
        for (const Band band : Bands) {
            const std::string_view advice = roleAdvice(role, band);
            for (const std::string& word : wordsOf(advice)) {
                EXPECT_FALSE(GenderedWords.contains(word))
                    << roleShortName(role) << ", " << bandName(band) << ": \"" << word << "\"";
            }
        }
    }
}

TEST(RoleAdvice, theLeastPreferredBandTellsHowToWorkWithColleagues) {
    for (int role = 1; role <= RoleCount; ++role) {
        EXPECT_NE(roleAdvice(role, Band::LeastPreferred).find("коллег"), std::string_view::npos) << roleShortName(role);
    }
}
