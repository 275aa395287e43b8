// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/WaveDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace desktop {

namespace {

// libsndfile reads the bytes through these callbacks, as if they were a file.
struct MemoryFile {
    // A view only: the bytes must outlive the SNDFILE that reads them.
    std::span<const std::byte> bytes;
    sf_count_t position = 0;
};

MemoryFile& memoryFile(void* userData) {
    return *static_cast<MemoryFile*>(userData);
}

sf_count_t fileLength(void* userData) {
    return static_cast<sf_count_t>(memoryFile(userData).bytes.size());
}

sf_count_t seekFile(sf_count_t offset, int whence, void* userData) {
    auto& file = memoryFile(userData);
    // Any other whence counts from the start. In a file of 100 bytes, -10 from the end gives 90,
    // and 20 past the end is held at 100.
    const sf_count_t base = whence == SEEK_CUR ? file.position : whence == SEEK_END ? fileLength(userData) : 0;
    file.position = std::clamp<sf_count_t>(base + offset, 0, fileLength(userData));
    return file.position;
}

sf_count_t readFile(void* destination, sf_count_t count, void* userData) {
    auto& file = memoryFile(userData);
    // seekFile keeps the position within the bytes, so the difference is not negative. At position
    // 90 of 100, a request for 16 gets 10, and at the end 0.
    const sf_count_t available = std::min(count, fileLength(userData) - file.position);
    std::memcpy(destination, file.bytes.data() + file.position, static_cast<std::size_t>(available));
    file.position += available;
    return available;
}

// Fills the write slot of SF_VIRTUAL_IO; decodeWave opens for reading only.
sf_count_t writeFile(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t tellFile(void* userData) {
    return memoryFile(userData).position;
}

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

} // namespace

std::optional<PcmSound> decodeWave(std::span<const std::byte> fileBytes) {
    SF_VIRTUAL_IO io{fileLength, seekFile, readFile, writeFile, tellFile};
    // Declared before the file handle and so destroyed after it: the callbacks hold a pointer to
    // this object until sf_close is done.
    MemoryFile memory{fileBytes};
    SF_INFO info{};
    const std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open_virtual(&io, SFM_READ, &info, &memory));
    if (!file || info.channels <= 0 || info.frames <= 0) {
        return std::nullopt;
    }
    PcmSound sound{info.samplerate, info.channels, {}};
    // A frame is one sample for each channel: 1000 stereo frames need 2000 samples.
    sound.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t framesRead = sf_readf_short(file.get(), sound.samples.data(), info.frames);
    // Cuts off what was not decoded: if only 900 of those 1000 frames arrive, 1800 samples stay,
    // with no silent tail.
    sound.samples.resize(static_cast<std::size_t>(framesRead * info.channels));
    return sound;
}

} // namespace desktop
