// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/Win32Desktop.h"
#include "tests/win32/Checks.h"
#include "tests/win32/ImportPatch.h"
#include "tests/win32/TestWindow.h"
#include "tests/win32/Win32Tests.h"

#include <mmsystem.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace win32test {

namespace {

// Checks the WAVE and BITMAP resources in the program's own executable and what the desktop does
// with them. The raw bytes go through small bounds-checked readers that give zero or empty text
// past the end, so a missing or short resource shows up as a failed check. Sounds are checked by
// their header and by recording the arguments that reach PlaySoundA; bitmaps by comparing
// loadBitmap with a separate decoder, pixel by pixel. The recorder shares playRequests and
// playSoundImport with the checks, and the pointer must be set before a sound is played.
constexpr const char* WaveType = "WAVE";
// Format tags of the WAVE format chunk.
constexpr unsigned MsAdpcm = 2;
constexpr unsigned Pcm = 1;

// The null module means the program's executable. The span points into its loaded image, so nobody
// has to free it; a resource that is not found gives an empty span.
std::span<const unsigned char> resourceBytes(const char* name, const char* type) {
    HRSRC found = FindResourceA(nullptr, name, type);
    HGLOBAL loaded = found != nullptr ? LoadResource(nullptr, found) : nullptr;
    if (loaded == nullptr) {
        return {};
    }
    return {static_cast<const unsigned char*>(LockResource(loaded)), SizeofResource(nullptr, found)};
}

// Copies with memcpy because the offset need not be aligned for T, and relies on the processor
// being little-endian, as on Windows. A value that would run past the end reads as zero.
template <typename T> T readLittleEndian(std::span<const unsigned char> bytes, std::size_t offset) {
    T value{};
    if (offset + sizeof value <= bytes.size()) {
        std::memcpy(&value, bytes.data() + offset, sizeof value);
    }
    return value;
}

std::string fourCC(std::span<const unsigned char> bytes, std::size_t offset) {
    return offset + 4 <= bytes.size() ? std::string(reinterpret_cast<const char*>(bytes.data() + offset), 4) : "";
}

// All zeros stand for bytes that are no RIFF WAVE or have no 'fmt ' chunk. checkWave then fails,
// since it wants one channel.
struct WaveHeader {
    unsigned formatTag = 0;
    unsigned channels = 0;
    unsigned sampleRate = 0;
    unsigned bitsPerSample = 0;
    double seconds = 0;
};

// Reads the 'fmt ', 'fact' and 'data' chunks of a RIFF WAVE image. The length comes from the sample count
// of 'fact' when there is one (compressed formats), otherwise from the data size and the byte rate.
WaveHeader readWaveHeader(std::span<const unsigned char> riff) {
    WaveHeader header;
    if (fourCC(riff, 0) != "RIFF" || fourCC(riff, 8) != "WAVE") {
        return header;
    }
    std::uint32_t byteRate = 0, dataBytes = 0, factSamples = 0;
    // Chunks start after the 12 bytes of "RIFF", size and "WAVE". The loop goes on only while a
    // whole 8-byte chunk header is left.
    for (std::size_t chunk = 12; chunk + 8 <= riff.size();) {
        const std::string id = fourCC(riff, chunk);
        const auto size = readLittleEndian<std::uint32_t>(riff, chunk + 4);
        const std::size_t body = chunk + 8;
        if (id == "fmt ") {
            // Offsets within the 'fmt ' body: tag 0, channels 2, sample rate 4, byte rate 8, bits
            // per sample 14. The two bytes at 12 hold the block alignment, which is not needed
            // here.
            header.formatTag = readLittleEndian<std::uint16_t>(riff, body);
            header.channels = readLittleEndian<std::uint16_t>(riff, body + 2);
            header.sampleRate = readLittleEndian<std::uint32_t>(riff, body + 4);
            byteRate = readLittleEndian<std::uint32_t>(riff, body + 8);
            header.bitsPerSample = readLittleEndian<std::uint16_t>(riff, body + 14);
        } else if (id == "fact") {
            factSamples = readLittleEndian<std::uint32_t>(riff, body);
        } else if (id == "data") {
            dataBytes = size;
        }
        // A chunk of odd size is followed by a pad byte that its size does not count: a body at 20
        // with size 5 puts the next chunk at 26. Without the extra byte every later id would be
        // read one byte off.
        chunk = body + size + (size & 1u);
    }
    if (factSamples != 0 && header.sampleRate != 0) {
        // For example, 46305 samples at 22050 Hz last 2.1 s.
        header.seconds = static_cast<double>(factSamples) / header.sampleRate;
    } else if (byteRate != 0) {
        // For 8-bit mono at 22050 Hz the byte rate is 22050, so 41895 data bytes last 1.9 s.
        header.seconds = static_cast<double>(dataBytes) / byteRate;
    }
    return header;
}

BOOL CALLBACK collectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR names) {
    // A resource with a numeric id passes that number in place of a pointer, and building a string
    // from it would read a meaningless address.
    if (!IS_INTRESOURCE(name)) {
        reinterpret_cast<std::vector<std::string>*>(names)->emplace_back(name);
    }
    return TRUE;
}

