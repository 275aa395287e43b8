// SPDX-License-Identifier: GPL-3.0-or-later
// Where VELTJournal writes its exports and reports: never over the journal or its files, never in place of a folder,
// a device or a pipe, and with a Russian reason when a file cannot be written.

#include "tests/conductor/CommandRuns.h"
#include "tests/support/DeviceFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace journal;
using namespace journal::testing;

namespace {

namespace fs = std::filesystem;

// The verbs that write a file, each with what it needs besides --output.
std::vector<QStringList> writingVerbs(const QString& testId) {
    // Callers append --output themselves. The team verbs need tests of К-1 and К-2 in the journal,
    // and the report verb needs the id of a test that is there.
    return {
        {"export", "--format", "csv"},
        {"export", "--format", "csv-long"},
        {"export", "--format", "xlsx"},
        {"report", "--id", testId},
        {"team", "--code", "К-1", "--code", "К-2", "--format", "pdf"},
        {"team", "--code", "К-1", "--code", "К-2", "--format", "csv"},
    };
}

fs::path native(const QString& path) {
    // encodeName gives the bytes Qt itself uses for the name on disk, so std::filesystem looks at
    // the same file.
    return QFile::encodeName(path).toStdString();
}

// A journal with two whole tests, a team of two, in a file or on the server.
class JournalOutputs : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked for here before place is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        journal = place->make();
        ASSERT_EQ(writeTests(journal, {{.code = "К-1", .surname = "Первова"}}, station(), place->outbox()), QString());
        ASSERT_EQ(writeTests(journal, {{.code = "К-2", .surname = "Вторых"}}, station(), place->outbox()), QString());
        const Outcome listed = veltJournal(withJournal(journal, {QStringLiteral("list")}));
        ASSERT_EQ(listed.exitCode, 0) << listed.error.toStdString();
        // The first line of the list is its heading; the first field of the next line, up to the
        // tab, is a test's id.
        testId = QString::fromUtf8(listed.out.split('\n').at(1).split('\t').at(0));
    }

    QString journal;
    QString testId;
};

TEST_P(JournalOutputs, AFolderADeviceOrAPipeIsRefusedAndStaysWhatItWas) {
    const QString pipe = place->file(QStringLiteral("pipe"));
    // Nobody reads from this pipe. A program that simply opened it for writing would wait there
    // for a reader instead of refusing.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString toDevice = place->file(QStringLiteral("to-device"));
    const QString device = testing_files::characterDevice(place->file(QString()));
    // A link to the device, so the refusal has to come from what the path leads to and not from
    // the link itself.
    ASSERT_TRUE(QFile::link(device, toDevice));
    const QString folder = place->file(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Target {
        QString path;
        // The words that follow the path in the error message.
        QString refusal;
    };
    const std::vector<Target> targets = {
        {folder, QStringLiteral("это папка")},
        {pipe, QStringLiteral("это канал (FIFO), а не файл")},
        {device, QStringLiteral("это устройство, а не файл")},
        {toDevice, QStringLiteral("это устройство, а не файл")},
    };
    // Taken once before all the runs: no refused output may change the journal.
    const QByteArray before = place->digest();
    for (const QStringList& verb : writingVerbs(testId)) {
        for (const Target& target : targets) {
            const Outcome run = veltJournal(withJournal(journal, verb + QStringList{"--output", target.path}));
            const std::string what = (verb.join(' ') + " --output " + target.path).toStdString();
            EXPECT_EQ(run.exitCode, 2) << what << ": " << run.error.toStdString();
            // The message names the path as it was given, so for the link it is the link's own
            // path and not the device's.
            EXPECT_TRUE(run.error.contains(QStringLiteral("«%1» — %2").arg(target.path, target.refusal)))
                << what << ": " << run.error.toStdString();
        }
    }
    EXPECT_TRUE(fs::is_fifo(native(pipe)));
    EXPECT_TRUE(fs::is_character_file(native(device)));
    EXPECT_TRUE(fs::is_directory(native(folder)));
    // Nothing may be left inside the folder either, not only the folder itself kept.
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_EQ(place->digest(), before);
}

// The permission bits of what is at path, the link itself when it is one.
int modeOf(const QString& path) {
    struct stat status {};
    // The mask drops the file type and keeps the permissions with the setuid, setgid and sticky
    // bits: 0100600 becomes 0600. A path that cannot be examined gives -1, which equals no mode,
    // so a comparison with it fails.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? static_cast<int>(status.st_mode & 07777) : -1;
}

// The umask a test runs with, back to what it was when the test ends; the programs started meanwhile inherit it.
class Umask {
public:
    // umask returns the mask it replaces, so one call both sets the new one and saves the old.
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }
    // A copy would set the old mask back a second time, possibly in the middle of another test.
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t previous_;
};

