// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The fixed content of the team-role self-perception inventory, of its observer's version, and their vocabulary: topic
// headings, statements, role names, the scoring key and its inverse, the instruction and the role descriptions, and the
// counts and types every other part speaks in (a test's role scores, a topic's points and struck rows). Constant tables
// and nothing else; the test logic, the journal and both programs read them and never change them. All texts are UTF-8.
//
// Numbering follows the questionnaire: topics 1..7, statement positions 1..8 (letters A..H), roles 1..8.
// The lookups below take those numbers only: the program's own loops and pages give them, so any other number is the
// program's mistake and stops it (an assertion), never something a file or a person could cause.

#include <array>
#include <span>
#include <string_view>

namespace questionnaire {

inline constexpr int TopicCount = 7;
inline constexpr int StatementsPerTopic = 8;
inline constexpr int RoleCount = 8;

// Whose view a questionnaire asks for: the person's own, or a colleague's of the person assessed. Both versions
// have the same topics, positions and key; only their headings, statements and instruction differ.
enum class Perspective { Self, Observer };
inline constexpr std::array<Perspective, 2> Perspectives = {Perspective::Self, Perspective::Observer};

// The totals of roles 1..8 (index 0 is role 1).
using RoleScores = std::array<int, RoleCount>;
// The points given to statements 1..8 of one topic (index 0 is position 1); a topic page shows them in rows.
using TopicPoints = std::array<int, StatementsPerTopic>;
// Which statements 1..8 of one topic were struck out (index 0 is position 1).
using StruckRows = std::array<bool, StatementsPerTopic>;

// Tables indexed from 0 (topic t is TopicTitles[t - 1]); prefer the lookups, which take the questionnaire's numbers.
extern const std::array<std::string_view, TopicCount> TopicTitles;
extern const std::array<std::array<std::string_view, StatementsPerTopic>, TopicCount> Statements;
extern const std::array<std::string_view, RoleCount> RoleNames;
extern const std::array<std::string_view, RoleCount> RoleShortNames;
// Role-major: ScoringKey[r - 1][t - 1] is the position of the statement whose points count for role r in topic t.
extern const std::array<std::array<int, TopicCount>, RoleCount> ScoringKey;
extern const std::array<std::string_view, 15> InstructionLines;
extern const std::array<std::string_view, TopicCount> ObserverTopicTitles;
extern const std::array<std::array<std::string_view, StatementsPerTopic>, TopicCount> ObserverStatements;
extern const std::array<std::string_view, 15> ObserverInstructionLines;
extern const std::array<std::string_view, 54> RoleDescriptions;

std::string_view topicTitle(int topic, Perspective perspective = Perspective::Self);
std::string_view statement(int topic, int position, Perspective perspective = Perspective::Self);
std::string_view roleName(int role);
std::string_view roleShortName(int role);
int keyPosition(int role, int topic);
// The inverse of the key: the role whose points statement position of topic counts for.
int roleOfStatement(int topic, int position);
std::span<const std::string_view> instruction(Perspective perspective = Perspective::Self);
std::span<const std::string_view> roleDescriptions();
// The paragraph of one role in roleDescriptions: the lines after its heading, up to the empty line.
std::span<const std::string_view> roleDescription(int role);

} // namespace questionnaire
