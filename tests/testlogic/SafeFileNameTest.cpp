// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/SafeFileName.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

struct Naming {
    std::string_view wanted;
    std::string_view offered;
};

class SafeFileName : public testing::TestWithParam<Naming> {};

TEST_P(SafeFileName, keepsTheNameInTheFolderAndAPlainFile) {
    EXPECT_EQ(belbin::safeFileName(GetParam().wanted), GetParam().offered);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SafeFileName,
    testing::Values(Naming{"К-17 Тест Белбина", "К-17 Тест Белбина"}, Naming{"Ёлкина_Щукина 2", "Ёлкина_Щукина 2"},
                    Naming{"", ""}, Naming{"v1.2", "v1.2"},
                    // Out of the folder the dialog opens, or into another.
                    Naming{"../../..", "_._"}, Naming{"../../etc/К-17", "_._etc_К-17"},
                    Naming{"/etc/passwd", "_etc_passwd"}, Naming{"C:\\Windows\\x", "C__Windows_x"}, Naming{"..", ""},
                    Naming{"...", ""}, Naming{"a..b", "a.b"},
                    // A hidden file, and the ends Windows does not keep.
                    Naming{".profile", "profile"}, Naming{"  . x", "x"}, Naming{"x. . ", "x"},
                    // Control characters, and characters that some systems refuse in a name.
                    Naming{"a\x1b[2Jb\tc\nd", "a__2Jb_c_d"}, Naming{"a:b*c?\"<>|", "a_b_c_____"},
                    Naming{"a\x7f"
                           "b",
                           "a_b"},
                    // Other scripts and signs become one '_' each, and so does a byte that begins no character.
                    Naming{"α€😀", "___"}, Naming{"a\xFF\xD0", "a__"}));

TEST(SafeFileNameLength, isCutAtAWholeCharacterToItsBytes) {
    std::string wanted;
    for (int i = 0; i < 150; ++i) {
        wanted += "Ж";
    }
    const std::string offered = belbin::safeFileName("x" + wanted);
    EXPECT_EQ(offered.size(), belbin::SafeFileNameBytes - 1);
    EXPECT_EQ(offered, "x" + wanted.substr(0, belbin::SafeFileNameBytes - 2));
}

} // namespace
