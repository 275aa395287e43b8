// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "conductor/window/FileChooser.h"
#include "conductor/window/PassphraseTries.h"
#include "journal/JournalLocation.h"
#include "journal/JournalReader.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QWidget;

namespace conductor {

struct OpenedJournal {
    journal::JournalLocation location;
    std::unique_ptr<journal::JournalReader> reader;
};

struct OpeningOptions {
    // How long the passphrase dialog waits after three wrong passphrases.
    std::chrono::milliseconds passphraseWait{5000};
    FileChooser files = FileChooser::dialogs();
};

// Opens the journal at location with the conductor: asks for the passphrase (counting the wrong ones in tries);
// where there is no journal, offers to create one there (the passphrase twice) or to choose another place.
// Says what went wrong in a message box. Nothing when the conductor gave up or the journal cannot be used.
std::optional<OpenedJournal> openJournalWithConductor(QWidget* parent, const journal::JournalLocation& location,
                                                      const OpeningOptions& options, PassphraseTries& tries);

// Creates a journal at location with the passphrase the conductor types twice. Nothing when he cancelled or the
// journal could not be made, which a message box says.
std::optional<OpenedJournal> createJournalWithConductor(QWidget* parent, const journal::JournalLocation& location);

} // namespace conductor
