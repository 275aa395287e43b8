// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/report/XlsxExport.h"

#include "common/PrivateFiles.h"
#include "conductor/core/OutputFile.h"
#include "conductor/report/LibraryGuards.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace conductor {

namespace {

enum class ColumnKind { Text, Number, Date, Time };

// The CSV's columns by name: the texts, the day and the times of day; every other column holds a whole number.
ColumnKind kindOf(const std::string& column) {
    // A code is a text even when it is all digits: "007" keeps its zeros.
    if (column == "id" || column == "station" || column == "code" || column == "kind" || column == "subject_code" ||
        column == "surname" || column == "role" || column == "problem" || column.ends_with("_зона")) {
        return ColumnKind::Text;
    }
    if (column == "date") {
        return ColumnKind::Date;
    }
    if (column == "start" || column == "end") {
        return ColumnKind::Time;
    }
    return ColumnKind::Number;
}

std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    const auto [next, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || next != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The fields of "2024-03-05" or "09:31:40", split at the separator; empty when one is not a number.
std::vector<int> fields(std::string_view text, char separator) {
    std::vector<int> values;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        const std::optional<int> value =
            wholeNumber(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (!value) {
            return {};
        }
        values.push_back(*value);
        if (end == std::string_view::npos) {
            return values;
        }
        start = end + 1;
    }
}

// The characters a cell shows, for the column's width.
std::size_t shownLength(const std::string& cell, ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Date:
        return 10;
    case ColumnKind::Time:
        return 8;
    case ColumnKind::Text:
    case ColumnKind::Number:
        break;
    }
    return static_cast<std::size_t>(
        std::count_if(cell.begin(), cell.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

class Sheet {
public:
    Sheet(lxw_workbook* workbook, const char* name, Cells header, lxw_format* headerFormat, lxw_format* dateFormat,
          lxw_format* timeFormat)
        : sheet_(workbook_add_worksheet(workbook, name)), header_(std::move(header)), dateFormat_(dateFormat),
          timeFormat_(timeFormat) {
        for (const std::string& column : header_) {
            kinds_.push_back(kindOf(column));
            widths_.push_back(shownLength(column, ColumnKind::Text));
        }
        writeRow(header_, headerFormat, true);
    }

    void writeRow(const Cells& cells) { writeRow(cells, nullptr, false); }
    lxw_row_t rows() const { return row_; }
    lxw_error refused() const { return refused_; }

    // The header stays in view and filters the rows; each column is as wide as its widest cell, within reason.
    void finish() {
        worksheet_freeze_panes(sheet_, 1, 0);
        worksheet_autofilter(sheet_, 0, 0, std::max<lxw_row_t>(row_ - 1, 1),
                             static_cast<lxw_col_t>(header_.size() - 1));
        for (std::size_t column = 0; column < widths_.size(); ++column) {
            const double width = static_cast<double>(std::min<std::size_t>(widths_[column], 60)) + 3;
            const auto at = static_cast<lxw_col_t>(column);
            worksheet_set_column(sheet_, at, at, width, nullptr);
        }
    }

private:
    void writeRow(const Cells& cells, lxw_format* format, bool asText) {
        for (std::size_t column = 0; column < cells.size(); ++column) {
            const ColumnKind kind = asText ? ColumnKind::Text : kinds_[column];
            writeCell(static_cast<lxw_col_t>(column), cells[column], kind, format);
            widths_[column] = std::max(widths_[column], shownLength(cells[column], kind));
        }
        ++row_;
    }

    void writeCell(lxw_col_t column, const std::string& cell, ColumnKind kind, lxw_format* format) {
        if (cell.empty()) {
            return;
        }
        switch (kind) {
        case ColumnKind::Text:
            writeText(column, cell, format);
            return;
        case ColumnKind::Number:
            if (const std::optional<int> number = wholeNumber(cell)) {
                worksheet_write_number(sheet_, row_, column, *number, format);
                return;
            }
            break;
        case ColumnKind::Date:
            if (const std::vector<int> day = fields(cell, '-'); day.size() == 3) {
                lxw_datetime date{.year = day[0], .month = day[1], .day = day[2], .hour = 0, .min = 0, .sec = 0};
                worksheet_write_datetime(sheet_, row_, column, &date, dateFormat_);
                return;
            }
            break;
        case ColumnKind::Time:
            if (const std::vector<int> time = fields(cell, ':'); time.size() == 3) {
                lxw_datetime moment{.year = 0,
                                    .month = 0,
                                    .day = 0,
                                    .hour = time[0],
                                    .min = time[1],
                                    .sec = static_cast<double>(time[2])};
                worksheet_write_datetime(sheet_, row_, column, &moment, timeFormat_);
                return;
            }
            break;
        }
        writeText(column, cell, format);
    }

    // A text longer than a cell holds is left out by the library: the first such refusal is kept, so that the
    // export fails instead of leaving the cell empty.
    void writeText(lxw_col_t column, const std::string& cell, lxw_format* format) {
        const lxw_error error = worksheet_write_string(sheet_, row_, column, xlsxText(cell).c_str(), format);
        if (refused_ == LXW_NO_ERROR) {
            refused_ = error;
        }
    }

    lxw_worksheet* sheet_;
    Cells header_;
    lxw_format* dateFormat_;
    lxw_format* timeFormat_;
    std::vector<ColumnKind> kinds_;
    std::vector<std::size_t> widths_;
    lxw_row_t row_ = 0;
    lxw_error refused_ = LXW_NO_ERROR;
};

struct CellFormats {
    lxw_format* header;
    lxw_format* date;
    lxw_format* time;
};

// A sheet that goes on to sheets of its own once it holds as many rows as a sheet may: "Ответы", "Ответы (2)",
// "Ответы (3)", each with the header.
class SheetSeries {
public:
    SheetSeries(lxw_workbook* workbook, std::string name, Cells header, CellFormats formats, lxw_row_t sheetRows)
        : workbook_(workbook), name_(std::move(name)), header_(std::move(header)), formats_(formats),
          sheetRows_(sheetRows) {
        addSheet();
    }

    void writeRow(const Cells& cells) {
        if (sheets_.back().rows() >= sheetRows_) {
            addSheet();
        }
        sheets_.back().writeRow(cells);
    }

    void finish() {
        for (Sheet& sheet : sheets_) {
            sheet.finish();
        }
    }

    lxw_error refused() const {
        for (const Sheet& sheet : sheets_) {
            if (sheet.refused() != LXW_NO_ERROR) {
                return sheet.refused();
            }
        }
        return LXW_NO_ERROR;
    }

private:
    void addSheet() {
        const std::string name = sheets_.empty() ? name_ : name_ + " (" + std::to_string(sheets_.size() + 1) + ")";
        sheets_.emplace_back(workbook_, name.c_str(), header_, formats_.header, formats_.date, formats_.time);
    }

    lxw_workbook* workbook_;
    std::string name_;
    Cells header_;
    CellFormats formats_;
    lxw_row_t sheetRows_;
    std::deque<Sheet> sheets_;
};

lxw_format* numberFormat(lxw_workbook* workbook, const char* pattern) {
    lxw_format* format = workbook_add_format(workbook);
    format_set_num_format(format, pattern);
    return format;
}

// The library's error code as the failure of writing path; the codes that come from a file carry the system's
// error, which tells the cause.
OutputError closingFailure(const QString& path, lxw_error error, int systemError) {
    const auto failed = [&path](const QString& cause) {
        return OutputError{QStringLiteral("не удается записать «%1»: %2").arg(path, cause)};
    };
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return failed(QStringLiteral("недостаточно памяти; закройте другие программы или выберите меньше тестов"));
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return failed(QStringLiteral("в тестах есть текст длиннее 32 767 знаков, которые вмещает ячейка книги; "
                                     "выгрузите эти тесты в CSV"));
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
        return failed(QStringLiteral("книга слишком велика; выберите меньше тестов"));
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return outputWriteFailed(path, systemError, QString::fromLatin1(lxw_strerror(error)));
    default:
        return failed(
            QStringLiteral("ошибка библиотеки книг Excel (%1); повторите экспорт").arg(static_cast<int>(error)));
    }
}

// The library does not look whether its working files took what it wrote (in constant memory mode the rows
// go to them), so a full disk would give a workbook cut short. Such a write leaves its errno, which no later
// success clears: a failed write shows as one of these.
int refusedWrite(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO ? error : 0;
}

struct Filling {
    bool stopped = false;                 // by progress
    int refusedWrite = 0;                 // the errno of a write the disk refused
    lxw_error refusedCell = LXW_NO_ERROR; // a cell the library did not take
};

// Both sheets into the workbook, as far as progress lets it and the disk takes them.
Filling fillWorkbook(lxw_workbook* workbook, const std::vector<ExportedTest>& tests, const ExportProgress& progress,
                     int steps, lxw_row_t sheetRows) {
    errno = 0;
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    const CellFormats formats{bold, numberFormat(workbook, "dd.mm.yyyy"), numberFormat(workbook, "hh:mm:ss")};
    SheetSeries wide(workbook, "Тесты", wideHeader(), formats, sheetRows);
    SheetSeries answers(workbook, "Ответы", longHeader(), formats, sheetRows);
    int done = 0;
    for (const ExportedTest& test : tests) {
        wide.writeRow(wideRow(test));
        for (const Cells& row : longRows(test)) {
            answers.writeRow(row);
        }
        if (const int refused = refusedWrite(errno)) {
            return {.refusedWrite = refused};
        }
        if (const lxw_error refused = wide.refused() != LXW_NO_ERROR ? wide.refused() : answers.refused()) {
            return {.refusedCell = refused};
        }
        if (progress && !progress(++done, steps)) {
            return {.stopped = true};
        }
        errno = 0; // whatever the progress display left
    }
    wide.finish();
    answers.finish();
    return {.refusedWrite = refusedWrite(errno)};
}

} // namespace

OutputResult writeXlsx(const std::vector<ExportedTest>& tests, const QString& path, const ExportProgress& progress,
                       int sheetRows) {
    if (std::optional<OutputError> refused = unwritableOutput(path)) {
        return std::move(*refused);
    }
    const QFileInfo target(path);
    belbin::PrivateReplacement assembled(path);
    if (!assembled.open()) {
        return outputWriteFailed(path, assembled.errorNumber(), assembled.errorString());
    }
    const std::string fileName = QFile::encodeName(assembled.newFileName()).toStdString();
    // The library's working files go beside the result rather than into the shared temporary folder.
    std::string folder = QFile::encodeName(target.absolutePath()).toStdString();
    lxw_workbook_options options{.constant_memory = LXW_TRUE, .tmpdir = folder.data(), .use_zip64 = LXW_FALSE};
    const int steps = static_cast<int>(tests.size()) + 1; // the last step assembles the file
    Filling filling;
    lxw_error closed = LXW_NO_ERROR;
    int systemError = 0;
    {
        const CNumericLocale numbers;
        const SilencedStderr silenced; // the library's "[ERROR]" lines; the user gets the reason below
        lxw_workbook* workbook = workbook_new_opt(fileName.c_str(), &options);
        if (workbook == nullptr) {
            closed = LXW_ERROR_MEMORY_MALLOC_FAILED;
        } else {
            filling = fillWorkbook(workbook, tests, progress, steps, static_cast<lxw_row_t>(std::max(sheetRows, 2)));
            errno = filling.refusedWrite;
            closed = workbook_close(workbook); // also frees it
            systemError = errno;
        }
    }
    if (filling.stopped) {
        return OutputResult::stopped();
    }
    if (filling.refusedCell != LXW_NO_ERROR) {
        return closingFailure(path, filling.refusedCell, 0);
    }
    if (closed != LXW_NO_ERROR) {
        return closingFailure(path, closed, systemError);
    }
    if (const int refused = filling.refusedWrite != 0 ? filling.refusedWrite : refusedWrite(systemError)) {
        return outputWriteFailed(path, refused, QString::fromLocal8Bit(std::strerror(refused)));
    }
    if (!assembled.commit()) {
        return outputWriteFailed(path, assembled.errorNumber(), assembled.errorString());
    }
    if (progress) {
        progress(steps, steps);
    }
    return {};
}

} // namespace conductor
