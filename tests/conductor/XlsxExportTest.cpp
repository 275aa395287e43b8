// SPDX-License-Identifier: GPL-3.0-or-later
// The export command's workbook, on a journal in a file and on the server, read back as a spreadsheet reads
// it: written in a Russian locale, with texts that look like the format's own codes, and on a disk that
// refuses it.

#include "tests/conductor/CommandRuns.h"
#include "tests/conductor/ReportFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <langinfo.h>
#include <locale.h>

using namespace journal;
using namespace journal::testing;
using namespace reports::testing;

namespace {

// The Russian locale of the C library, compiled once into a folder of the test's own, so that a machine
// without it generated still runs these tests; LOCPATH points the programs at it.
const QString& russianLocales() {
    static const QString folder = [] {
        const QString path = QStringLiteral(BUILD_FOLDER "/locales");
        QDir().mkpath(path);
        if (!QFileInfo::exists(path + QStringLiteral("/ru_RU.UTF-8"))) {
            toolOutput(QStringLiteral("localedef"),
                       {QStringLiteral("-i"), QStringLiteral("ru_RU"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                        path + QStringLiteral("/ru_RU.UTF-8")});
        }
        return path;
    }();
    return folder;
}

QProcessEnvironment russian() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LOCPATH"), russianLocales());
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("ru_RU.UTF-8"));
    return environment;
}

// The decimal separator of the Russian locale the programs get: a comma, or the test proves nothing.
QString russianDecimalSeparator() {
    qputenv("LOCPATH", russianLocales().toLocal8Bit());
    const locale_t locale = newlocale(LC_NUMERIC_MASK, "ru_RU.UTF-8", nullptr);
    qunsetenv("LOCPATH");
    if (locale == nullptr) {
        return {};
    }
    const QString separator = QString::fromUtf8(nl_langinfo_l(RADIXCHAR, locale));
    freelocale(locale);
    return separator;
}

QString text(const QJsonObject& cell) {
    return cell[QStringLiteral("value")].toString();
}

int columnOf(const QJsonObject& sheet, const QString& name) {
    const QJsonArray header = sheet[QStringLiteral("rows")].toArray()[0].toArray();
    for (qsizetype column = 0; column < header.size(); ++column) {
        if (text(header[column].toObject()) == name) {
            return static_cast<int>(column);
        }
    }
    ADD_FAILURE() << "no column " << name.toStdString();
    return 0;
}

// Texts that the format would read as coded characters, or that it must code itself: each surname comes
// back as it was typed. And a test left after two topics.
class WorkbookJournal : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        path = place->make();
        for (const std::string& surname : Surnames) {
            ASSERT_EQ(writeTests(path, {{.code = "К-" + std::to_string(written++), .surname = surname}}, station(),
                                 place->outbox()),
                      QString());
        }
        ASSERT_EQ(writeTests(path, {{.code = "Л-1", .surname = "Незавершенная", .topics = 2, .finish = false}},
                             station(), place->outbox()),
                  QString());
    }
    Outcome exportTo(const QString& file, const QProcessEnvironment& environment = russian(),
                     const QString& format = QStringLiteral("xlsx")) const {
        return veltJournal(withJournal(path, {QStringLiteral("export"), QStringLiteral("--format"), format,
                                              QStringLiteral("--output"), file}),
                           Passphrase + "\n", environment);
    }

    inline static const std::vector<std::string> Surnames = {"_x0041_",       "Иванова_x005F_", "Перевод\rстроки",
                                                             "Две\r\nстроки", "Петров",         "_x00e9__x0042"};
    int written = 0;
    QString path;
};

TEST_P(WorkbookJournal, InARussianLocaleTheWorkbookHasTheNumbersOfTheFormatAndOpens) {
    ASSERT_EQ(russianDecimalSeparator(), QStringLiteral(","));
    const QString file = place->file(QStringLiteral("tests.xlsx"));
    const Outcome run = exportTo(file);
    ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
    EXPECT_FALSE(run.error.contains(QStringLiteral("ERROR"))) << run.error.toStdString();
    const QJsonObject book = readXlsx(file);
    const QJsonObject wide = book[QStringLiteral("Тесты")].toObject();
    ASSERT_EQ(wide[QStringLiteral("rows")].toArray().size(), 1 + static_cast<int>(Surnames.size()) + 1);
    EXPECT_EQ(xlsxCell(wide, 1, columnOf(wide, QStringLiteral("start")))[QStringLiteral("value")].toString(),
              QStringLiteral("09:15:02"));
    EXPECT_EQ(xlsxCell(wide, 1, columnOf(wide, QStringLiteral("date")))[QStringLiteral("value")].toString(),
              QStringLiteral("2024-03-05T00:00:00"));
    // Widths with a fraction, as the library writes them.
    const QJsonObject widths = wide[QStringLiteral("widths")].toObject();
    ASSERT_FALSE(widths.isEmpty());
    for (const QJsonValue& width : widths) {
        EXPECT_GT(width.toDouble(), 3);
    }
}

