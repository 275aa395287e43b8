// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/SocketShutdown.h"

#include <sys/socket.h>

namespace journal {

void shutdownSocket(int socket) {
    ::shutdown(socket, SHUT_RDWR);
}

} // namespace journal
