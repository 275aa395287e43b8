// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/Questionnaire.h"
#include "tests/support/Assertions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace questionnaire;

namespace {

// How many continuation bytes follow this lead byte of a UTF-8 sequence; -1 when it cannot lead one.
int trailingBytes(unsigned char lead) {
    // ASCII stands alone. Bytes 80 to BF match none of the tests below and end at -1, because they
    // may only continue a sequence.
    if (lead < 0x80) {
        return 0;
    }
    if ((lead & 0xE0) == 0xC0) {
        return 1;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 2;
    }
    if ((lead & 0xF8) == 0xF0) {
        return 3;
    }
    // Reached by a continuation byte in lead position (80 to BF) and by F8 to FF, which open no
    // UTF-8 sequence.
    return -1;
}

// Lengths are in characters as the subject sees them, so the UTF-8 text is decoded; nullopt marks broken UTF-8.
std::optional<std::u32string> decodeUtf8(std::string_view text) {
    std::u32string result;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int trailing = trailingBytes(lead);
        // The sequence needs its lead plus the trailing bytes. With D0 as the last byte, one byte
        // is left and one trails, so 1 <= 1 rejects it before the inner loop could read past the
        // end.
        if (trailing < 0 || text.size() - i <= static_cast<std::size_t>(trailing)) {
            return std::nullopt;
        }
        // Drops the length marker of the lead and keeps its payload; the zero bit that closes the
        // marker may stay, as it adds nothing. For D0 A2 the mask is 3F, so D0 gives 10 hex, and
        // the loop makes (10 << 6) | 22 = 422 hex, the letter "Т".
        char32_t codePoint = lead & (0x7F >> trailing);
        for (std::size_t k = 1; k <= static_cast<std::size_t>(trailing); ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        result.push_back(codePoint);
        // Steps over the whole sequence, so the next turn starts at a lead byte or finds broken
        // text.
        i += static_cast<std::size_t>(trailing) + 1;
    }
    return result;
}

// A Cyrillic letter is two bytes but one character, so the limits of the tests must be compared
// with this and not with size(). Broken text is reported as a failure and counted as 0, which lets
// the calling test go on to its other texts.
std::size_t lengthOf(std::string_view text) {
    const auto decoded = decodeUtf8(text);
    EXPECT_TRUE(decoded.has_value()) << "not UTF-8: " << text;
    return decoded ? decoded->size() : 0;
}

bool isSentenceEnd(char c) {
    return c == '.' || c == '!' || c == '?';
}

// A sentence ends at . ! or ? followed by a blank or the end of the text.
int sentenceCount(std::string_view text) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The look at the next character keeps inner marks out: "3.5" counts none, and "Well..."
        // counts one, for its last dot. The size comparison comes first, so text[i + 1] is not
        // read at the end.
        if (isSentenceEnd(text[i]) && (i + 1 == text.size() || text[i + 1] == ' ')) {
            ++count;
        }
    }
    return count;
}

// The role whose points the statement at this position collects in this topic.
std::optional<std::size_t> lineIndexContaining(std::span<const std::string_view> lines, std::string_view part) {
    // The search goes line by line and the first hit wins; a phrase broken across two lines is not
    // found.
    const auto found = std::find_if(lines.begin(), lines.end(), [part](std::string_view line) {
        return line.find(part) != std::string_view::npos;
    });
    if (found == lines.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - lines.begin());
}

} // namespace

TEST(ResourceKey, EveryTopicGivesEachPositionToExactlyOneRole) {
    for (int topic = 1; topic <= TopicCount; ++topic) {
        std::vector<int> positions;
        for (int role = 1; role <= RoleCount; ++role) {
            // Collects where each role's statement stands in this topic, in role order.
            positions.push_back(keyPosition(role, topic));
        }
        // Once sorted, the positions must be exactly 1 to 8. If two roles shared position 3,
        // another position would be missing and the lists would differ.
        std::ranges::sort(positions);
        EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8})) << "topic " << topic;
    }
}

TEST(ResourceKey, KnownPositionsReachTheirRoles) {
    // A permutation check alone would accept a key with its roles swapped, so these fixed values
    // tie the key to particular roles.
    EXPECT_EQ(keyPosition(7, 1), 2);
    EXPECT_EQ(keyPosition(7, 6), 2);

    // Indexed by topic - 1: the first entry says that the first statement of topic 1 belongs to
    // role 5.
    const std::array<int, TopicCount> roleOfStatementA = {5, 1, 2, 7, 6, 4, 3};
    for (int topic = 1; topic <= TopicCount; ++topic) {
        EXPECT_EQ(roleOfStatement(topic, 1), roleOfStatementA[static_cast<std::size_t>(topic - 1)])
            << "topic " << topic;
    }
}

TEST(ResourceKey, RoleOfStatementIsTheInverseOfTheKey) {
    for (int role = 1; role <= RoleCount; ++role) {
        for (int topic = 1; topic <= TopicCount; ++topic) {
            // Goes from role to position and back. Since the positions of a topic are a
            // permutation of 1 to 8, returning to the same role for all eight proves the inverse
            // at every position.
            EXPECT_EQ(roleOfStatement(topic, keyPosition(role, topic)), role) << "role " << role << " topic " << topic;
        }
    }
}

