#include "ExportFiles.h"

#include "JournalAccess.h"
#include "JournalError.h"

#include <QSaveFile>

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
    QSaveFile file(path);
    const auto failed = [&] {
        return journal::JournalError(journal::JournalError::Kind::WriteFailed,
                                     QStringLiteral("не удается записать %1: %2").arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly)) {
        throw failed();
    }
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        file.cancelWriting();
        throw failed();
    }
    if (!file.commit()) {
        throw failed();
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
