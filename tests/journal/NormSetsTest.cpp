// SPDX-License-Identifier: GPL-3.0-or-later
// Norm sets on a real journal, in a file and on the server: kept under names used once, listed in the clear with
// their team and ranks sealed, one default of each kind at a time, deleted, refused when damaged, and absent from a
// journal older than them that is only read.

#include "journal/NormSets.h"
#include "journal/JournalBackup.h"
#include "journal/JournalReader.h"
#include "tests/support/JournalFiles.h"

#include <gtest/gtest.h>

using namespace journal;
using namespace journal::testing;

namespace {

// The tests tell two kinds of norm set apart by these values.
constexpr questionnaire::Perspective Self = questionnaire::Perspective::Self;
constexpr questionnaire::Perspective Observer = questionnaire::Perspective::Observer;

// The origin is given four values and no kind, so the kind keeps its own default, which
// EachKindHasADefaultOfItsOwn expects to read back as Self. Called twice with the same name and
// team, it gives equal origins, so a test can build the expected value again instead of keeping
// the first.
NormSetEntry entryNamed(const char* name, const char* team = "") {
    NormSetEntry entry;
    entry.name = QString::fromUtf8(name);
    entry.origin = {QDate(2026, 3, 1), QDate(2026, 5, 31), QString::fromUtf8(team), QStringLiteral("Кабинет-2")};
    entry.groupSize = 42;
    entry.upperCut = 80;
    entry.lowerCut = 20;
    return entry;
}

// The tests reach the journal through a new reader for nearly every call, so what they check has
// gone through the stored journal and not through the memory of one reader.
class NormJournal : public EngineTest {
protected:
    // A skip or a fatal failure in the base SetUp only returns from that function, so it has to be
    // looked for here before the place is used.
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        path = place->make();
    }

    // A reader made inside a call's arguments lives until that statement ends, so the next call
    // opens the journal again and sees what was written before it.
    std::unique_ptr<JournalReader> reader() const {
        return JournalReader::open(path, journal::SecretPassphrase(Passphrase));
    }

    // The names come in the order of the list and are not sorted here. The tests that expect two
    // defaults rely on that order: "Наблюдатели-1" comes before "Сами-1", though it was created
    // later.
    QStringList defaults() const {
        QStringList names;
        for (const NormSetEntry& entry : NormSets::list(*reader())) {
            if (entry.isDefault) {
                names << entry.name;
            }
        }
        return names;
    }

    QString path;
};

TEST_P(NormJournal, SetsAreKeptOnceByNameAndTheFirstIsTheDefault) {
    // An empty journal gives an empty list and no default, and neither is an error.
    EXPECT_TRUE(NormSets::list(*reader()).empty());
    EXPECT_FALSE(NormSets::readDefault(*reader(), Self).has_value());
    EXPECT_EQ(NormSets::create(*reader(), entryNamed("Весна", "Отдел продаж"), "ranks-of-spring"),
              NormSets::Creation::Created);
    EXPECT_EQ(NormSets::create(*reader(), entryNamed("Осень"), "ranks-of-autumn"), NormSets::Creation::Created);
    // The refused set has no team and other ranks, so the checks below on the team and ranks of
    // "Весна" would fail if it had replaced the first one.
    EXPECT_EQ(NormSets::create(*reader(), entryNamed("Весна"), "other"), NormSets::Creation::NameTaken);

    // The entries are used after the reader that listed them is gone.
    const std::vector<NormSetEntry> listed = NormSets::list(*reader());
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].name, QStringLiteral("Весна"));
    // The origin is compared as a whole, so the dates and the sealed team have to come back along
    // with the rest.
    EXPECT_EQ(listed[0].origin, entryNamed("Весна", "Отдел продаж").origin);
    EXPECT_EQ(listed[0].groupSize, 42);
    EXPECT_EQ(listed[0].upperCut, 80);
    EXPECT_EQ(listed[0].lowerCut, 20);
    EXPECT_TRUE(listed[0].isDefault);
    EXPECT_TRUE(listed[0].createdAt.isValid());
    EXPECT_FALSE(listed[1].isDefault);
    EXPECT_EQ(listed[1].origin.team, QString());

    const std::optional<StoredNormSet> spring = NormSets::readDefault(*reader(), Self);
    ASSERT_TRUE(spring.has_value());
    EXPECT_EQ(spring->entry.name, QStringLiteral("Весна"));
    EXPECT_EQ(spring->entry.origin.team, QStringLiteral("Отдел продаж"));
    EXPECT_EQ(spring->ranks, QByteArray("ranks-of-spring"));
    EXPECT_EQ(NormSets::read(*reader(), QStringLiteral("Осень"))->ranks, QByteArray("ranks-of-autumn"));
    // A name that was never stored gives an empty optional and no exception, unlike a damaged set,
    // which throws.
    EXPECT_FALSE(NormSets::read(*reader(), QStringLiteral("Зима")).has_value());
}

