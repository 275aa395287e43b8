#include "ReportActions.h"

#include "CsvFormat.h"
#include "JournalAccess.h"
#include "JournalError.h"

#include <QSaveFile>

namespace conductor {

namespace {

journal::JournalError notAvailable() {
    return journal::JournalError(journal::JournalError::Kind::WriteFailed,
                                 QStringLiteral("отчет в PDF и печать в этой версии программы недоступны"));
}

} // namespace

void CsvReportActions::savePdfReport(const journal::StoredTest&, const QString&) {
    throw notAvailable();
}

void CsvReportActions::print(const journal::StoredTest&, QWidget*) {
    throw notAvailable();
}

void CsvReportActions::exportTests(const std::vector<journal::StoredTest>& tests, ExportFormat format,
                                   const QString& path) {
    if (format == ExportFormat::Xlsx) {
        throw journal::JournalError(journal::JournalError::Kind::WriteFailed,
                                    QStringLiteral("XLSX в этой версии программы недоступен"));
    }
    const bool longForm = format == ExportFormat::CsvLong;
    constexpr char Separator = ';';
    std::string text(Utf8ByteOrderMark);
    appendCsvLine(text, longForm ? longHeader() : wideHeader(), Separator);
    for (const journal::StoredTest& test : tests) {
        const ExportedTest row = exported(test);
        if (longForm) {
            for (const Cells& cells : longRows(row)) {
                appendCsvLine(text, cells, Separator);
            }
        } else {
            appendCsvLine(text, wideRow(row), Separator);
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit()) {
        throw journal::JournalError(journal::JournalError::Kind::WriteFailed,
                                    QStringLiteral("не удается записать файл: %1").arg(file.errorString()));
    }
}

QString exportFilter(ExportFormat format) {
    switch (format) {
    case ExportFormat::Csv:
        return QStringLiteral("CSV, тест в строке (*.csv)");
    case ExportFormat::CsvLong:
        return QStringLiteral("CSV, утверждение в строке (*.csv)");
    case ExportFormat::Xlsx:
        return QStringLiteral("Книга Excel (*.xlsx)");
    }
    return {};
}

QString exportSuffix(ExportFormat format) {
    return format == ExportFormat::Xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
}

} // namespace conductor
