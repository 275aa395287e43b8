// SPDX-License-Identifier: GPL-3.0-or-later
#include "SocketShutdown.h"

#include <sys/socket.h>

namespace journal {

void shutdownSocket(int socket) {
    ::shutdown(socket, SHUT_RDWR);
}

} // namespace journal
