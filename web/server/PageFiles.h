// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The page's own files, read once at the start and kept in memory, and nothing else is ever served. The HTTP
// library compresses text for a browser that takes it, but not the WebAssembly module, the largest of them by far:
// that one is also kept gzipped, compressed once here, and sent so to a browser that accepts gzip.

#include <QString>

#include <map>
#include <string>
#include <vector>

namespace web {

// What one request for a file of the page is answered with.
struct PageAnswer {
    const std::string& bytes;
    const std::string& type;
    bool gzipped;         // the bytes are the file gzipped: Content-Encoding: gzip
    bool servedEitherWay; // the answer depends on Accept-Encoding: Vary names it
};

class PageFiles {
public:
    // The files found in folder; one missing is not served.
    explicit PageFiles(const QString& folder);

    // The paths of the files found, each once.
    std::vector<std::string> paths() const;

    // The answer to a request for path, one of paths(), that sent acceptEncoding (empty when it sent none).
    PageAnswer answer(const std::string& path, const std::string& acceptEncoding) const;

private:
    struct Kept {
        std::string bytes;
        std::string type;
        std::string gzipped; // empty: the file is only kept as it is
    };
    std::map<std::string, Kept> files_;
};

// Whether a request's Accept-Encoding takes gzip: named, or * without gzip itself refused, with a weight above 0.
bool acceptsGzip(const std::string& acceptEncoding);

} // namespace web
