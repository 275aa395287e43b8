// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QPixmap>

// An icon of the program's resources, made from its pixmap: an icon made from a file name asks every
// image-format plugin what it can read, which loads them all and slows the start-up.
inline QIcon resourceIcon(const QString& path) {
    return QIcon(QPixmap(path));
}
