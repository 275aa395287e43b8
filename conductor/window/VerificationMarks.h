// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the window marks a test that failed its verification at reading, wherever it shows one: a red row with the
// reason as its tooltip in the table, the reason above the test's view.

#include <QString>
#include <QVariant>

namespace conductor {

// The row's colours and tooltip of a test with this problem (empty when it passed) for a model's role; an
// invalid value for every other role, and for a test that passed.
QVariant verificationMark(const QString& problem, int role);

// The sentence that says why the test is marked and what to do.
QString verificationNote(const QString& problem);

} // namespace conductor
