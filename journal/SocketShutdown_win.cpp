// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/SocketShutdown.h"

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <winsock2.h>

namespace journal {

// libpq hands the socket over as an int; on Windows it is a SOCKET.
void shutdownSocket(int socket) {
    ::shutdown(static_cast<SOCKET>(socket), SD_BOTH);
}

} // namespace journal
