// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QIcon>

// The glyph of the Enter and Esc buttons: one tick, green on Enter, red on Esc. It is drawn at whatever size
// the button asks for, so that it grows with the page: a picture of a fixed size would never be enlarged by
// QIcon and would stay as small as it was drawn.
QIcon tickGlyph(const QColor& colour);

inline const QColor EnterTickColour{0x1E, 0x9E, 0x2E};
inline const QColor ExitTickColour{0xD0, 0x20, 0x20};