// Under 022 a file created with 0666 becomes 0644, and under 0 it stays 0666. Neither mask takes
// the group's and others' read permission away, so 0600 has to come from the program itself.
constexpr std::array<mode_t, 2> Umasks = {022, 0};

TEST_P(JournalOutputs, EveryOutputIsTheConductorsAloneWhateverTheUmask) {
    for (const mode_t mask : Umasks) {
        // The mask belongs to the whole process; the guard ends with each pass, so the next mask
        // starts from the original one.
        const Umask umask(mask);
        const std::vector<QStringList> verbs = writingVerbs(testId);
        for (std::size_t i = 0; i < verbs.size(); ++i) {
            // The mask goes into the name in decimal, so 022 gives out-18-0.file. Each run gets a
            // name of its own, and the mode checked below is that of a new file, not one kept from
            // an earlier file.
            const QString target = place->file(QStringLiteral("out-%1-%2.file").arg(mask).arg(i));
            const Outcome run = veltJournal(withJournal(journal, verbs[i] + QStringList{"--output", target}));
            const std::string what = (verbs[i].join(' ') + " under umask " + QString::number(mask, 8)).toStdString();
            ASSERT_EQ(run.exitCode, 0) << what << ": " << run.error.toStdString();
            EXPECT_EQ(modeOf(target), 0600) << what;
        }
    }
}

TEST_P(JournalOutputs, ALinkAtTheOutputIsReplacedAndItsTargetKeepsItsContent) {
    const QString elsewhere = place->file(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const std::vector<QStringList> verbs = writingVerbs(testId);
    for (std::size_t i = 0; i < verbs.size(); ++i) {
        const QString victim = QStringLiteral("%1/victim-%2").arg(elsewhere).arg(i);
        QFile planted(victim);
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        planted.write("someone else's file\n");
        planted.close();
        const QString target = place->file(QStringLiteral("linked-%1.file").arg(i));
        // The link stands at the output path and leads to the planted file in the other folder.
        ASSERT_TRUE(QFile::link(victim, target));
        const Outcome run = veltJournal(withJournal(journal, verbs[i] + QStringList{"--output", target}));
        const std::string what = verbs[i].join(' ').toStdString();
        ASSERT_EQ(run.exitCode, 0) << what << ": " << run.error.toStdString();
        // Writing through the link would have changed this content.
        EXPECT_EQ(fileBytes(victim), QByteArray("someone else's file\n")) << what;
        EXPECT_FALSE(QFileInfo(target).isSymLink()) << what;
        EXPECT_GT(QFileInfo(target).size(), 0) << what;
        // modeOf does not follow links, so this is the mode of the file that took the link's
        // place.
        EXPECT_EQ(modeOf(target), 0600) << what;
    }
}

TEST_P(JournalOutputs, TheStationsOutboxAndItsFoldersAreTheOwnersAloneWhateverTheUmask) {
    if (GetParam() == Engine::Sqlite) {
        GTEST_SKIP() << "a station that writes into a journal file keeps its steps in no outbox";
    }
    for (const mode_t mask : Umasks) {
        const Umask umask(mask);
        const QString folder = place->file(QStringLiteral("station-%1").arg(mask));
        OutboxSettings outbox = place->outbox();
        // Neither the station's folder nor queue exists yet, so both have to be made on the way to
        // the outbox and both modes can be checked.
        outbox.path = folder + QStringLiteral("/queue/outbox.sqlite");
        ASSERT_EQ(writeTests(journal, {{.code = "К-3", .surname = "Третьяк"}}, station(), outbox), QString());
        ASSERT_TRUE(QFileInfo::exists(outbox.path)) << "the station keeps the server's key there";
        for (const QString& made : {folder, folder + QStringLiteral("/queue")}) {
            EXPECT_EQ(modeOf(made), 0700) << made.toStdString();
        }
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            // SQLite normally removes these two files when the last connection closes, so they are
            // checked only when they are still there.
            if (QFileInfo::exists(outbox.path + suffix)) {
                EXPECT_EQ(modeOf(outbox.path + suffix), 0600) << (outbox.path + suffix).toStdString();
            }
        }
    }
}