// Both versions of the questionnaire keep the same rules: the self-perception one and the observer's one.
namespace {

// Holds no state; it only carries the perspective that the tests read with GetParam().
class EachQuestionnaire : public ::testing::TestWithParam<Perspective> {};

// GoogleTest appends this to the test name, so the results must differ between parameters and hold
// only letters, digits or underscores.
std::string perspectiveName(const ::testing::TestParamInfo<Perspective>& info) {
    return info.param == Perspective::Self ? "Self" : "Observer";
}

} // namespace

INSTANTIATE_TEST_SUITE_P(ResourceQuestionnaires, EachQuestionnaire, ::testing::ValuesIn(Perspectives), perspectiveName);

TEST_P(EachQuestionnaire, StatementsAreOneOrTwoSentencesOfAllowedLength) {
    for (int topic = 1; topic <= TopicCount; ++topic) {
        for (int position = 1; position <= StatementsPerTopic; ++position) {
            // The perspective comes from the test parameter, so the same limits are applied to
            // each version in its own run.
            const std::string_view text = statement(topic, position, GetParam());
            SCOPED_TRACE("topic " + std::to_string(topic) + " position " + std::to_string(position));
            EXPECT_GE(lengthOf(text), 47u);
            EXPECT_LE(lengthOf(text), 142u);
            // Stops the test here on an empty text, because back() on an empty view is undefined.
            ASSERT_FALSE(text.empty());
            // Together with the upper limit below, this rules out a text that trails off after its
            // last full stop.
            EXPECT_TRUE(isSentenceEnd(text.back())) << text;
            EXPECT_GE(sentenceCount(text), 1);
            EXPECT_LE(sentenceCount(text), 2) << text;
        }
    }
}

TEST_P(EachQuestionnaire, HeadingsAreNumberedByTheirTopic) {
    for (int topic = 1; topic <= TopicCount; ++topic) {
        // The dot and the blank belong to the prefix: topic 1 must open with "Тема 1. ", so a
        // heading numbered 10 would not pass for it.
        EXPECT_TRUE(topicTitle(topic, GetParam()).starts_with("Тема " + std::to_string(topic) + ". "))
            << topicTitle(topic, GetParam());
    }
}

// No statement of either version repeats another of either, so that an observer never meets a sentence of the
// person's own questionnaire word for word.
TEST(ResourceStatements, AllDiffer) {
    // Both versions go into one list, so a repeat is found within a version as well as between the
    // two.
    std::vector<std::string_view> all;
    for (const Perspective perspective : Perspectives) {
        for (int topic = 1; topic <= TopicCount; ++topic) {
            for (int position = 1; position <= StatementsPerTopic; ++position) {
                all.push_back(statement(topic, position, perspective));
            }
        }
    }
    // Sorting puts equal texts side by side, which is what lets adjacent_find, comparing
    // neighbours only, find any pair. It returns the end when there is none.
    std::ranges::sort(all);
    EXPECT_EQ(std::ranges::adjacent_find(all), all.end());
}

TEST(ResourceStatements, FirstTopicOpensWithTheFixedExamples) {
    // No perspective is passed, so these lines also fix which version the default argument
    // selects.
    EXPECT_EQ(statement(1, 1), "Я полагаю, я могу быстро увидеть новые возможности и воспользоваться ими.");
    EXPECT_EQ(statement(1, 2), "Я могу работать хорошо с самыми разными людьми.");
}

TEST_P(EachQuestionnaire, InstructionHasItsShapeAndTellsTheStepsInOrder) {
    const auto lines = instruction(GetParam());
    // An assertion and not an expectation, since lines.back() below needs at least one line.
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(std::ranges::count(lines, std::string_view(" ")), 2);
    for (const auto line : lines) {
        EXPECT_LE(lengthOf(line), 80u) << line;
    }
    // The closing sentence has always begun with a Latin E; it is kept byte for byte.
    EXPECT_EQ(lines.back(), std::string(17, ' ') + "E" + "сли у Вас нет вопросов, можете начинать отвечать.");

    // Each step must be said before the next one, so the subject reads them in the order of the work.
    const std::vector<std::string_view> stepsInOrder = {
        "будут предложены 7 тем, каждая из которых содержит 8 утверждений.",
        "убрать",
        "10 баллов",
        "[Enter-Продолжение]",
    };
    // Empty until the first step is found, as that step has nothing to be compared with.
    std::optional<std::size_t> previous;
    for (const auto step : stepsInOrder) {
        const auto index = lineIndexContaining(lines, step);
        // Must stop the test when the step is missing, because the index is dereferenced below.
        ASSERT_TRUE(index.has_value()) << step;
        if (previous) {
            // The comparison is strict: two steps on the same line fail, even if they are in the
            // right order there.
            EXPECT_GT(*index, *previous) << step;
        }
        previous = index;
    }
}

