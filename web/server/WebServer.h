// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// VELTWeb's HTTP side: the page's few files and the API of the browser's questionnaire, with the bounds every
// request keeps (body, headers, time, sessions opened per address) and the headers that keep the page to its own
// origin. A request refused answers 4xx with a short reason and changes nothing.

#include "web/server/BrowserSessions.h"

#include <QString>

#include <memory>

namespace web {

struct ServerSettings {
    QString host;
    int port = 0;
    QString certificate; // empty: plain HTTP, only on the loopback address
    QString privateKey;
    QString pageFolder;
    int threads = 32;
    int sessionsPerAddressPerMinute = 20;
};

// Serves until the process is stopped; false (with the reason) when it cannot listen.
bool serve(const ServerSettings& settings, BrowserSessions& sessions, QString& problem);

} // namespace web
