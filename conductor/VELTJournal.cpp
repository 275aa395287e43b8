// The conductor's program. With a verb it works as a command line; without one it opens the window.

#include "CommandLine.h"
#include "Console.h"
#include "WindowMain.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    if (argc < 2) {
        return conductor::runJournalWindow(argc, argv);
    }
    const QCoreApplication application(argc, argv);
    conductor::Console console;
    return conductor::runCommandLine(QCoreApplication::arguments(), console);
}
