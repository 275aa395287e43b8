// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ApplicationFontScale.h"

#include "ui/ScaledPage.h"

#include <QApplication>

// Sets the application-wide font by page scale; each scaling starts from the font captured at
// construction, so repeated scalings never compound.
ApplicationFontScale::ApplicationFontScale() : designed_(QApplication::font()) {}

ApplicationFontScale::~ApplicationFontScale() {
    QApplication::setFont(designed_);
}

void ApplicationFontScale::setScale(const pagescale::PageScale& scale) {
    QApplication::setFont(scaledFont(scale, designed_));
}
