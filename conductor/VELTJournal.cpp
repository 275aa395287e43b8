// The conductor's program. With a verb it works as a command line; the window it opens without one comes
// later, and until then it shows how to use the command line.

#include "CommandLine.h"
#include "Console.h"
#include "ExitCode.h"

#include <QCoreApplication>

namespace {

int runWithoutCommand(conductor::Console& console) {
    console.out(conductor::helpText().toStdString());
    return conductor::UsageError;
}

} // namespace

int main(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    conductor::Console console;
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        return runWithoutCommand(console);
    }
    return conductor::runCommandLine(arguments, console);
}
