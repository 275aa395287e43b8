// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/JournalWriterModule.h"

#include "desktop/ProgramModule.h"

namespace {

const QString MissingModule =
    QStringLiteral("модуль записи журнала belbin_journal_writer не найден; переустановите программу");

} // namespace

std::unique_ptr<belbin::TestJournal> loadJournalWriter(const JournalWriterWarnings& warnings) {
    // The cast is unchecked: the module's function must keep exactly the OpenJournalWriter
    // signature.
    const auto open = reinterpret_cast<OpenJournalWriter>(
        desktop::resolveProgramModule("belbin_journal_writer", OpenJournalWriterSymbol));
    if (!open) {
        warnings.writeFailed(MissingModule);
        return nullptr;
    }
    // Takes ownership of the raw pointer; null means no journal was opened, which is not warned of
    // here.
    return std::unique_ptr<belbin::TestJournal>(open(warnings));
}