// Sorted, so that callers can compare with a fixed list whatever the order of enumeration.
// Resources with numeric ids are left out, and a type without resources gives an empty list.
std::vector<std::string> resourceNames(LPCSTR type) {
    std::vector<std::string> names;
    EnumResourceNamesA(nullptr, type, collectName, reinterpret_cast<LONG_PTR>(&names));
    std::ranges::sort(names);
    return names;
}

// Decodes a BITMAP resource (a DIB without its file header: info header, palette, rows bottom to top) of
// 4 bits per pixel to 0xAARRGGBB, top to bottom: what loadBitmap must give, worked out without GDI.
desktop::Bitmap decodeFourBitDib(std::span<const unsigned char> dib) {
    const auto headerSize = readLittleEndian<std::uint32_t>(dib, 0);
    const auto width = readLittleEndian<std::int32_t>(dib, 4);
    const auto height = readLittleEndian<std::int32_t>(dib, 8);
    const auto bits = readLittleEndian<std::uint16_t>(dib, 14);
    const auto coloursUsed = readLittleEndian<std::uint32_t>(dib, 32);
    // A negative height would mean rows stored top to bottom, which the row arithmetic below does
    // not handle. The empty result makes the caller's check fail.
    if (bits != 4 || width <= 0 || height <= 0) {
        return {};
    }
    const std::size_t palette = headerSize;
    // Zero colours used means the full palette of 16 entries, 4 bytes each: after a 40-byte header
    // the pixels then start at 40 + 64 = 104.
    const std::size_t pixels = palette + 4 * (coloursUsed != 0 ? coloursUsed : 16u);
    // Rows are padded to a multiple of 4 bytes. At width 18 that is 72 bits, (72 + 31) / 32 = 3
    // words, so 12 bytes although the pixels fill only 9.
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    desktop::Bitmap bitmap{width, height, {}};
    for (int row = 0; row < height; ++row) {
        // The bottom row is stored first: with height 14, output row 0 comes from stored row 13.
        const std::size_t rowStart = pixels + stride * static_cast<std::size_t>(height - 1 - row);
        for (int column = 0; column < width; ++column) {
            const auto pair = readLittleEndian<std::uint8_t>(dib, rowStart + static_cast<std::size_t>(column / 2));
            // The high half of a byte is the left pixel: 0x3A gives index 3, then index 10.
            const unsigned index = column % 2 == 0 ? pair >> 4 : pair & 0x0Fu;
            // A palette entry is stored as blue, green, red, reserved, so read as a little-endian
            // number it is already 0x00RRGGBB once the reserved byte is masked off.
            const auto bgr = readLittleEndian<std::uint32_t>(dib, palette + 4 * index) & 0x00FFFFFFu;
            bitmap.pixels.push_back(0xFF000000u | bgr);
        }
    }
    return bitmap;
}

std::string sizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

void checkWave(const char* name, unsigned formatTag, unsigned bits, double seconds) {
    const WaveHeader wave = readWaveHeader(resourceBytes(name, WaveType));
    const bool formatRight =
        wave.formatTag == formatTag && wave.channels == 1 && wave.sampleRate == 22050 && wave.bitsPerSample == bits;
    check(formatRight, std::string(name) + " is a mono 22050 Hz WAVE of format " + std::to_string(formatTag),
          "format " + std::to_string(wave.formatTag) + ", " + std::to_string(wave.channels) + " channel(s), " +
              std::to_string(wave.sampleRate) + " Hz, " + std::to_string(wave.bitsPerSample) + " bits");
    // The tolerance lets the expected length be written rounded to a tenth of a second.
    check(std::abs(wave.seconds - seconds) < 0.06, std::string(name) + " lasts about " + std::to_string(seconds) + " s",
          std::to_string(wave.seconds) + " s");
}

struct PlayRequest {
    std::string name;
    HMODULE module;
    DWORD flags;
};
std::vector<PlayRequest> playRequests;
const ImportPatch* playSoundImport = nullptr;

BOOL WINAPI recordPlaySound(LPCSTR name, HMODULE module, DWORD flags) {
    // The name is copied, so the record does not depend on how long the caller keeps its text.
    // Null is stored as empty text, because a std::string cannot be built from a null pointer.
    playRequests.push_back({name != nullptr ? name : "", module, flags});
    return playSoundImport->original<decltype(&PlaySoundA)>()(name, module, flags);
}

