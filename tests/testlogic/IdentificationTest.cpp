// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/Identification.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using belbin::MissingField;

// Table-driven checks of how typed identification text is cleaned and which required field is
// reported as missing. The first table pins fieldLine alone; the other two take fieldLine as the
// expected value for what readIdentification stores, so a cleaning error shows in the first suite
// rather than in those. The two readIdentification suites differ in perspective: the two-argument
// call needs both a code and a surname, while the observer call needs its first text only. The
// name in each case becomes part of the test's name, so it must be unique in its table and hold
// only letters, digits or underscores.
struct FieldCase {
    const char* name;
    std::string typed;
    std::string line;
};

class FieldLine : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldLine, isOneLineWithoutBlanksAtItsEnds) {
    EXPECT_EQ(belbin::fieldLine(GetParam().typed), GetParam().line);
}

// Inner runs of blanks are kept, so the two blanks in "Щукина  Э.Ю." survive, while "\r\n" counts
// as one break and gives a single blank. The UTF-8 bytes of U+2028, U+2029 and U+0085 are handled
// like breaks and vanish at an end. A no-break space (C2 A0) is not trimmed, and it also protects
// the plain blank before it. The literal with \x01 is split in two because a hex escape takes
// every hex digit that follows and would swallow the 17.
INSTANTIATE_TEST_SUITE_P(Texts, FieldLine,
                         ::testing::Values(FieldCase{"empty", "", ""}, FieldCase{"blanksOnly", "    ", ""},
                                           FieldCase{"tabsAndBreaksOnly", "\t\r\n\n", ""},
                                           FieldCase{"asTyped", "Ж-17", "Ж-17"},
                                           FieldCase{"blanksAround", "  Ж-17 ", "Ж-17"},
                                           FieldCase{"innerBlanksStay", "Щукина  Э.Ю.", "Щукина  Э.Ю."},
                                           FieldCase{"tabBecomesBlank", "Щукина\tЭ.Ю.", "Щукина Э.Ю."},
                                           FieldCase{"lineFeedBecomesBlank", "Щукина\nЭ.Ю.", "Щукина Э.Ю."},
                                           FieldCase{"crLfIsOneBlank", "Щукина\r\nЭ.Ю.", "Щукина Э.Ю."},
                                           FieldCase{"carriageReturnBecomesBlank", "Щукина\rЭ.Ю.", "Щукина Э.Ю."},
                                           FieldCase{"otherControlCharacter",
                                                     "Ж\x01"
                                                     "17",
                                                     "Ж 17"},
                                           FieldCase{"unicodeLineSeparator", "Щукина\xE2\x80\xA8Э.Ю.", "Щукина Э.Ю."},
                                           FieldCase{"unicodeParagraphSeparator", "Ж-17\xE2\x80\xA9", "Ж-17"},
                                           FieldCase{"nextLine", "\xC2\x85Ж-17", "Ж-17"},
                                           FieldCase{"breakAtTheEndOfAPaste", "Щукина Э.Ю.\r\n", "Щукина Э.Ю."},
                                           FieldCase{"otherNonAsciiStays", "Åsa \xC2\xA0", "Åsa \xC2\xA0"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FieldsCase {
    const char* name;
    std::string code;
    std::string surname;
    // Two empty fields have a value of their own, CodeAndSurname, instead of being reported as the
    // first one alone.
    MissingField missing;
};

class ReadIdentification : public ::testing::TestWithParam<FieldsCase> {};

TEST_P(ReadIdentification, namesTheFirstEmptyField) {
    const belbin::Identification read = belbin::readIdentification(GetParam().code, GetParam().surname);
    EXPECT_EQ(read.missing, GetParam().missing);
    // The fields must hold the cleaned texts even when one is missing: for " " and "\t" both come
    // back empty.
    EXPECT_EQ(read.code, belbin::fieldLine(GetParam().code));
    EXPECT_EQ(read.surname, belbin::fieldLine(GetParam().surname));
    // Comparing the two booleans covers both directions: None must have no message, and each other
    // value in the table must have one.
    EXPECT_EQ(belbin::missingFieldStatus(read.missing).empty(), read.missing == MissingField::None);
}

// Emptiness is judged after cleaning, so a code of three blanks is as missing as "", and a surname
// of "\r\n" counts as not given.
INSTANTIATE_TEST_SUITE_P(Fields, ReadIdentification,
                         ::testing::Values(FieldsCase{"both", "17", "Петров", MissingField::None},
                                           FieldsCase{"bothEmpty", "", "", MissingField::CodeAndSurname},
                                           FieldsCase{"bothBlank", " ", "\t", MissingField::CodeAndSurname},
                                           FieldsCase{"codeEmpty", "", "Петров", MissingField::Code},
                                           FieldsCase{"codeBlank", "   ", "Петров", MissingField::Code},
                                           FieldsCase{"surnameEmpty", "17", "", MissingField::Surname},
                                           FieldsCase{"surnameBreakOnly", "17", "\r\n", MissingField::Surname}),
                         [](const auto& info) { return std::string(info.param.name); });

// An observer's fields: the code of the person assessed first (required), the observer's own code second
// (empty: anonymous), read with the same line rules.
struct ObserverFieldsCase {
    const char* name;
    std::string assessed;
    std::string observer;
    // Either None or AssessedCode in this table: an empty observer code is no omission, so even
    // two empty texts give AssessedCode alone.
    MissingField missing;
};

class ReadObserverIdentification : public ::testing::TestWithParam<ObserverFieldsCase> {};

TEST_P(ReadObserverIdentification, requiresTheAssessedCodeOnly) {
    // The first text is now the assessed person's code and the second the observer's own. Both are
    // plain strings, so the compiler would not notice a swap; the cases with two different codes
    // do.
    const belbin::Identification read =
        belbin::readIdentification(GetParam().assessed, GetParam().observer, questionnaire::Perspective::Observer);
    EXPECT_EQ(read.missing, GetParam().missing);
    EXPECT_EQ(read.assessedCode, belbin::fieldLine(GetParam().assessed));
    EXPECT_EQ(read.code, belbin::fieldLine(GetParam().observer));
    // The second text must land in code here, not in surname as it does in the two-argument call.
    EXPECT_EQ(read.surname, "");
    EXPECT_EQ(belbin::missingFieldStatus(read.missing).empty(), read.missing == MissingField::None);
}

// In anonymousOfBlanks " К-17\r\n" is cleaned to "К-17" and " \t" to "", which still passes as
// None because the observer may stay anonymous.
INSTANTIATE_TEST_SUITE_P(Fields, ReadObserverIdentification,
                         ::testing::Values(ObserverFieldsCase{"both", "К-17", "Н-3", MissingField::None},
                                           ObserverFieldsCase{"anonymous", "К-17", "", MissingField::None},
                                           ObserverFieldsCase{"anonymousOfBlanks", " К-17\r\n", " \t",
                                                              MissingField::None},
                                           ObserverFieldsCase{"assessedEmpty", "", "Н-3", MissingField::AssessedCode},
                                           ObserverFieldsCase{"assessedBlank", "  ", "Н-3", MissingField::AssessedCode},
                                           ObserverFieldsCase{"bothEmpty", "", "", MissingField::AssessedCode}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
