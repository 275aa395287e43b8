// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/OutputTarget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A temporary folder with a regular file, a folder, a pipe and links in it, removed at the end.
class TargetFolder : public testing::Test {
protected:
    // Runs before each test, so neither sees the other's files. A failed ASSERT leaves this method
    // at once, and the framework then skips the test body but still calls TearDown.
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so it needs a writable,
        // null-terminated buffer. The final name is then read back from the same string.
        std::string pattern = (fs::temp_directory_path() / "output-target-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // Each stream is a temporary, so its file is written and closed by the end of the
        // statement, before any link to it is made.
        std::ofstream(folder / "journal.sqlite") << "journal";
        std::ofstream(folder / "journal.sqlite-shm") << "shared memory";
        std::ofstream(folder / "other.csv") << "other";
        fs::create_directory(folder / "folder");
        ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
        fs::create_symlink("/dev/null", folder / "to-device");
        fs::create_symlink(folder / "other.csv", folder / "to-file");
        // Creating a symbolic link does not require its target to exist. This one stands for a
        // name where writing would create a new file.
        fs::create_symlink(folder / "nowhere", folder / "dangling");
        fs::create_symlink(folder / "journal.sqlite", folder / "to-journal");
        // A hard link is an equal second name of the same file, so comparing resolved paths cannot
        // reveal it. The file must already exist at this point.
        fs::create_hard_link(folder / "journal.sqlite", folder / "hard-link");
    }
    // remove_all deletes symbolic links themselves without following them, so /dev/null is left
    // alone.
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

TEST_F(TargetFolder, onlyANewNameOrARegularFileTakesAnOutput) {
    struct Case {
        fs::path target;
        std::string_view refusal;
    };
    // An empty refusal means the target is accepted. Links are judged by what they lead to:
    // to-file passes like other.csv, to-device is refused like /dev/null.
    const std::vector<Case> cases = {
        {folder / "other.csv", ""},
        {folder / "missing.csv", ""},
        {folder / "to-file", ""},
        {folder / "dangling", ""},
        {folder / "folder", "это папка"},
        {folder / "pipe", "это канал (FIFO), а не файл"},
        {"/dev/null", "это устройство, а не файл"},
        {folder / "to-device", "это устройство, а не файл"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(belbin::outputTargetRefusal(c.target), c.refusal) << c.target;
    }
}

TEST_F(TargetFolder, theDatabaseIsKnownUnderEveryNameAndWithItsCompanionFiles) {
    const fs::path journal = folder / "journal.sqlite";
    struct Case {
        fs::path target;
        bool isJournal;
    };
    // Companion files are recognised by name, whether present (-shm) or absent (-wal, -journal).
    // Sharing the beginning of the name is not enough: journal.sqlite.csv is an ordinary file
    // name.
    const std::vector<Case> cases = {
        {journal, true},
        {folder / "folder" / ".." / "journal.sqlite", true},
        {folder / "to-journal", true},
        {folder / "hard-link", true},
        {folder / "journal.sqlite-wal", true}, // not there yet: the database would take it for its log
        {folder / "journal.sqlite-shm", true},
        {folder / "journal.sqlite-journal", true},
        {folder / "other.csv", false},
        {folder / "journal.sqlite.csv", false},
        {folder / "missing.csv", false},
        {folder / "to-file", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(belbin::isDatabaseFile(c.target, journal), c.isJournal) << c.target;
    }
    // A relative name of the same file.
    const fs::path here = fs::current_path();
    // The working directory belongs to the whole process, so it is put back at the end. The checks
    // in between use EXPECT, which lets that last step run even when one of them fails.
    fs::current_path(folder / "folder");
    EXPECT_TRUE(belbin::isDatabaseFile("../journal.sqlite", journal));
    EXPECT_TRUE(belbin::isDatabaseFile(journal, "../journal.sqlite"));
    fs::current_path(folder);
    // The -wal file does not exist, so the match cannot come from comparing two existing files;
    // the differing "./" must not matter on either side.
    EXPECT_TRUE(belbin::isDatabaseFile("journal.sqlite-wal", "./journal.sqlite"));
    EXPECT_TRUE(belbin::isDatabaseFile("./journal.sqlite-wal", "journal.sqlite"));
    fs::current_path(here);
}

} // namespace
