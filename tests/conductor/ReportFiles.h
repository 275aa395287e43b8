#pragma once

// The files VELTJournal writes for people and for spreadsheets, read back with the tools a user has:
// pdftotext, pdffonts and pdfinfo for a PDF, openpyxl for a workbook.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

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

// {"sheets": [names], name: {"freeze", "filter", "widths": {letter: width}, "rows": [[{type, value, date,
// format}]]}}, as openpyxl reads the workbook.
inline QJsonObject readXlsx(const QString& path) {
    const QString json = toolOutput(QStringLiteral("/usr/bin/python3"), {QStringLiteral(READ_XLSX_SCRIPT), path});
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

inline QJsonObject xlsxCell(const QJsonObject& sheet, int row, int column) {
    return sheet[QStringLiteral("rows")].toArray()[row].toArray()[column].toObject();
}

} // namespace reports::testing
