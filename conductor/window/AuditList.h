// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journal/AuditLog.h"

#include <QWidget>

class QLabel;
class QTableWidget;

namespace conductor {

// The conductor's audit on screen: an entry a row (number, time, action, details), and above them, in red, why the
// chain does not hold when it does not, with the entries from the broken one on marked as not to be trusted.
class AuditList : public QWidget {
    Q_OBJECT
public:
    explicit AuditList(QWidget* parent = nullptr);
    void show(const journal::AuditReading& reading);

private:
    QLabel* problem_;
    QTableWidget* table_;
};

} // namespace conductor
