// SPDX-License-Identifier: GPL-3.0-or-later
// What another program changes in a journal while a conductor reads it, on both engines: the reader tells
// the tests new, changed and gone since its marks and opens only those, and the watcher says that something
// changed at all.

#include "journal/JournalMaintenance.h"
#include "journal/JournalReader.h"
#include "journal/JournalWatcher.h"
#include "journal/TeamNames.h"
#include "tests/support/JournalFiles.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace journal;
using namespace journal::testing;

namespace {

class JournalChangesOn : public EngineTest {
protected:
    // The id of the test with this code.
    static QString idOf(JournalReader& reader, const QString& code) {
        const std::vector<StoredTest> tests = reader.tests();
        const auto found =
            std::find_if(tests.begin(), tests.end(), [&](const StoredTest& test) { return test.code == code; });
        return found == tests.end() ? QString() : found->id;
    }
};

TEST_P(JournalChangesOn, TheReaderOpensOnlyTheTestsNewOrChangedAndNamesThoseGone) {
    const QString path = place->make();
    for (const char* code : {"К-1", "К-2", "К-3"}) {
        ASSERT_EQ(writeTests(path, {{.code = code, .surname = "Фамилия"}}), QString());
    }
    const std::unique_ptr<JournalReader> reader = JournalReader::open(path, journal::SecretPassphrase(Passphrase));
    TestMarks marks = reader->marks();
    const QString teamed = idOf(*reader, QStringLiteral("К-1"));
    const QString unnamed = idOf(*reader, QStringLiteral("К-2"));
    const QString deleted = idOf(*reader, QStringLiteral("К-3"));
    ASSERT_EQ(writeTests(path, {{.code = "К-4", .surname = "Новая", .topics = 3, .finish = false}}), QString());
    TeamNames::assign(*reader, {teamed}, QStringLiteral("Склад"));
    removeSurnames(path, {unnamed});
    deleteTests(path, {deleted});

    const TestChanges changes = reader->changesSince(marks);
    QStringList codes;
    for (const StoredTest& test : changes.tests) {
        codes << test.code;
        EXPECT_EQ(test.surname.isEmpty(), test.id == unnamed) << test.code.toStdString();
    }
    codes.sort();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("К-1"), QStringLiteral("К-2"), QStringLiteral("К-4")}));
    EXPECT_EQ(changes.teams, (QHash<QString, QString>{{teamed, QStringLiteral("Склад")}}));
    EXPECT_EQ(changes.removed, QStringList{deleted});
    // The marks are now the journal's: nothing more has changed.
    EXPECT_TRUE(reader->changesSince(marks).empty());
}

TEST_P(JournalChangesOn, TheWatcherSaysThatAnotherProgramWroteTheJournal) {
    const QString path = place->make();
    JournalWatcher watcher(path);
    QSignalSpy changed(&watcher, &JournalWatcher::changed);
    ASSERT_EQ(writeTests(path, {{.code = "К-1", .surname = "Фамилия"}}), QString());
    EXPECT_TRUE(changed.wait(15000));
}

INSTANTIATE_FOR_BOTH_ENGINES(JournalChangesOn);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
