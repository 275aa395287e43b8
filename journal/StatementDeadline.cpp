// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/StatementDeadline.h"

#include "journal/SocketShutdown.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstring>

namespace journal {

namespace {

std::optional<int> serverSocket(const QVariant& driverHandle) {
    // Qt names the type by libpq's own name of the structure.
    const char* type = driverHandle.typeName();
    // An invalid variant has no type name to compare, so validity is tested before strcmp runs.
    if (!driverHandle.isValid() || (std::strcmp(type, "PGconn*") != 0 && std::strcmp(type, "pg_conn*") != 0)) {
        return std::nullopt;
    }
    PGconn* connection = *static_cast<PGconn* const*>(driverHandle.constData());
    const int socket = connection != nullptr ? PQsocket(connection) : -1;
    return socket >= 0 ? std::optional<int>(socket) : std::nullopt;
}

} // namespace

// The thread starts inside the initializer list and uses the mutex, the condition and the flags at
// once, so watcher_ must stay the last member declared.
StatementDeadline::StatementDeadline(std::chrono::milliseconds limit) : limit_(limit), watcher_([this] { watch(); }) {}

StatementDeadline::~StatementDeadline() {
    {
        // Setting the flag under the mutex keeps the watcher from missing it between its test and
        // its wait.
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_one();
    watcher_.join();
}

// There is one slot for a socket, so guarded calls must not overlap or nest on the same object.
void StatementDeadline::guard(const QVariant& driverHandle, const std::function<void()>& body) {
    const std::optional<int> socket = serverSocket(driverHandle);
    if (!socket) {
        body();
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        socket_ = socket;
        // The earlier bound wins: with a limit of 30 s and a closing moment 5 s away, the
        // statement gets 5 s.
        deadline_ = std::min(std::chrono::steady_clock::now() + limit_,
                             endAllBy_.value_or(std::chrono::steady_clock::time_point::max()));
    }
    changed_.notify_one();
    // Runs also when body throws. Taking the mutex means the watcher cannot shut down this socket
    // number after guard returns, when the driver may have closed it and the system reused it.
    struct Disarm {
        StatementDeadline& deadline;
        ~Disarm() {
            const std::lock_guard lock(deadline.mutex_);
            deadline.socket_.reset();
        }
    } disarm{*this};
    body();
}

void StatementDeadline::endAllBy(std::chrono::steady_clock::time_point moment) {
    {
        const std::lock_guard lock(mutex_);
        endAllBy_ = moment;
        // Shortens the statement running now; later ones take the bound from endAllBy_ in guard.
        deadline_ = std::min(deadline_, moment);
    }
    changed_.notify_one();
}

void StatementDeadline::watch() {
    std::unique_lock lock(mutex_);
    while (!ending_) {
        if (!socket_) {
            changed_.wait(lock);
            continue;
        }
        if (std::chrono::steady_clock::now() < deadline_) {
            changed_.wait_until(lock, deadline_);
            continue;
        }
        // Only the socket is shut down, never closed: the driver still owns it and closes it itself.
        shutdownSocket(*socket_);
        // Without this the loop would find the same expired deadline again and spin without ever
        // releasing the mutex, which Disarm needs.
        socket_.reset();
    }
}

} // namespace journal