// The default starts as "А", the first created, moves to "В", and is gone once "В" is deleted.
TEST_P(NormJournal, OneSetAtATimeIsTheDefaultAndDeletingItLeavesNone) {
    for (const char* name : {"А", "Б", "В"}) {
        ASSERT_EQ(NormSets::create(*reader(), entryNamed(name), name), NormSets::Creation::Created);
    }
    EXPECT_EQ(defaults(), QStringList{QStringLiteral("А")});
    EXPECT_TRUE(NormSets::makeDefault(*reader(), QStringLiteral("В")));
    EXPECT_EQ(defaults(), QStringList{QStringLiteral("В")});
    // An unknown name is refused without touching the present default: clearing the old one before
    // looking for the new one would leave the list here empty.
    EXPECT_FALSE(NormSets::makeDefault(*reader(), QStringLiteral("Г")));
    EXPECT_EQ(defaults(), QStringList{QStringLiteral("В")});

    EXPECT_FALSE(NormSets::remove(*reader(), QStringLiteral("Г")));
    EXPECT_TRUE(NormSets::remove(*reader(), QStringLiteral("В")));
    // No other set takes the place of a deleted default: "А" and "Б" are still stored, yet neither
    // is marked.
    EXPECT_EQ(defaults(), QStringList());
    EXPECT_FALSE(NormSets::readDefault(*reader(), Self).has_value());
    EXPECT_EQ(NormSets::list(*reader()).size(), 2u);
}

NormSetEntry observersEntryNamed(const char* name) {
    NormSetEntry entry = entryNamed(name);
    entry.origin.kind = Observer;
    return entry;
}

// Observers' assessments have norms of their own: the first set of each kind is that kind's default, and making
// one set the default leaves the other kind's default as it was.
TEST_P(NormJournal, EachKindHasADefaultOfItsOwn) {
    // The kinds are created in turn, so that being first of a kind differs from being first in the
    // journal: "Наблюдатели-1" is the second set stored and still becomes a default, while
    // "Сами-2", the last, does not.
    ASSERT_EQ(NormSets::create(*reader(), entryNamed("Сами-1"), "self-1"), NormSets::Creation::Created);
    ASSERT_EQ(NormSets::create(*reader(), observersEntryNamed("Наблюдатели-1"), "observer-1"),
              NormSets::Creation::Created);
    ASSERT_EQ(NormSets::create(*reader(), observersEntryNamed("Наблюдатели-2"), "observer-2"),
              NormSets::Creation::Created);
    ASSERT_EQ(NormSets::create(*reader(), entryNamed("Сами-2"), "self-2"), NormSets::Creation::Created);
    EXPECT_EQ(defaults(), (QStringList{QStringLiteral("Наблюдатели-1"), QStringLiteral("Сами-1")}));
    EXPECT_EQ(NormSets::read(*reader(), QStringLiteral("Наблюдатели-2"))->entry.origin.kind, Observer);
    EXPECT_EQ(NormSets::read(*reader(), QStringLiteral("Сами-2"))->entry.origin.kind, Self);

    EXPECT_TRUE(NormSets::makeDefault(*reader(), QStringLiteral("Наблюдатели-2")));
    EXPECT_EQ(defaults(), (QStringList{QStringLiteral("Наблюдатели-2"), QStringLiteral("Сами-1")}));
    EXPECT_TRUE(NormSets::makeDefault(*reader(), QStringLiteral("Сами-2")));
    EXPECT_EQ(defaults(), (QStringList{QStringLiteral("Наблюдатели-2"), QStringLiteral("Сами-2")}));
    // The ranks show which set was really opened for each kind, not only which name is marked in
    // the list.
    EXPECT_EQ(NormSets::readDefault(*reader(), Self)->ranks, QByteArray("self-2"));
    EXPECT_EQ(NormSets::readDefault(*reader(), Observer)->ranks, QByteArray("observer-2"));

    // Deleting the observers' default leaves that kind with none, though "Наблюдатели-1" is still
    // stored, and the other kind keeps "self-2".
    EXPECT_TRUE(NormSets::remove(*reader(), QStringLiteral("Наблюдатели-2")));
    EXPECT_FALSE(NormSets::readDefault(*reader(), Observer).has_value());
    EXPECT_EQ(NormSets::readDefault(*reader(), Self)->ranks, QByteArray("self-2"));
}

