// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A plain connection to a journal, as another program would look at it or change it: its file, or its database
// on the server. It asserts nothing, so that GoogleTest and Qt Test cases share it; each says what it needs of
// the answers.

#include "journal/JournalLocation.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QVariant>

namespace journal::testing {

class RawJournal {
public:
    explicit RawJournal(const QString& location) : name_(QStringLiteral("raw-") + QUuid::createUuid().toString()) {
        const JournalLocation place(location);
        if (!place.usable()) {
            problem_ = place.problem();
            return;
        }
        if (const std::optional<ServerAddress>& address = place.serverAddress()) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
            db.setHostName(address->host);
            db.setPort(address->port);
            db.setUserName(address->user);
            db.setDatabaseName(address->database);
            if (!db.open()) {
                problem_ = db.lastError().text();
            }
            return;
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(location);
        if (!db.open()) {
            problem_ = db.lastError().text();
        }
    }
    ~RawJournal() {
        QSqlDatabase::database(name_).close();
        QSqlDatabase::removeDatabase(name_);
    }
    RawJournal(const RawJournal&) = delete;
    RawJournal& operator=(const RawJournal&) = delete;

    // Why the connection did not open; empty when it did.
    QString problem() const { return problem_; }

    // Runs one statement with its values bound in order; returns why it failed, empty when it did not.
    QString run(const QString& sql, const QVariantList& values = {}) const {
        QSqlQuery query(QSqlDatabase::database(name_));
        if (values.isEmpty()) {
            return query.exec(sql) ? QString() : query.lastError().text();
        }
        if (!query.prepare(sql)) {
            return query.lastError().text();
        }
        for (const QVariant& value : values) {
            query.addBindValue(value);
        }
        return query.exec() ? QString() : query.lastError().text();
    }
    // Every row of the query, each as its values' texts and bytes one after another; nothing, and why, when the
    // query fails.
    QByteArray rows(const QString& sql, QString* problem = nullptr) const {
        QSqlQuery query(QSqlDatabase::database(name_));
        QByteArray bytes;
        if (!query.exec(sql)) {
            if (problem != nullptr) {
                *problem = query.lastError().text();
            }
            return bytes;
        }
        while (query.next()) {
            for (int i = 0; i < query.record().count(); ++i) {
                bytes += query.value(i).toByteArray() + '|';
            }
            bytes += '\n';
        }
        return bytes;
    }
    // The first value of the statement's first row; nothing when it has none or fails.
    QVariant value(const QString& sql) const {
        QSqlQuery query(QSqlDatabase::database(name_));
        if (query.exec(sql) && query.next()) {
            return query.value(0);
        }
        return {};
    }

private:
    QString name_;
    QString problem_;
};

} // namespace journal::testing