// PlaySoundA returns at once under Wine even when it does not play, so its arguments say more than its result.
void checkPlay(desktop::Win32Desktop& desktop, std::string_view sound, const std::string& expectedName) {
    // Half of the shorter clip: a blocking play could not return before its sound ends.
    constexpr std::chrono::milliseconds WellUnderTheClip{900};
    playRequests.clear();
    // A steady clock, so that a change of the system time cannot distort the measurement.
    const auto started = std::chrono::steady_clock::now();
    desktop.playSound(sound);
    const auto took = std::chrono::steady_clock::now() - started;
    check(took < WellUnderTheClip, "playing " + std::string(sound) + " returns without waiting for the sound",
          std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) + " ms");
    // The flags are compared as a whole, so an additional flag fails just as a missing one does.
    // The module must be the program's own handle; null would not match.
    const bool asked = playRequests.size() == 1 && playRequests[0].name == expectedName &&
                       playRequests[0].module == GetModuleHandleW(nullptr) &&
                       playRequests[0].flags == (SND_RESOURCE | SND_ASYNC);
    check(asked, "PlaySoundA plays \"" + expectedName + "\" from the program's resources, asynchronously",
          std::to_string(playRequests.size()) + " call(s)" +
              (playRequests.empty() ? "" : ", \"" + playRequests[0].name + "\""));
}

} // namespace

void testSoundResources() {
    check(resourceNames(WaveType) == std::vector<std::string>{"ID_FINISH", "ID_START"},
          "the WAVE resources are ID_FINISH and ID_START");
    checkWave("ID_START", MsAdpcm, 4, 2.1);
    checkWave("ID_FINISH", Pcm, 8, 1.9);
    // Resource names are looked up without regard to case. This matters because the start sound is
    // requested as "ID_start" below, while the resource is listed as ID_START.
    check(FindResourceA(nullptr, "ID_start", WaveType) == FindResourceA(nullptr, "ID_START", WaveType),
          "the name \"ID_start\" finds the WAVE resource ID_START");

    TestWindow window;
    desktop::Win32Desktop desktop(window.handle());
    {
        const ImportPatch patch("winmm.dll", "PlaySoundA", reinterpret_cast<void*>(&recordPlaySound));
        playSoundImport = &patch;
        check(patch.active(), "the program imports PlaySoundA");
        checkPlay(desktop, desktop::StartSound, "ID_start");
        checkPlay(desktop, desktop::FinishSound, "ID_FINISH");
        // Cleared before the patch is destroyed at the end of the block, so the pointer does not
        // outlive what it points to.
        playSoundImport = nullptr;
    }
    // A null name stops the sound still playing; the asynchronous clips would otherwise run on
    // into the next tests.
    PlaySoundA(nullptr, nullptr, 0);
}

void testBitmapResources() {
    check(resourceNames(RT_BITMAP) == std::vector<std::string>{"CHECKBOX", "UNCHECKBOX"},
          "the BITMAP resources are CHECKBOX and UNCHECKBOX");
    TestWindow window;
    desktop::Win32Desktop desktop(window.handle());
    for (std::string_view name : {desktop::TickBitmap, desktop::EmptyBoxBitmap}) {
        // LoadBitmapA and FindResourceA need a terminated string, which a string_view does not
        // promise.
        const std::string resource(name);
        HBITMAP handle = LoadBitmapA(GetModuleHandleW(nullptr), resource.c_str());
        // Stays zero if the bitmap cannot be loaded, so the size check then fails and reports 0 x
        // 0.
        BITMAP size{};
        GetObjectW(handle, sizeof size, &size);
        DeleteObject(handle);
        check(size.bmWidth == 18 && size.bmHeight == 14, "LoadBitmapA gives " + resource + " 18 x 14",
              sizeText(size.bmWidth, size.bmHeight));

        const desktop::Bitmap loaded = desktop.loadBitmap(name);
        const desktop::Bitmap expected = decodeFourBitDib(resourceBytes(resource.c_str(), RT_BITMAP));
        // Without the test for emptiness, a decoder and a loadBitmap that both gave nothing would
        // count as equal.
        check(!expected.pixels.empty() && loaded.width == expected.width && loaded.height == expected.height &&
                  loaded.pixels == expected.pixels,
              "loadBitmap gives the pixels of " + resource + ", top row first, opaque",
              sizeText(loaded.width, loaded.height));
    }
    // Catches both names leading to the same picture, which the comparisons above would miss if
    // the two resources were alike.
    check(desktop.loadBitmap(desktop::TickBitmap).pixels != desktop.loadBitmap(desktop::EmptyBoxBitmap).pixels,
          "the tick and the empty box differ");
    check(desktop.loadBitmap("NO_SUCH_BITMAP").pixels.empty(), "a missing bitmap gives an empty one");
}

} // namespace win32test