// An observer must know whom the answers are about and that the colleague never learns who gave them.
TEST(ResourceInstruction, TellsTheObserverTheAnswersAreAboutAColleagueAndKeptInTheJournalOnly) {
    const auto lines = instruction(Perspective::Observer);
    for (const std::string_view said :
         {"описываете не себя, а коллегу", "только в журнал результатов", "коллега не увидит, кто что сказал"}) {
        // Each phrase has to stand whole within one line, so rewrapping the instruction can break
        // this test without a change of wording.
        EXPECT_TRUE(lineIndexContaining(lines, said).has_value()) << said;
    }
}

TEST(ResourceDescriptions, GiveEveryRoleAHeadedParagraph) {
    const auto lines = roleDescriptions();
    // The slices below cut three lines off the end, and the count makes sure they are there.
    ASSERT_EQ(lines.size(), 54u);
    for (const auto line : lines) {
        EXPECT_LE(lengthOf(line), 134u) << line;
    }
    // The closing lines hold one blank each and are not empty, so the search for an empty line
    // would run through them. Without them 51 lines remain: 8 headings, 7 separators and 36 lines
    // of description.
    const auto body = lines.first(lines.size() - 3);
    for (const auto line : lines.last(3)) {
        EXPECT_EQ(line, " ");
    }

    // Index of the next heading in body; each turn moves it past one paragraph.
    std::size_t next = 0;
    for (int role = 1; role <= RoleCount; ++role) {
        SCOPED_TRACE("role " + std::to_string(role));
        // Guards body[next] when the paragraphs run out before the roles do.
        ASSERT_LT(next, body.size());
        EXPECT_EQ(body[next], roleName(role));
        const auto paragraphBegin = body.begin() + static_cast<std::ptrdiff_t>(next) + 1;
        // An empty line closes a paragraph; the last one has none after it, so the search then
        // stops at the end of body.
        const auto paragraphEnd = std::find(paragraphBegin, body.end(), std::string_view());
        const auto paragraphLines = paragraphEnd - paragraphBegin;
        EXPECT_GE(paragraphLines, 3);
        EXPECT_LE(paragraphLines, 7);
        // More than one byte is asked for, so a line with a single blank cannot pass as text
        // inside a paragraph.
        EXPECT_TRUE(std::all_of(paragraphBegin, paragraphEnd, [](std::string_view line) { return line.size() > 1; }));
        const bool lastRole = role == RoleCount;
        // Reaching the end early would mean a missing separator or role, and not reaching it at
        // the last role would mean surplus lines.
        EXPECT_EQ(paragraphEnd == body.end(), lastRole);
        // Skips the separator: a heading at 0 with three lines at 1 to 3 has its separator at 4,
        // so the next heading is at 5.
        next = static_cast<std::size_t>(paragraphEnd - body.begin()) + 1;
        const auto own = roleDescription(role);
        // The description of a single role must be the same lines without the heading. The form
        // with both ends compares the lengths too.
        EXPECT_TRUE(std::equal(own.begin(), own.end(), paragraphBegin, paragraphEnd));
    }
}

TEST(ResourceLookups, AcceptTheirRangesAndStopTheProgramOutsideThem) {
    // A lookup takes one number and has its other arguments fixed at valid values, so a failure
    // points at the argument under test. The valid range is 1 to last.
    struct Case {
        const char* name;
        std::function<void(int)> lookup;
        int last;
    };
    const std::vector<Case> cases = {
        {"topicTitle", [](int n) { topicTitle(n); }, TopicCount},
        {"observer's topicTitle", [](int n) { topicTitle(n, Perspective::Observer); }, TopicCount},
        {"statement by topic", [](int n) { statement(n, 1); }, TopicCount},
        {"statement by position", [](int n) { statement(1, n); }, StatementsPerTopic},
        {"observer's statement by topic", [](int n) { statement(n, 1, Perspective::Observer); }, TopicCount},
        {"observer's statement by position", [](int n) { statement(1, n, Perspective::Observer); }, StatementsPerTopic},
        {"roleName", [](int n) { roleName(n); }, RoleCount},
        {"roleDescription", [](int n) { roleDescription(n); }, RoleCount},
        {"roleShortName", [](int n) { roleShortName(n); }, RoleCount},
        {"keyPosition by role", [](int n) { keyPosition(n, 1); }, RoleCount},
        {"keyPosition by topic", [](int n) { keyPosition(1, n); }, TopicCount},
        {"roleOfStatement by topic", [](int n) { roleOfStatement(n, 1); }, TopicCount},
        {"roleOfStatement by position", [](int n) { roleOfStatement(1, n); }, StatementsPerTopic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NO_THROW(c.lookup(1));
        EXPECT_NO_THROW(c.lookup(c.last));
        // The calls outside the range are made only when assertions are compiled in, since it is
        // an assertion that is expected to stop them.
        if (AssertionsOn) {
            // The death test runs the call in a child process, so the abort does not end the test
            // run. The values just outside are 0 and last + 1, which is 8 for a topic and 9 for a
            // role.
            EXPECT_DEATH(c.lookup(0), "");
            EXPECT_DEATH(c.lookup(c.last + 1), "");
            EXPECT_DEATH(c.lookup(-1), "");
        }
    }
}
