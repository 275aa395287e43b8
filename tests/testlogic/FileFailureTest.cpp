// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/FileFailure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string_view>

namespace {

// Checks the Russian words shown for a failed file operation, looked up by errno value. Each row
// gives one error number with the reason and the remedy expected for it, and the single test
// compares both, so a wrong reason does not hide a wrong remedy.
struct Failure {
    int errorNumber;
    std::string_view reason;
    std::string_view remedy;
};

class FileFailures : public testing::TestWithParam<Failure> {};

TEST_P(FileFailures, theUsualCausesHaveARussianReason) {
    EXPECT_EQ(belbin::fileFailureReason(GetParam().errorNumber), GetParam().reason) << GetParam().errorNumber;
    EXPECT_EQ(belbin::fileFailureRemedy(GetParam().errorNumber), GetParam().remedy) << GetParam().errorNumber;
}

// Several numbers share one pair of texts: ENOSPC and EDQUOT both speak of a full disk. EIO and 0
// stand for numbers without words of their own, where both texts are empty.
INSTANTIATE_TEST_SUITE_P(
    FileFailure, FileFailures,
    testing::Values(Failure{ENOENT, "такой папки нет", "создайте папку или выберите другую"},
                    Failure{ENOTDIR, "такой папки нет", "создайте папку или выберите другую"},
                    Failure{EACCES, "нет прав на запись", "выберите папку, в которую можно записывать"},
                    Failure{EPERM, "нет прав на запись", "выберите папку, в которую можно записывать"},
                    Failure{EROFS, "нет прав на запись", "выберите папку, в которую можно записывать"},
                    Failure{ENOSPC, "на диске не хватает места", "освободите место или выберите другой диск"},
                    Failure{EDQUOT, "на диске не хватает места", "освободите место или выберите другой диск"},
                    Failure{EFBIG, "файл больше, чем здесь разрешено записывать", "выберите другую папку"},
                    Failure{EIO, "", ""}, Failure{0, "", ""}));

} // namespace