INSTANTIATE_FOR_BOTH_ENGINES(JournalOutputs);

// Two whole tests into the journal file at path; the id of the first that list shows, empty if a write failed.
QString writeTwoTests(const QString& path) {
    // The second write is not tried when the first fails. Callers must check for an empty result
    // before using the id.
    if (!writeTests(path, {{.code = "К-1", .surname = "Первова"}}).isEmpty() ||
        !writeTests(path, {{.code = "К-2", .surname = "Вторых"}}).isEmpty()) {
        return {};
    }
    // Takes the second line of the list, after the heading. The exit code is not looked at, so the
    // list has to succeed for this line to exist.
    return QString::fromUtf8(
        veltJournal(withJournal(path, {QStringLiteral("list")})).out.split('\n').at(1).split('\t').at(0));
}

TEST(JournalFileOutputs, ANewJournalAndItsFoldersAreTheConductorsAloneWhateverTheUmask) {
    const JournalFolder folder;
    for (const mode_t mask : Umasks) {
        const Umask umask(mask);
        const QString made = folder.path(QStringLiteral("made-%1").arg(mask));
        // Two levels of folders are missing, so init has to make both.
        const QString journal = made + QStringLiteral("/journals/journal.sqlite");
        const Outcome created = veltJournal(withJournal(journal, {QStringLiteral("init")}));
        ASSERT_EQ(created.exitCode, 0) << created.error.toStdString();
        // The tests are written under the same umask, so whatever the writing creates beside the
        // journal falls under the checks below.
        ASSERT_FALSE(writeTwoTests(journal).isEmpty());
        for (const QString& folderMade : {made, made + QStringLiteral("/journals")}) {
            EXPECT_EQ(modeOf(folderMade), 0700) << folderMade.toStdString();
        }
        EXPECT_EQ(modeOf(journal), 0600);
        for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            if (QFileInfo::exists(journal + suffix)) {
                EXPECT_EQ(modeOf(journal + suffix), 0600) << suffix.toStdString();
            }
        }
    }
}

// The journal file under every name a conductor could give it, and the files SQLite keeps beside it.
TEST(JournalFileOutputs, TheJournalAndItsFilesAreNeverAnOutput) {
    const JournalFolder folder;
    const QString journal = folder.make();
    const QString testId = writeTwoTests(journal);
    ASSERT_FALSE(testId.isEmpty());
    ASSERT_TRUE(QDir().mkpath(folder.path(QStringLiteral("sub"))));
    ASSERT_TRUE(QFile::link(journal, folder.path(QStringLiteral("link.sqlite"))));
    // A hard link is a second name of the same file: its path has nothing in common with the
    // journal's that a comparison of names could find.
    ASSERT_EQ(::link(QFile::encodeName(journal).constData(),
                     QFile::encodeName(folder.path(QStringLiteral("hard.sqlite"))).constData()),
              0);
    // The way through sub resolves only because that folder was made above. The names ending in
    // -wal, -shm and -journal are refused whether or not such a file exists at the moment.
    const QStringList targets = {
        journal,
        folder.path(QStringLiteral("sub/../journal.sqlite")),
        folder.path(QStringLiteral("link.sqlite")),
        folder.path(QStringLiteral("hard.sqlite")),
        journal + QStringLiteral("-wal"),
        journal + QStringLiteral("-shm"),
        journal + QStringLiteral("-journal"),
    };
    const QByteArray before = fileHash(journal);
    for (const QStringList& verb : writingVerbs(testId)) {
        for (const QString& target : targets) {
            const Outcome run = veltJournal(withJournal(journal, verb + QStringList{"--output", target}));
            const std::string what = (verb.join(' ') + " --output " + target).toStdString();
            EXPECT_EQ(run.exitCode, 2) << what << ": " << run.error.toStdString();
            EXPECT_TRUE(run.error.contains(QStringLiteral("«%1» — это файл журнала").arg(target)))
                << what << ": " << run.error.toStdString();
        }
    }
    EXPECT_EQ(fileHash(journal), before);
    const Outcome listed = veltJournal(withJournal(journal, {QStringLiteral("list")}));
    EXPECT_EQ(listed.exitCode, 0) << listed.error.toStdString();
    // Three lines: the heading and the two tests.
    EXPECT_EQ(listed.out.count('\n'), 3);
}

