#include "FileFailure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string_view>

namespace {

struct Failure {
    int errorNumber;
    std::string_view reason;
};

class FileFailures : public testing::TestWithParam<Failure> {};

TEST_P(FileFailures, theUsualCausesHaveARussianReason) {
    EXPECT_EQ(belbin::fileFailureReason(GetParam().errorNumber), GetParam().reason) << GetParam().errorNumber;
}

INSTANTIATE_TEST_SUITE_P(FileFailure, FileFailures,
                         testing::Values(Failure{ENOENT, "такой папки нет"}, Failure{ENOTDIR, "такой папки нет"},
                                         Failure{EACCES, "нет прав на запись"}, Failure{EPERM, "нет прав на запись"},
                                         Failure{EROFS, "нет прав на запись"},
                                         Failure{ENOSPC, "на диске не хватает места"}, Failure{EIO, ""},
                                         Failure{0, ""}));

} // namespace
