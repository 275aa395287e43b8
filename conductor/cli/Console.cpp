// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/cli/Console.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace conductor {

namespace {

// The terminal's settings from before echo was turned off, for the signal handler: a signal that ends the program
// runs no destructor.
termios settingsToRestore{};

void restoreTerminalAndDie(int signalNumber) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &settingsToRestore);
    const char lineBreak = '\n'; // the shell's prompt then starts on a line of its own
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, &lineBreak, 1);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

// The signals that end a program at a prompt: Ctrl+C, Ctrl+\, the terminal closed, kill.
constexpr std::array EndingSignals = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};

// Echo is off while it lives, and back on whatever way the reading ends, by a signal too.
class EchoOff {
public:
    EchoOff() : active_(tcgetattr(STDIN_FILENO, &saved_) == 0) {
        if (!active_) {
            return;
        }
        settingsToRestore = saved_;
        struct sigaction restoring {};
        restoring.sa_handler = restoreTerminalAndDie;
        sigemptyset(&restoring.sa_mask);
        for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
            sigaction(EndingSignals[i], &restoring, &previous_[i]);
        }
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    ~EchoOff() {
        if (!active_) {
            return;
        }
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
        for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
            sigaction(EndingSignals[i], &previous_[i], nullptr);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved_{};
    std::array<struct sigaction, EndingSignals.size()> previous_{};
    bool active_;
};

void writeToError(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

void Console::out(std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

void Console::error(const QString& message) {
    writeToError(QStringLiteral("VELTJournal: ") + message + QLatin1Char('\n'));
}

bool Console::stdinIsTerminal() const {
    return isatty(STDIN_FILENO) == 1;
}

journal::SecretPassphrase Console::readLine() {
    journal::SecretPassphrase line;
    char last = '\0';
    for (int c = std::fgetc(stdin); c != EOF && c != '\n'; c = std::fgetc(stdin)) {
        last = static_cast<char>(c);
        line.append(last);
    }
    if (last == '\r') {
        line.dropLast();
    }
    return line;
}

journal::SecretPassphrase Console::readSecretLine() {
    const EchoOff echoOff; // nothing when standard input is not a terminal
    return readLine();
}

journal::SecretPassphrase Console::askHidden(const QString& prompt) {
    writeToError(prompt);
    journal::SecretPassphrase line = readSecretLine();
    std::fputc('\n', stderr);
    return line;
}

bool Console::confirm(const QString& question) {
    writeToError(question + QStringLiteral(" [да/нет] "));
    const QString answer = QString::fromUtf8(readLine().bytes()).trimmed().toLower();
    return answer == QStringLiteral("да") || answer == QStringLiteral("д") || answer == QStringLiteral("yes") ||
           answer == QStringLiteral("y");
}

} // namespace conductor
