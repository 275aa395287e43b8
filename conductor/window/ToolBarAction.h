// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A tool-bar button of the window's views, with its shortcut named in its tool tip.

#include <QAction>
#include <QKeySequence>
#include <QString>
#include <QToolBar>

namespace conductor {

inline QAction* addTool(QToolBar* bar, const QString& name, const QString& text, const QKeySequence& shortcut) {
    QAction* action = bar->addAction(text);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    action->setToolTip(QStringLiteral("%1 (%2)").arg(text, shortcut.toString(QKeySequence::NativeText)));
    return action;
}

} // namespace conductor
