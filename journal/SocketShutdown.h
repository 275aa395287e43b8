// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace journal {

// Shuts a connected socket down in both directions without closing it, so that whoever waits on it returns
// at once while its owner still closes it itself. One implementation per platform.
void shutdownSocket(int socket);

} // namespace journal
