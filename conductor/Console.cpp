/*
 * Carries the command line's input and output over the standard streams. Results go to standard
 * output as raw bytes, while messages and prompts go to standard error, so that a redirected
 * result holds nothing else. A hidden question shows its prompt, switches the terminal's echo off
 * through a guard object and reads with the same readLine that serves piped input.
 */
#include "Console.h"

#include "Crypto.h"

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace conductor {

namespace {

// Echo is off while it lives, and back on whatever way the reading ends.
class EchoOff {
public:
    // tcgetattr fails when standard input is no terminal; the guard then changes nothing, and
    // neither does its destructor.
    EchoOff() : active_(tcgetattr(STDIN_FILENO, &saved_) == 0) {
        if (!active_) {
            return;
        }
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also drops what was typed but not yet read, so keys pressed before the prompt
        // do not get into the answer.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    ~EchoOff() {
        if (active_) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    // Must stay declared before active_: members are initialised in this order, and the empty
    // braces would otherwise wipe the settings tcgetattr has just stored.
    termios saved_{};
    bool active_;
};

} // namespace

void Console::out(std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

void Console::error(const QString& message) {
    const QByteArray line = (QStringLiteral("VELTJournal: ") + message + QLatin1Char('\n')).toUtf8();
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
}

bool Console::stdinIsTerminal() const {
    return isatty(STDIN_FILENO) == 1;
}

// Ends at a newline or at the end of input, so an empty line and no input at all both give an
// empty array.
QByteArray Console::readLine() {
    QByteArray line;
    line.reserve(1024); // a passphrase is not copied around by growing
    for (int c = std::fgetc(stdin); c != EOF && c != '\n'; c = std::fgetc(stdin)) {
        line.append(static_cast<char>(c));
    }
    // A line ending in CR LF leaves its CR here; just one is dropped.
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return line;
}

QByteArray Console::askHidden(const QString& prompt) {
    const QByteArray text = prompt.toUtf8();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
    std::fflush(stderr);
    QByteArray line;
    {
        // The inner block ends the guard, and so restores the echo, before anything more is
        // printed.
        const EchoOff echoOff;
        line = readLine();
    }
    // The Enter that ended the answer was not echoed, so the cursor still stands on the prompt's
    // line.
    std::fputc('\n', stderr);
    return line;
}

} // namespace conductor