TEST_P(WorkbookJournal, EveryTextComesBackAsItWasTyped) {
    const QString file = place->file(QStringLiteral("texts.xlsx"));
    const Outcome run = exportTo(file);
    ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
    const QJsonObject wide = readXlsx(file)[QStringLiteral("Тесты")].toObject();
    const int surname = columnOf(wide, QStringLiteral("surname"));
    QStringList read;
    for (int row = 1; row < wide[QStringLiteral("rows")].toArray().size(); ++row) {
        read << text(xlsxCell(wide, row, surname));
    }
    read.removeOne(QStringLiteral("Незавершенная"));
    QStringList typed;
    for (const std::string& name : Surnames) {
        typed << QString::fromStdString(name);
    }
    read.sort();
    typed.sort();
    EXPECT_EQ(read, typed);
}

TEST_P(WorkbookJournal, TopicsNeverReachedAreEmptyCellsAndAnsweredZerosStayZeros) {
    const QString workbook = place->file(QStringLiteral("topics.xlsx"));
    const QString csv = place->file(QStringLiteral("topics.csv"));
    ASSERT_EQ(exportTo(workbook).exitCode, 0);
    ASSERT_EQ(exportTo(csv, russian(), QStringLiteral("csv")).exitCode, 0);
    const QJsonObject wide = readXlsx(workbook)[QStringLiteral("Тесты")].toObject();
    const std::vector<Row> rows = readCsv(csv, QLatin1Char(';'));
    // The unfinished test, in whichever row it is.
    const int code = columnOf(wide, QStringLiteral("code"));
    int sheetRow = 0;
    for (int row = 1; row < wide[QStringLiteral("rows")].toArray().size(); ++row) {
        sheetRow = text(xlsxCell(wide, row, code)) == QStringLiteral("Л-1") ? row : sheetRow;
    }
    ASSERT_GT(sheetRow, 0);
    const auto csvRow = std::find_if(rows.begin(), rows.end(), [&](const Row& row) {
        return row.at(static_cast<std::size_t>(code)) == QStringLiteral("Л-1");
    });
    ASSERT_NE(csvRow, rows.end());
    const struct {
        const char* column;
        QJsonValue value;
    } cases[] = {
        {"T2S2", 9},
        {"T2S3", 0},
        {"T1S8_struck", 1},
        {"T2S8_struck", 0}, // answered
        {"T3S1", QJsonValue::Null},
        {"T7S8", QJsonValue::Null}, // never reached
        {"T3S1_struck", QJsonValue::Null},
        {"T7S8_struck", QJsonValue::Null},
    };
    for (const auto& c : cases) {
        const int column = columnOf(wide, QString::fromLatin1(c.column));
        EXPECT_EQ(xlsxCell(wide, sheetRow, column)[QStringLiteral("value")], c.value) << c.column;
        const QString csvCell = csvRow->at(static_cast<std::size_t>(column));
        EXPECT_EQ(csvCell, c.value.isNull() ? QString() : QString::number(c.value.toInt())) << c.column;
    }
}

// A file-size limit the workbook's working files exceed: the export fails, says why in Russian and what to
// do, prints none of the library's own lines and leaves no file.
TEST_P(WorkbookJournal, AWorkbookTheDiskRefusesIsAReasonInRussianAndNoFile) {
    const QString file = place->file(QStringLiteral("refused.xlsx"));
    QProcessEnvironment environment = russian();
    const QString limited = QStringLiteral("ulimit -f 64; trap '' XFSZ; exec \"$@\"");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(
        QStringLiteral("/bin/bash"),
        QStringList{QStringLiteral("-c"), limited, QStringLiteral("bash"), QStringLiteral(VELTJOURNAL_EXECUTABLE)} +
            withJournal(path, {QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("xlsx"),
                               QStringLiteral("--output"), file}));
    ASSERT_TRUE(process.waitForStarted());
    process.write(Passphrase + "\n");
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString error = QString::fromUtf8(process.readAllStandardError());
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(error.contains(QStringLiteral("файл больше, чем здесь разрешено записывать")) &&
                error.contains(QStringLiteral("выберите другую папку")))
        << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("[ERROR]"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("System error"))) << error.toStdString();
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList({QStringLiteral("refused.xlsx*")}, QDir::Files),
              QStringList());
}

INSTANTIATE_FOR_BOTH_ENGINES(WorkbookJournal);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
