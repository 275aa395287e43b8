// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/SoundPlayer.h"

#include "desktop/WaveDecoder.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QFile>
#include <QMediaDevices>

#include <optional>
#include <span>

namespace desktop {

namespace {

// Decodes a whole sound resource into memory, then lets an audio sink draw the samples from a
// buffer. The sink, the buffer and the byte array are members, because the sink goes on reading
// after play returns; each play therefore stops the former sound before it replaces them. An
// unreadable resource, undecodable bytes or a missing output device ends play in silence, with the
// former sound already stopped.
std::optional<PcmSound> decodeResource(const QString& resourcePath) {
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    return decodeWave(std::as_bytes(std::span(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

QAudioFormat formatOf(const PcmSound& sound) {
    QAudioFormat format;
    format.setSampleRate(sound.sampleRate);
    format.setChannelCount(sound.channels);
    // Has to match the sample type of PcmSound, whose bytes reach the sink unconverted.
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

QByteArray bytesOf(const PcmSound& sound) {
    const auto bytes = std::as_bytes(std::span(sound.samples));
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

} // namespace

SoundPlayer::SoundPlayer() = default;

SoundPlayer::~SoundPlayer() {
    stop();
}

void SoundPlayer::play(const QString& resourcePath) {
    stop();
    const auto sound = decodeResource(resourcePath);
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (!sound || output.isNull()) {
        return;
    }
    samples_ = bytesOf(*sound);
    // QBuffer ignores setBuffer while it is open, so this relies on stop having closed it.
    source_.setBuffer(&samples_);
    source_.open(QIODevice::ReadOnly);
    sink_ = std::make_unique<QAudioSink>(output, formatOf(*sound));
    sink_->start(&source_);
}

void SoundPlayer::stop() {
    if (sink_) {
        sink_->stop();
        sink_.reset();
    }
    source_.close();
}

} // namespace desktop
