// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace desktop {

// A decoded sound: 16-bit signed samples, channels interleaved.
struct PcmSound {
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;

    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Decodes a sound file held in memory (any format libsndfile reads, among them the MS-ADPCM and 8-bit PCM
// WAVE files of the program); nothing when the bytes are not a sound file.
std::optional<PcmSound> decodeWave(std::span<const std::byte> fileBytes);

} // namespace desktop
