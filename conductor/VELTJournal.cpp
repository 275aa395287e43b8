// The conductor's program. With a verb it works as a command line; the window it opens without one comes
// later, and until then it shows how to use the command line.

#include "CommandLine.h"
#include "Console.h"
#include "ExitCode.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace {

int runWithoutCommand(conductor::Console& console) {
    console.out(conductor::helpText().toStdString());
    return conductor::UsageError;
}

} // namespace

int main(int argc, char* argv[]) {
    // The commands lay out reports in fonts, which takes a GUI application, but they never show a window, so
    // they need no display: a conductor runs them over ssh or from a script as well.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication application(argc, argv);
    conductor::Console console;
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        return runWithoutCommand(console);
    }
    return conductor::runCommandLine(arguments, console);
}
