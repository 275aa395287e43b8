// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// VELTJournal run as a conductor runs it, and the CSV files it writes read back.

#include "tests/support/JournalFiles.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace journal::testing {

// Runs the VELTJournal executable to its end and returns its exit code and both outputs, and reads
// back the CSV files it writes. withJournal adds --passphrase-stdin, which goes with the
// passphrase line veltJournal sends by default. An exit code of -1 stands for a process that
// crashed.
struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QString error;
};

inline Outcome veltJournal(const QStringList& arguments, const QByteArray& input = Passphrase + "\n",
                           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VELTJOURNAL_EXECUTABLE), arguments);
    EXPECT_TRUE(process.waitForStarted());
    process.write(input);
    // Ends the input, so a command that reads further gets an end of file and does not wait.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}

inline QStringList withJournal(const QString& path, QStringList arguments) {
    // The options go last, which keeps the command's verb in front.
    return arguments << QStringLiteral("--journal") << path << QStringLiteral("--passphrase-stdin");
}

using Row = std::vector<QString>;

// RFC 4180 read back: quoted cells with doubled quotes, lines ended by CR LF.
inline std::vector<Row> parseCsv(const QString& text, QChar separator) {
    std::vector<Row> rows;
    Row row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Must come before the test for a closing quote: in "a""b" the pair gives one quote
            // and the cell reads a"b.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                cell += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == separator) {
            row.push_back(cell);
            cell.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            row.push_back(cell);
            rows.push_back(row);
            row.clear();
            cell.clear();
            ++i;
        } else {
            cell += c;
        }
    }
    // Rows are stored only at CR LF, so an unfinished last one would be lost unnoticed without
    // this check.
    EXPECT_TRUE(cell.isEmpty() && row.empty()) << "the last line is not ended by CR LF";
    return rows;
}

inline std::vector<Row> readCsv(const QString& path, QChar separator) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
    // Passes over the three bytes of the mark, which would otherwise become part of the first
    // cell.
    return parseCsv(QString::fromUtf8(bytes.mid(3)), separator);
}

} // namespace journal::testing
