// SPDX-License-Identifier: GPL-3.0-or-later
// VELTJournal asking for the passphrase on a real terminal (a pseudo-terminal), and ended there by a signal: the
// terminal gets its echo back, as a conductor's shell needs it afterwards. The questions before a removal and the
// change of the passphrase, answered there.

#include "journal/JournalReader.h"
#include "tests/support/JournalFiles.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <pty.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace journal::testing;

namespace {

// VELTJournal run on a terminal of its own: the test is the person at the keyboard.
class TerminalRun {
public:
    explicit TerminalRun(const std::vector<std::string>& arguments) {
        std::vector<char*> argv;
        std::vector<std::string> words = arguments;
        words.insert(words.begin(), VELTJOURNAL_EXECUTABLE);
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        child_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
        if (child_ == 0) {
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~TerminalRun() {
        if (terminal_ >= 0) {
            close(terminal_);
        }
    }
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    bool started() const { return child_ > 0; }
    pid_t pid() const { return child_; }

    // What the program writes to the terminal, until text has come (false when the program ended before).
    bool waitFor(const std::string& text) {
        char buffer[256];
        while (seen_.find(text) == std::string::npos) {
            const ssize_t got = read(terminal_, buffer, sizeof buffer);
            if (got <= 0) {
                return false;
            }
            seen_.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }
    void type(const std::string& keys) { ASSERT_EQ(write(terminal_, keys.data(), keys.size()), ssize_t(keys.size())); }
    int waitForEnd() {
        int status = 0;
        waitpid(child_, &status, 0);
        return status;
    }
    // Until the program has turned the echo off, after its prompt: keys typed before would be dropped by it. False
    // when it ends first.
    bool waitForEchoOff() const {
        while (settings().c_lflag & ECHO) {
            if (waitpid(child_, nullptr, WNOHANG) != 0) {
                return false;
            }
            usleep(1000);
        }
        return true;
    }
    // Until the program either turns the echo off or waits reading its standard input with the echo on (what it
    // is doing, as the system tells it: the call's number and its first argument, read(2) on descriptor 0).
    // True when the echo went off first.
    bool echoOffBeforeReading() const {
        const std::string syscall = "/proc/" + std::to_string(child_) + "/syscall";
        while (settings().c_lflag & ECHO) {
            std::ifstream doing(syscall);
            std::string number;
            std::string firstArgument;
            doing >> number >> firstArgument;
            if (number == std::to_string(SYS_read) && firstArgument == "0x0") {
                return false;
            }
            if (waitpid(child_, nullptr, WNOHANG) != 0) {
                return false;
            }
            usleep(1000);
        }
        return true;
    }
    // The terminal's settings now, read from its program side, as stty there would.
    termios settings() const {
        termios now{};
        const int side = open(ptsname(terminal_), O_RDWR | O_NOCTTY);
        EXPECT_GE(side, 0);
        EXPECT_EQ(tcgetattr(side, &now), 0);
        close(side);
        return now;
    }
    const std::string& seen() const { return seen_; }

private:
    int terminal_ = -1;
    pid_t child_ = -1;
    std::string seen_;
};

TEST(PassphrasePrompt, ASignalAtThePromptGivesTheTerminalItsEchoBack) {
    const JournalFolder folder;
    const std::string journal = folder.make().toStdString();
    struct Ending {
        std::string how;
        int signalNumber;
        std::string keys; // typed at the prompt; empty: the signal is sent with kill
    };
    const std::vector<Ending> endings = {
        {"Ctrl+C", SIGINT, "\x03"},
        {"kill", SIGTERM, ""},
        {"Ctrl+\\", SIGQUIT, "\x1c"},
    };
    for (const Ending& ending : endings) {
        TerminalRun run({"list", "--journal", journal});
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(run.waitFor("Пароль журнала: ")) << run.seen();
        ASSERT_TRUE(run.waitForEchoOff()) << ending.how;
        if (ending.keys.empty()) {
            kill(run.pid(), ending.signalNumber);
        } else {
            run.type(ending.keys);
        }
        const int status = run.waitForEnd();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ending.signalNumber) << ending.how;
        EXPECT_TRUE(run.settings().c_lflag & ECHO) << ending.how;
    }
}

TEST(PassphrasePrompt, APassphraseTypedAtThePromptIsNotShownAndTheEchoComesBack) {
    const JournalFolder folder;
    const std::string journal = folder.make().toStdString();
    TerminalRun run({"list", "--journal", journal});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitFor("Пароль журнала: ")) << run.seen();
    ASSERT_TRUE(run.waitForEchoOff());
    run.type(Passphrase.toStdString() + "\n");
    ASSERT_TRUE(run.waitFor("id\tdate")) << run.seen();
    const int status = run.waitForEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run.seen();
    EXPECT_EQ(run.seen().find(Passphrase.toStdString()), std::string::npos);
    EXPECT_TRUE(run.settings().c_lflag & ECHO);
}

// A passphrase given on standard input that is a terminal is typed there as well: unseen, as at a prompt.
TEST(PassphrasePrompt, APassphraseGivenOnAStandardInputThatIsATerminalIsNotShown) {
    const JournalFolder folder;
    const std::string journal = folder.path(QStringLiteral("new.sqlite")).toStdString();
    TerminalRun run({"init", "--journal", journal, "--passphrase-stdin"});
    ASSERT_TRUE(run.started());
    const bool echoOff = run.echoOffBeforeReading();
    run.type(NewPassphrase.toStdString() + "\n");
    EXPECT_TRUE(echoOff) << "the passphrase is read with the echo on";
    const int status = run.waitForEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run.seen();
    run.waitFor(NewPassphrase.toStdString()); // what the terminal still holds
    EXPECT_EQ(run.seen().find(NewPassphrase.toStdString()), std::string::npos) << run.seen();
    EXPECT_TRUE(run.settings().c_lflag & ECHO);
    EXPECT_NO_THROW(
        journal::JournalReader::open(QString::fromStdString(journal), journal::SecretPassphrase(NewPassphrase)));
}

// The passphrase typed once its prompt has come and the echo is off.
void typeHidden(TerminalRun& run, const std::string& prompt, const std::string& passphrase) {
    ASSERT_TRUE(run.waitFor(prompt)) << run.seen();
    ASSERT_TRUE(run.waitForEchoOff()) << run.seen();
    run.type(passphrase + "\n");
}

TEST(PassphrasePrompt, ARemovalIsAskedOnTheTerminalAndDoneOnlyOnYes) {
    struct Answer {
        std::string verb;
        std::string answer;
        bool done;
    };
    const std::vector<Answer> answers = {
        {"delete", "да", true},         {"delete", "Д", true},          {"delete", "yes", true},
        {"delete", "нет", false},       {"delete", "", false},          {"delete", "даже", false},
        {"forget-surname", "да", true}, {"forget-surname", "n", false},
    };
    const std::map<std::string, std::string> questions = {
        {"delete", "Удалить из журнала 1 тест? Удаленные тесты восстановить нельзя. [да/нет] "},
        {"forget-surname",
         "Удалить фамилию из 1 теста? Код и ответы останутся; фамилию восстановить нельзя. [да/нет] "},
    };
    for (const Answer& answer : answers) {
        const std::string told = answer.verb + " «" + answer.answer + "»";
        const JournalFolder folder;
        const QString journal = folder.make();
        ASSERT_EQ(writeTests(journal, {{.code = "К-1", .surname = "Иванова"}}), QString());
        const QString id =
            journal::JournalReader::open(journal, journal::SecretPassphrase(Passphrase))->tests().front().id;
        TerminalRun run({answer.verb, "--id", id.toStdString(), "--journal", journal.toStdString()});
        ASSERT_TRUE(run.started());
        typeHidden(run, "Пароль журнала: ", Passphrase.toStdString());
        ASSERT_TRUE(run.waitFor(questions.at(answer.verb))) << run.seen();
        run.type(answer.answer + "\n");
        const int status = run.waitForEnd();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << told << ": " << run.seen();
        const std::vector<journal::StoredTest> tests =
            journal::JournalReader::open(journal, journal::SecretPassphrase(Passphrase))->tests();
        const bool kept =
            answer.verb == "delete" ? tests.size() == 1 : tests.front().surname == QStringLiteral("Иванова");
        EXPECT_EQ(kept, !answer.done) << told;
    }
}

TEST(PassphrasePrompt, TheCurrentPassphraseAndTheNewOneTwiceAreAskedWithoutEcho) {
    struct Change {
        std::string again;
        int exitCode;
        QByteArray opening; // the passphrase that opens the journal afterwards
    };
    const std::vector<Change> changes = {
        {NewPassphrase.toStdString(), 0, NewPassphrase},
        {"other passphrase", 2, Passphrase}, // the two differ: nothing changes
    };
    for (const Change& change : changes) {
        const JournalFolder folder;
        const QString journal = folder.make();
        TerminalRun run({"passphrase", "--journal", journal.toStdString()});
        ASSERT_TRUE(run.started());
        typeHidden(run, "Текущий пароль журнала: ", Passphrase.toStdString());
        typeHidden(run, "Новый пароль журнала: ", NewPassphrase.toStdString());
        typeHidden(run, "Пароль еще раз: ", change.again);
        const int status = run.waitForEnd();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == change.exitCode) << run.seen();
        for (const std::string& typed : {Passphrase.toStdString(), NewPassphrase.toStdString()}) {
            EXPECT_EQ(run.seen().find(typed), std::string::npos) << run.seen();
        }
        EXPECT_NO_THROW(journal::JournalReader::open(journal, journal::SecretPassphrase(change.opening)))
            << change.again;
        EXPECT_TRUE(run.settings().c_lflag & ECHO);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
