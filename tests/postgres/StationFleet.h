// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Many headless stations (station_driver) at once against one journal, each a process with a data folder
// and so an outbox of its own, and what they said when they ended.

#include <QDir>
#include <QHash>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <memory>
#include <vector>

namespace journal::testing {

// Runs several station processes side by side and gathers what each printed. The constructor
// starts them with a data folder apiece under one temporary folder; finish() then waits for them
// in starting order and turns their output lines into one report per station. While they run,
// outboxRows() can look into a station's outbox file from outside. Stations still running when the
// fleet is destroyed are killed before their folders go.
struct StationReport {
    int exitCode = -1;
    QHash<QString, std::array<int, 8>> totals; // by code
    std::vector<double> topicMs;
    // Stays -1 when the station printed no outbox line, which tells that apart from an emptied
    // outbox, 0.
    qint64 outboxLeft = -1;
    qint64 queuedMost = 0;
    QString failure;
    QString errors;
};

class StationFleet {
public:
    StationFleet(const QString& driver, const QString& location, int stations, int tests, int pauseMs,
                 bool timed = false) {
        for (int number = 1; number <= stations; ++number) {
            auto process = std::make_unique<QProcess>();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // The driver keeps its outbox under this folder, so without a separate value the
            // stations would share one outbox file.
            environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome(number));
            process->setProcessEnvironment(environment);
            // The number is padded to two digits: station 3 is S03, while its folder is station-3.
            QStringList arguments = {location, QStringLiteral("S%1").arg(number, 2, 10, QLatin1Char('0')),
                                     QString::number(tests), QString::number(pauseMs)};
            if (timed) {
                arguments << QStringLiteral("--timed");
            }
            // Returns without waiting for the station to end, so the stations overlap. A driver
            // that cannot be started shows up in finish() as exit code -1.
            process->start(driver, arguments);
            processes_.push_back(std::move(process));
        }
    }
    ~StationFleet() {
        for (const auto& process : processes_) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                // The killed process must be gone before home_ removes the folder it writes in.
                process->waitForFinished();
            }
        }
    }
    StationFleet(const StationFleet&) = delete;
    StationFleet& operator=(const StationFleet&) = delete;

    // Waits for every station to end (at most timeoutMs in all) and reads what each printed.
    std::vector<StationReport> finish(int timeoutMs) {
        std::vector<StationReport> reports;
        for (const auto& process : processes_) {
            StationReport report;
            // A station that timed out, crashed or did not start keeps exit code -1, but whatever
            // it printed is still read below.
            if (process->waitForFinished(timeoutMs) && process->exitStatus() == QProcess::NormalExit) {
                report.exitCode = process->exitCode();
            }
            report.errors = QString::fromUtf8(process->readAllStandardError());
            for (const QString& line : QString::fromUtf8(process->readAllStandardOutput()).split(QLatin1Char('\n'))) {
                const QStringList words = line.split(QLatin1Char(' '));
                // Splitting gives at least one word, an empty one for the text after the last
                // newline, so front() has something to refer to.
                const QString& what = words.front();
                // Ten words are the tag, the code and eight totals, so role 0 is read from
                // words[2] and role 7 from words[9].
                if (what == QStringLiteral("test") && words.size() == 10) {
                    std::array<int, 8> totals{};
                    for (std::size_t role = 0; role < totals.size(); ++role) {
                        totals[role] = words[static_cast<qsizetype>(role) + 2].toInt();
                    }
                    report.totals.insert(words[1], totals);
                } else if (what == QStringLiteral("topic") && words.size() == 2) {
                    report.topicMs.push_back(words[1].toDouble());
                } else if (what == QStringLiteral("outbox") && words.size() == 2) {
                    report.outboxLeft = words[1].toLongLong();
                } else if (what == QStringLiteral("queued-max") && words.size() == 2) {
                    report.queuedMost = words[1].toLongLong();
                } else if (what == QStringLiteral("failed")) {
                    report.failure = line;
                }
            }
            reports.push_back(report);
        }
        return reports;
    }

    int size() const { return static_cast<int>(processes_.size()); }
    QString outboxOf(int number) const {
        // Must match the station's default outbox path under XDG_DATA_HOME; otherwise outboxRows()
        // finds no file and returns 0.
        return QDir(dataHome(number)).filePath(QStringLiteral("VELT/VELTBelbin/outbox.sqlite"));
    }
    // The steps still in a station's outbox, read as another program would.
    qint64 outboxRows(int number) const {
        const QString name = QStringLiteral("fleet-outbox-%1").arg(number);
        qint64 rows = 0;
        {
            // db and query live in this inner block because removeDatabase() needs every use of
            // the connection to be gone.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(outboxOf(number));
            // Read-only keeps the look from changing the outbox, and the timeout waits up to five
            // seconds for a lock the station holds.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
            if (QFileInfo::exists(outboxOf(number)) && db.open()) {
                QSqlQuery query(db);
                // A failed count gives 0, as does a file that is missing or does not open.
                rows = query.exec(QStringLiteral("SELECT count(*) FROM outbox")) && query.next()
                           ? query.value(0).toLongLong()
                           : 0;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return rows;
    }

private:
    QString dataHome(int number) const { return home_.filePath(QStringLiteral("station-%1").arg(number)); }

    // Declared before processes_, so it is destroyed after them.
    QTemporaryDir home_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

} // namespace journal::testing