TEST_P(NormJournal, TeamAndRanksAreSealedAndADamagedSetIsRefused) {
    const QByteArray ranks = "Ранги-которых-не-видно";
    ASSERT_EQ(NormSets::create(*reader(), entryNamed("Весна", "Приметная-Команда"), ranks),
              NormSets::Creation::Created);
    // The stored bytes are searched for the plain values, which is why both are texts unlikely to
    // occur there by chance.
    const QByteArray bytes = place->stored();
    EXPECT_FALSE(bytes.contains(ranks));
    EXPECT_FALSE(bytes.contains(QByteArray("Приметная-Команда")));

    // The statement has no WHERE because the journal holds one set. The sixty bytes put in place
    // of the sealed ranks cannot be opened, and the reading has to throw: an empty optional would
    // look like a journal without a default.
    RawFile(path).exec(QStringLiteral("UPDATE norm_sets SET ranks = ?"), {QByteArray(60, 'x')});
    EXPECT_THROW(NormSets::readDefault(*reader(), Self), JournalError);
    // The list opens no ranks: the damaged set is still listed, to be deleted.
    EXPECT_EQ(NormSets::list(*reader()).size(), 1u);
}

TEST_P(NormJournal, ABackupKeepsTheSetsAndTheirDefault) {
    ASSERT_EQ(NormSets::create(*reader(), entryNamed("Весна", "Склад"), "ranks-of-spring"),
              NormSets::Creation::Created);
    // The copy is a file under either engine, so a journal on the server is carried over into a
    // file too.
    const QString copy = place->file(QStringLiteral("copy.sqlite"));
    copyJournal(path, copy);
    const std::unique_ptr<JournalReader> copied = JournalReader::open(copy, journal::SecretPassphrase(Passphrase));
    // The team and ranks are opened from the copy with the same passphrase, so the copy must hold
    // all that is needed to unseal them.
    const std::optional<StoredNormSet> kept = NormSets::readDefault(*copied, Self);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->entry.name, QStringLiteral("Весна"));
    EXPECT_EQ(kept->entry.origin.team, QStringLiteral("Склад"));
    EXPECT_EQ(kept->ranks, QByteArray("ranks-of-spring"));
}

// A journal from before the norm sets, only read, is not upgraded and has none.
TEST_P(NormJournal, AnOlderJournalReadAsItIsHasNoSets) {
    // The fixture's own place already holds a journal made in SetUp, so the older one gets a place
    // of its own, whose problem has to be checked here.
    const JournalPlace older(GetParam());
    ASSERT_EQ(older.problem(), QString());
    makeOlderJournal(older.location(), 2);
    const std::unique_ptr<JournalReader> reader =
        JournalReader::open(older.location(), journal::SecretPassphrase(Passphrase), ReadAccess::ReadOnly);
    // The version is still 2 after opening, so the empty answers below come from a journal that
    // was not upgraded.
    EXPECT_EQ(reader->schemaVersion(), 2);
    EXPECT_TRUE(NormSets::list(*reader).empty());
    EXPECT_FALSE(NormSets::readDefault(*reader, Self).has_value());
    EXPECT_FALSE(NormSets::readDefault(*reader, Observer).has_value());
    // Reading can answer that there are no sets, but a set that cannot be stored must not pass for
    // a created one, so this throws.
    EXPECT_THROW(NormSets::create(*reader, entryNamed("Весна"), "ranks"), JournalError);
}

// Tests written with TEST_P run only once their fixture is instantiated, here once for each
// engine.
INSTANTIATE_FOR_BOTH_ENGINES(NormJournal);

} // namespace
