// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desktop/SoundOutput.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <memory>

class QAudioSink;

namespace desktop {

// Plays a WAVE resource of the program on the default audio output, without waiting for it. The file is
// decoded here (QSoundEffect does not read MS-ADPCM) and its samples are fed to a QAudioSink by the
// event loop. Without an audio device or server nothing is heard and nothing fails.
class SoundPlayer final : public SoundOutput {
public:
    SoundPlayer();
    ~SoundPlayer() override;
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    void play(const QString& resourcePath) override;

private:
    void stop();

    std::unique_ptr<QAudioSink> sink_;
    QByteArray samples_;
    QBuffer source_;
};

} // namespace desktop
