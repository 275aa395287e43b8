// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportFiles.h"

#include "JournalAccess.h"
#include "OutputFile.h"

#include <QSaveFile>

#include <cerrno>

namespace conductor {

std::string csvText(const std::vector<journal::StoredTest>& tests, bool longForm, char separator) {
    std::string text(Utf8ByteOrderMark);
    text.reserve(tests.size() * (longForm ? 56 * 64 : 512)); // about the bytes of a test, so it is not copied
    appendCsvLine(text, longForm ? longHeader() : wideHeader(), separator);
    for (const journal::StoredTest& test : tests) {
        const ExportedTest row = exported(test);
        if (longForm) {
            for (const Cells& cells : longRows(row)) {
                appendCsvLine(text, cells, separator);
            }
        } else {
            appendCsvLine(text, wideRow(row), separator);
        }
    }
    return text;
}

void writeWholeFile(const QString& path, const std::string& text) {
    refuseUnwritableOutput(path);
    QSaveFile file(path);
    // The C library's number of the call that failed names the cause; cleared first, so that no number from an
    // earlier call does.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        throw outputWriteFailed(path, errno, file.errorString());
    }
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        const journal::JournalError failure = outputWriteFailed(path, errno, file.errorString());
        file.cancelWriting();
        throw failure;
    }
    // Qt's commit keeps a file whose last buffered bytes failed to reach the disk: a full disk is found here.
    if (!file.flush() || !file.commit()) {
        throw outputWriteFailed(path, errno, file.errorString());
    }
}

std::vector<ExportedTest> exportedTests(const std::vector<journal::StoredTest>& tests) {
    std::vector<ExportedTest> rows;
    rows.reserve(tests.size());
    for (const journal::StoredTest& test : tests) {
        rows.push_back(exported(test));
    }
    return rows;
}

} // namespace conductor
