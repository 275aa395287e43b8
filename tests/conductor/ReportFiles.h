// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The files VELTJournal writes for people and for spreadsheets, read back with the tools a user has:
// pdftotext (text, words and their boxes), pdffonts and pdfinfo for a PDF, openpyxl for a workbook.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace reports::testing {

// What the program printed; a failure of the program fails the test.
inline QString toolOutput(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text in the order it was drawn, its blanks and line breaks made single blanks, so that a sentence
// wrapped over lines reads as one.
inline QString pdfText(const QString& path) {
    return toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"),
                                                    QStringLiteral("UTF-8"), path, QStringLiteral("-")})
        .simplified();
}

inline int pdfPages(const QString& path) {
    for (const QString& line : toolOutput(QStringLiteral("pdfinfo"), {path}).split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Pages:"))) {
            return line.mid(6).trimmed().toInt();
        }
    }
    return 0;
}

// The font rows of pdffonts: name, type, encoding, embedded, subset, unicode, object, generation.
inline std::vector<QStringList> pdfFonts(const QString& path) {
    std::vector<QStringList> fonts;
    const QStringList lines =
        toolOutput(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) { // after the header and its rule
        fonts.push_back(lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts));
    }
    return fonts;
}

// The words of a PDF with their boxes in points, page by page.
struct Word {
    int page = 0;
    QRectF box;
    QString text;
};

inline std::vector<Word> pdfWords(const QString& file, QSizeF& pageSize) {
    const QString html = toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    static const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    std::vector<Word> words;
    int number = 0;
    for (const QString& line : html.split(QLatin1Char('\n'))) {
        if (const auto found = page.match(line); found.hasMatch()) {
            ++number;
            pageSize = QSizeF(found.captured(1).toDouble(), found.captured(2).toDouble());
        } else if (const auto found = word.match(line); found.hasMatch()) {
            words.push_back({number,
                             QRectF(QPointF(found.captured(1).toDouble(), found.captured(2).toDouble()),
                                    QPointF(found.captured(3).toDouble(), found.captured(4).toDouble())),
                             found.captured(5)});
        }
    }
    return words;
}

// Each page's text as pdfText gives it, page 1 first.
inline std::vector<QString> pdfPageTexts(const QString& path) {
    std::vector<QString> pages;
    for (int page = 1; page <= pdfPages(path); ++page) {
        const QString number = QString::number(page);
        pages.push_back(
            toolOutput(QStringLiteral("pdftotext"),
                       {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"),
                        number, QStringLiteral("-l"), number, path, QStringLiteral("-")})
                .simplified());
    }
    return pages;
}

// The pages (from 1) whose text holds this text.
inline std::vector<int> pagesWith(const std::vector<QString>& pages, const QString& text) {
    std::vector<int> found;
    for (std::size_t page = 0; page < pages.size(); ++page) {
        if (pages[page].contains(text)) {
            found.push_back(static_cast<int>(page) + 1);
        }
    }
    return found;
}

// {"sheets": [names], name: {"freeze", "filter", "widths": {letter: width}, "rows": [[{type, value, date,
// format}]]}}, as openpyxl reads the workbook.
inline QJsonObject readXlsx(const QString& path) {
    const QString json = toolOutput(QStringLiteral("/usr/bin/python3"), {QStringLiteral(READ_XLSX_SCRIPT), path});
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// {"sheets": [names], "rows": {name: rows}}, from the sheets' dimensions alone.
inline QJsonObject xlsxSizes(const QString& path) {
    const QString json = toolOutput(QStringLiteral("/usr/bin/python3"),
                                    {QStringLiteral(READ_XLSX_SCRIPT), QStringLiteral("--sizes"), path});
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

inline QJsonObject xlsxCell(const QJsonObject& sheet, int row, int column) {
    return sheet[QStringLiteral("rows")].toArray()[row].toArray()[column].toObject();
}

} // namespace reports::testing
