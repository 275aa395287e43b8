// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desktop/Desktop.h"

#include <memory>

class QWidget;

namespace desktop {

// The desktop of the platform the program was built for, acting on the given top-level window.
std::unique_ptr<Desktop> createDesktop(QWidget& window);

} // namespace desktop
