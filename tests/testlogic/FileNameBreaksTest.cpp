// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/FileNameBreaks.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct Marking {
    std::string_view name;
    std::size_t longestRun;
    std::string_view marked;
};

class FileNameBreaks : public testing::TestWithParam<Marking> {};

TEST_P(FileNameBreaks, breaksAfterSeparatorsAndInsideLongRuns) {
    EXPECT_EQ(belbin::fileNameWithBreaks(GetParam().name, GetParam().longestRun), GetParam().marked);
}

INSTANTIATE_TEST_SUITE_P(
    FileName, FileNameBreaks,
    testing::Values(Marking{"", 4, ""}, Marking{"chart.bmp", 40, "chart.bmp"},
                    Marking{"/tmp/abcdefgh.bmp", 4, "/\u200Btmp/\u200Babcd\u200Befgh\u200B.bmp"},
                    Marking{"C:\\Графики\\x.bmp", 40, "C:\\\u200BГрафики\\\u200Bx.bmp"},
                    // Characters, not bytes: each Cyrillic letter is two bytes of UTF-8.
                    Marking{"Графики", 3, "Гра\u200Bфик\u200Bи"},
                    // A blank is already a place to break.
                    Marking{"abc defgh", 4, "abc defg\u200Bh"},
                    // A byte that begins no UTF-8 character counts as one, and a cut last character stays whole.
                    Marking{"\xFF\xFF\xFF", 2, "\xFF\xFF\u200B\xFF"}, Marking{"ab\xD0", 2, "ab\u200B\xD0"}));

} // namespace
