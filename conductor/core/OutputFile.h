// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the conductor's program tells when one of its files (an export, a report, a copy of the journal) cannot be
// written where it was asked to be: in Russian, with the cause and what to do, the same from every writer. Writers
// give their failure back as a value; the command line turns it into its exit code, the window into its message.
//
//     if (const OutputResult result = writeWholeFile(path, text); result.failure()) {
//         show(result.failure()->reason);
//     }

#include "journal/JournalError.h"
#include "journal/JournalLocation.h"

#include <QString>

#include <optional>

namespace conductor {

// Why a file could not be written: the whole message, naming the file, and the C library's error number of the call
// that failed (0 when no call of the system failed, as for a folder where the file should be).
struct OutputError {
    QString reason;
    int errorNumber = 0;
};

// How a writer ended: the file in place, stopped by the conductor, or failed. Stopped or failed, what was at the path
// stays as it was.
class [[nodiscard]] OutputResult {
public:
    OutputResult() = default; // written
    OutputResult(OutputError failure) : failure_(std::move(failure)) {}
    static OutputResult stopped() {
        OutputResult result;
        result.stopped_ = true;
        return result;
    }

    bool written() const { return !stopped_ && !failure_; }
    bool wasStopped() const { return stopped_; }
    const std::optional<OutputError>& failure() const { return failure_; }

private:
    bool stopped_ = false;
    std::optional<OutputError> failure_;
};

// Why no file can be written at path as it stands (a folder, a device or a pipe is there), as a whole message
// naming path; empty when one can.
QString outputRefusal(const QString& path);

// A message naming path when it is one of the journal's files, under any name; empty when it is not (a journal
// on a server has none).
QString journalFileRefusal(const QString& path, const journal::JournalLocation& journal);

// outputRefusal as the failure of a writer; nothing when a file can be written at path.
std::optional<OutputError> unwritableOutput(const QString& path);

// The failure of writing path: the cause told by the C library's error number of the call that failed, naming the
// folder where the new file was being made, and what to do; the system's own text for an unusual cause.
OutputError outputWriteFailed(const QString& path, int errorNumber, const QString& systemText);

} // namespace conductor
