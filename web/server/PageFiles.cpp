// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/server/PageFiles.h"

#include <QDir>
#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace web {

namespace {

// Loads a fixed table of page files into memory and answers requests from there, choosing between
// plain and gzipped bytes. The constructor reads what the folder has and packs the entries marked
// for it through gzipped(); answer() then only looks the path up and lets acceptsGzip() weigh the
// request's Accept-Encoding. The kept files change nowhere after the constructor, so an answer
// refers to them instead of copying.
struct PageFile {
    std::string path;
    const char* name;
    const char* type;
    bool gzippedHere; // the library compresses the text types itself
};

const std::vector<PageFile>& pageFiles() {
    static const std::vector<PageFile> files = {
        {"/", "index.html", "text/html; charset=utf-8", false},
        {"/app.js", "app.js", "text/javascript; charset=utf-8", false},
        {"/style.css", "style.css", "text/css; charset=utf-8", false},
        {"/belbin.js", "belbin.js", "text/javascript; charset=utf-8", false},
        // WebAssembly.instantiateStreaming takes the module only with its own type.
        {"/belbin.wasm", "belbin.wasm", "application/wasm", true},
    };
    return files;
}

// The bytes gzipped at the strongest level, made once; nothing when zlib fails.
std::optional<std::string> gzipped(const std::string& plain) {
    z_stream stream{};
    // To zlib, 15 is the largest window, 32 KB, and the added 16 asks for a gzip header and
    // trailer in place of its own wrapper, the form Content-Encoding: gzip names.
    constexpr int GzipWindowBits = 15 + 16;
    constexpr int MemoryLevel = 9;
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, GzipWindowBits, MemoryLevel, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        return std::nullopt;
    }
    // deflateBound gives the worst-case size for these settings, so one deflate call with Z_FINISH
    // has room for the whole stream and no loop is needed.
    std::string packed(deflateBound(&stream, static_cast<uLong>(plain.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    const bool whole = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    // Cuts the worst-case buffer down to what was written; total_out is read before deflateEnd
    // gives the stream up.
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    if (!whole) {
        return std::nullopt;
    }
    return packed;
}

// For text of spaces alone, first stops at the end and last at the beginning, so the comparison
// fails and an empty string comes back instead of a reversed range.
std::string trimmed(const std::string& text) {
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    const auto first = std::find_if(text.begin(), text.end(), notSpace);
    const auto last = std::find_if(text.rbegin(), text.rend(), notSpace).base();
    return first < last ? std::string(first, last) : std::string();
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The name of one coding of Accept-Encoding ("gzip;q=0.5"), lower case, and its weight: 1 when it gives none, 0
// when it is no number. The weight is read in the C locale's way, whatever the process's locale.
std::pair<std::string, double> weighedCoding(const std::string& item) {
    const std::size_t parameters = item.find(';');
    const std::string name = lowered(trimmed(item.substr(0, parameters)));
    double weight = 1;
    if (parameters != std::string::npos) {
        const std::string parameter = lowered(trimmed(item.substr(parameters + 1)));
        if (parameter.rfind("q=", 0) == 0) {
            const char* end = parameter.data() + parameter.size();
            // The number must reach the end of the parameter: "q=0.5" weighs 0.5, while "q=0.5x"
            // stops at the x and counts as a refusal.
            if (std::from_chars(parameter.data() + 2, end, weight).ptr != end) {
                weight = 0;
            }
        }
    }
    return {name, weight};
}

} // namespace

// A later item of the same name replaces an earlier one, and gzip named outright outweighs the
// star wherever it stands: "gzip;q=0, *" gives gzip 0 and any 1, so the result is false, while
// "br, *" gives true.
bool acceptsGzip(const std::string& acceptEncoding) {
    std::optional<double> gzip;
    std::optional<double> any;
    std::size_t from = 0;
    while (from <= acceptEncoding.size()) {
        const std::size_t comma = std::min(acceptEncoding.find(',', from), acceptEncoding.size());
        const auto [name, weight] = weighedCoding(acceptEncoding.substr(from, comma - from));
        if (name == "gzip" || name == "x-gzip") {
            gzip = weight;
        } else if (name == "*") {
            any = weight;
        }
        // After the last item comma equals the size, so this steps past the end and stops the
        // loop.
        from = comma + 1;
    }
    return gzip ? *gzip > 0 : any && *any > 0;
}

PageFiles::PageFiles(const QString& folder) {
    for (const PageFile& file : pageFiles()) {
        QFile source(QDir(folder).filePath(QLatin1String(file.name)));
        if (!source.open(QIODevice::ReadOnly)) {
            continue;
        }
        Kept kept{source.readAll().toStdString(), file.type, {}};
        if (file.gzippedHere) {
            const std::optional<std::string> packed = gzipped(kept.bytes);
            // Packing that fails or saves nothing leaves gzipped empty, which answer() takes as a
            // file with one form only.
            if (packed && packed->size() < kept.bytes.size()) {
                kept.gzipped = *packed;
            }
        }
        files_.emplace(file.path, std::move(kept));
    }
}

std::vector<std::string> PageFiles::paths() const {
    std::vector<std::string> paths;
    for (const auto& [path, kept] : files_) {
        paths.push_back(path);
    }
    return paths;
}

// An unknown path makes at() throw std::out_of_range. The references in the answer point into
// files_, so they hold only while this PageFiles lives.
PageAnswer PageFiles::answer(const std::string& path, const std::string& acceptEncoding) const {
    const Kept& kept = files_.at(path);
    const bool eitherWay = !kept.gzipped.empty();
    const bool gzip = eitherWay && acceptsGzip(acceptEncoding);
    return {gzip ? kept.gzipped : kept.bytes, kept.type, gzip, eitherWay};
}

} // namespace web
