#pragma once
// Synchronous playing through ALSA: a PCM WAV file is played to its end on the "default"
// device. A missing or unreadable file gives a short beep tone on the same device instead;
// playing never fails. With the environment variable TESSALY_SILENT=1 (unattended runs of the
// whole program in tests) nothing is played and nothing beeps; nor once the program's stop is
// requested (StopRequested()), which also ends a sound that is playing within a tenth of a second.
#include "platform/SoundOutput.h"
#include <QByteArray>

class AlsaSoundOutput : public SoundOutput {
public:
    void PlaySync(const QString& wavPath) override { Play(wavPath); }

    // How a request went.
    enum class Outcome { Played, Beeped, Silent };
    // Plays as PlaySync does and tells how it went.
    Outcome Play(const QString& wavPath);

    // A PCM WAV file's format and samples.
    struct WavData {
        int channels = 0;
        int sampleRate = 0;
        int bitsPerSample = 0;  // 8, 16, 24 or 32
        QByteArray samples;  // interleaved, little-endian
    };
    // Reads a RIFF/WAVE file with PCM samples; false for anything else.
    static bool ReadPcmWav(const QString& path, WavData* out);
};
