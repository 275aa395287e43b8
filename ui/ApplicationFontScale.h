// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/PageScale.h"

#include <QFont>

// The windows that the page opens (the chart's menu, the save dialog, the message boxes) take the
// application's font rather than the page's: scaled with the page, so that their texts grow with it on a
// large screen. The font of before comes back when the scale goes.
class ApplicationFontScale {
public:
    ApplicationFontScale();
    ~ApplicationFontScale();
    ApplicationFontScale(const ApplicationFontScale&) = delete;
    ApplicationFontScale& operator=(const ApplicationFontScale&) = delete;

    void setScale(const pagescale::PageScale& scale);

private:
    QFont designed_;
};
