// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVariant>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace journal {

// The client's own time limit on a server's statements. The server's limits (statement_timeout,
// lock_timeout) end a statement the server is working on, but not one a server never answers because its
// processes are stopped: the connection stays up, the network acknowledges, and the driver would wait for
// ever. A watch of its own thread cuts the connection of a statement that outlives the limit, so that the
// driver returns with a lost connection and the station keeps the step.
class StatementDeadline {
public:
    explicit StatementDeadline(std::chrono::milliseconds limit);
    ~StatementDeadline();
    StatementDeadline(const StatementDeadline&) = delete;
    StatementDeadline& operator=(const StatementDeadline&) = delete;

    // Runs body, which uses the connection whose driver handle is given (for a server, libpq's PGconn*);
    // any other handle runs body unwatched.
    void guard(const QVariant& driverHandle, const std::function<void()>& body);
    // Any thread: no statement guarded now or later runs past moment (the bound of a closing program).
    void endAllBy(std::chrono::steady_clock::time_point moment);

private:
    void watch();

    const std::chrono::milliseconds limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<int> socket_;
    std::chrono::steady_clock::time_point deadline_{};
    std::optional<std::chrono::steady_clock::time_point> endAllBy_;
    bool ending_ = false;
    std::thread watcher_;
};

} // namespace journal
