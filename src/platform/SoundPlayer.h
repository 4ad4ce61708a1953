#pragma once
// Synchronous playing of the notification sounds: a PCM WAV file is played to its end
// through ALSA's "default" device. A missing or unreadable file, or no sound device, gives
// the system beep instead; playing never fails. Every request is recorded.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace SoundPlayer {
void PlaySync(const QString& wavPath);
// Every path asked for, in order (silent or not).
QStringList& played();
// Silent: record only (tests; also the environment variable TESSALY_SILENT=1).
void setSilent(bool silent);

// A PCM WAV file's format and samples.
struct WavData {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;  // 8, 16, 24 or 32
    QByteArray samples;     // interleaved, little-endian
};
// Reads a RIFF/WAVE file with PCM samples; false for anything else.
bool ReadPcmWav(const QString& path, WavData* out);
}
