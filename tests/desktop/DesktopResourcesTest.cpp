// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/WaveDecoder.h"
#include "desktop/X11Desktop.h"

#include <QFile>
#include <QWidget>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

namespace {

// WAVE format tags of the "fmt " chunk.
constexpr quint16 PcmFormat = 1;
constexpr quint16 MsAdpcmFormat = 2;

// The program's WAVE files start with a 12-byte RIFF header followed by the "fmt " chunk.
constexpr int FormatTagOffset = 20;
// The body of the chunk starts at 20, after the 12-byte header and the 8 bytes of the chunk's name
// and size; the sample width lies 14 bytes into it.
constexpr int BitsPerSampleOffset = 34;

// A resource that cannot be opened gives an empty array, not an error, so callers notice it by the
// size or by what the decoder says.
QByteArray resourceBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The span only points into the array and keeps no copy: the array must live as long as the span
// is used.
std::span<const std::byte> bytesOf(const QByteArray& bytes) {
    return std::as_bytes(std::span(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Reads the low byte first whatever the byte order of the machine, so 02 00 gives 2. Both bytes
// must lie inside the array.
quint16 littleEndianWord(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

// Peak level relative to full scale: a loudest sample of 8192 is 0.25 of 32768 and gives about -12
// dBFS. There must be at least one sample; pure silence gives minus infinity.
double peakDbfs(const desktop::PcmSound& sound) {
    // Widening to int comes before abs because 32768, the magnitude of the lowest sample, does not
    // fit in 16 bits. The projection only ranks the samples, and max returns the signed one, hence
    // the second abs below.
    const auto loudest = std::ranges::max(sound.samples, {}, [](std::int16_t s) { return std::abs(int{s}); });
    return 20.0 * std::log10(std::abs(int{loudest}) / 32768.0);
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table of rows for the
// slot of the same name without the ending.
class DesktopResourcesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void soundResource_decodesAsAShortChime_data();
    void soundResource_decodesAsAShortChime();
    void decodeWave_rejectsWhatIsNoSound();
    void checkBitmaps_areTheTickAndTheEmptyBox();
    void loadBitmap_unknownName_givesEmptyBitmap_data();
    void loadBitmap_unknownName_givesEmptyBitmap();
};

void DesktopResourcesTest::soundResource_decodesAsAShortChime_data() {
    // The names and types of the columns must match the QFETCH lines of the test, and the values
    // of a row follow the order of the columns.
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("formatTag");
    QTest::addColumn<int>("bitsPerSample");
    QTest::addColumn<double>("seconds");
    // MS-ADPCM stores 4 bits a sample.
    QTest::addRow("start") << ":/sounds/ID_START.wav" << int{MsAdpcmFormat} << 4 << 2.1;
    // The tag is widened to int because the column was declared as int, and Qt Test checks the
    // type of each value.
    QTest::addRow("finish") << ":/sounds/ID_FINISH.wav" << int{PcmFormat} << 8 << 1.9;
}

void DesktopResourcesTest::soundResource_decodesAsAShortChime() {
    QFETCH(QString, path);
    QFETCH(int, formatTag);
    QFETCH(int, bitsPerSample);
    QFETCH(double, seconds);

    const QByteArray file = resourceBytes(path);
    // A missing resource stops here with its path, before the header fields are read.
    QVERIFY2(file.size() > BitsPerSampleOffset, qPrintable(path));
    QCOMPARE(littleEndianWord(file, FormatTagOffset), formatTag);
    QCOMPARE(littleEndianWord(file, BitsPerSampleOffset), bitsPerSample);

    const auto sound = desktop::decodeWave(bytesOf(file));
    // Must come before the fields are read, as a failed decoding leaves no sound to look into.
    QVERIFY(sound);
    QCOMPARE(sound->sampleRate, 22050);
    QCOMPARE(sound->channels, 1);
    // Frames divided by the rate give seconds. For 2.1 s at 22050 the margin of 0.05 s admits
    // about 45200 to 47400 frames.
    QVERIFY2(std::abs(static_cast<double>(sound->frames()) / sound->sampleRate - seconds) < 0.05,
             qPrintable(QString::number(sound->frames())));
    // Heard, but not loud: the peak is about -12 dBFS.
    const double peak = peakDbfs(*sound);
    // Silence fails the lower limit and a sound near full scale fails the upper one.
    QVERIFY2(peak > -15.0 && peak < -9.0, qPrintable(QString::number(peak)));
}

void DesktopResourcesTest::decodeWave_rejectsWhatIsNoSound() {
    QVERIFY(!desktop::decodeWave({}));
    // The temporary array lives until the end of the statement, which is long enough for the span
    // that points into it.
    QVERIFY(!desktop::decodeWave(bytesOf(resourceBytes(":/bitmaps/CHECKBOX.bmp"))));
    // A WAVE file cut off inside its header.
    QVERIFY(!desktop::decodeWave(bytesOf(resourceBytes(":/sounds/ID_FINISH.wav").left(30))));
}

void DesktopResourcesTest::checkBitmaps_areTheTickAndTheEmptyBox() {
    QWidget window;
    desktop::X11Desktop desktop(window);
    const desktop::Bitmap tick = desktop.loadBitmap(desktop::TickBitmap);
    const desktop::Bitmap empty = desktop.loadBitmap(desktop::EmptyBoxBitmap);

    for (const auto* bitmap : {&tick, &empty}) {
        QCOMPARE(bitmap->width, 18);
        QCOMPARE(bitmap->height, 14);
        // One entry for each pixel, 252 in all, with no padding at the ends of rows.
        QCOMPARE(bitmap->pixels.size(), std::size_t{18 * 14});
        // The top byte of each pixel must be FF, so no pixel is left transparent.
        QVERIFY(std::ranges::all_of(bitmap->pixels, [](std::uint32_t pixel) { return pixel >> 24 == 0xFF; }));
    }
    // Without this, two names that led to the same picture would pass the checks above.
    QVERIFY(tick.pixels != empty.pixels);
    // The picture's corner is the ground on which both boxes are drawn.
    QCOMPARE(tick.pixels.back(), empty.pixels.back());
    // Names of resources ignore case, as on Windows.
    QVERIFY(desktop.loadBitmap("checkbox").pixels == tick.pixels);
}

// Near misses: names of resources of other kinds, and the right bitmap with an extension or a path
// added. Only the bare name of a bitmap may find one.
void DesktopResourcesTest::loadBitmap_unknownName_givesEmptyBitmap_data() {
    QTest::addColumn<QString>("name");
    QTest::addRow("empty") << "";
    QTest::addRow("a sound") << "ID_START";
    QTest::addRow("the icon") << "VELTBelbin";
    QTest::addRow("file name") << "CHECKBOX.bmp";
    QTest::addRow("path") << "../bitmaps/CHECKBOX";
}

void DesktopResourcesTest::loadBitmap_unknownName_givesEmptyBitmap() {
    QFETCH(QString, name);
    QWidget window;
    desktop::X11Desktop desktop(window);
    // Kept in a variable because the view passed below points into its bytes.
    const QByteArray latin1 = name.toLatin1();
    const desktop::Bitmap bitmap = desktop.loadBitmap(std::string_view(latin1.constData(), latin1.size()));
    QCOMPARE(bitmap.width, 0);
    QCOMPARE(bitmap.height, 0);
    QVERIFY(bitmap.pixels.empty());
}

// Supplies main with the application object that the QWidget tests need.
QTEST_MAIN(DesktopResourcesTest)
#include "DesktopResourcesTest.moc"