// A small disk of its own, mounted for the test (which takes root; without it the test is skipped): empty,
// read-only or full.
class SmallDisk {
public:
    // The options go to mount as they are. If mount cannot be started or fails, mounted_ stays
    // false and path() is an ordinary folder.
    explicit SmallDisk(const QString& options) {
        const QString point = folder_.path(QStringLiteral("disk"));
        QDir().mkpath(point);
        mounted_ = QProcess::execute(QStringLiteral("mount"),
                                     {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options,
                                      QStringLiteral("tmpfs"), point}) == 0;
    }
    // The destructor's body runs before folder_ is destroyed, so the disk is unmounted before the
    // folder that holds its mount point goes.
    ~SmallDisk() {
        if (mounted_) {
            QProcess::execute(QStringLiteral("umount"), {path()});
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // To be asked before fill(): on an ordinary folder that would go on writing to the real disk
    // until it was full.
    bool mounted() const { return mounted_; }
    QString path() const { return folder_.path(QStringLiteral("disk")); }
    // Writes a file until the disk takes no more.
    void fill() const {
        // Unbuffered, so that each write reaches the disk and a full one shows in its result at
        // once.
        QFile filler(path() + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        // A short write or -1 ends the loop; both mean that the whole block no longer fits.
        while (filler.write(block) == block.size()) {
        }
    }

private:
    JournalFolder folder_;
    bool mounted_ = false;
};

TEST(JournalFileOutputs, AFileThatCannotBeWrittenIsToldInRussianWithTheFolderAndWhatToDo) {
    const JournalFolder folder;
    const QString journal = folder.make();
    const QString testId = writeTwoTests(journal);
    ASSERT_FALSE(testId.isEmpty());

    // The test runs as root here, whom permission bits do not stop; a read-only mount refuses root
    // as well.
    const SmallDisk readOnly(QStringLiteral("ro,size=64k"));
    const SmallDisk full(QStringLiteral("size=64k"));
    // Both disks are needed, so one failed mount skips the whole test before anything is filled.
    if (!readOnly.mounted() || !full.mounted()) {
        GTEST_SKIP() << "a disk of the test's own takes mounting a tmpfs, as root";
    }
    full.fill();
    struct Place {
        QString folder;
        // The reason with %1 where the folder belongs; it is filled in when the message is
        // compared.
        QString reason;
    };
    const std::vector<Place> places = {
        {folder.path(QStringLiteral("missing")),
         QStringLiteral("такой папки нет (папка «%1»); создайте папку или выберите другую")},
        {readOnly.path(),
         QStringLiteral("нет прав на запись (папка «%1»); выберите папку, в которую можно записывать")},
        {full.path(),
         QStringLiteral("на диске не хватает места (папка «%1»); освободите место или выберите другой диск")},
    };
    const std::vector<QStringList> verbs = writingVerbs(testId);
    for (std::size_t i = 0; i < verbs.size(); ++i) {
        const QStringList& verb = verbs[i];
        const QString name = QStringLiteral("out-%1.file").arg(i);
        for (const Place& place : places) {
            const QString target = place.folder + QLatin1Char('/') + name;
            const Outcome run = veltJournal(withJournal(journal, verb + QStringList{"--output", target}));
            const std::string what = (verb.join(' ') + " --output " + target).toStdString();
            // Code 1 means that the writing failed, unlike code 2 for an output that is refused in
            // the tests above.
            EXPECT_EQ(run.exitCode, 1) << what;
            EXPECT_TRUE(run.error.contains(
                QStringLiteral("не удается записать «%1»: %2").arg(target, place.reason.arg(place.folder))))
                << what << ": " << run.error.toStdString();
            // A failed run may not leave an empty or half-written file at the output.
            EXPECT_FALSE(QFileInfo::exists(target)) << what;
        }
    }
    // Hidden files are listed too, so a temporary file left on the full disk by a failed run would
    // be found.
    EXPECT_EQ(QDir(full.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("filler")});
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
