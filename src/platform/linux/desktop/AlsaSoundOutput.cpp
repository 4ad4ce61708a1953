#include "platform/linux/desktop/AlsaSoundOutput.h"
#include "util/StopRequest.h"
#include <QFile>
#include <QtEndian>
#include <alsa/asoundlib.h>
#include <cmath>

namespace {
bool silent()
{
    return qEnvironmentVariable("TESSALY_SILENT") == QLatin1String("1");
}

// ALSA reports its own failures on stderr; a missing device is normal here.
void quietAlsa(const char*, int, const char*, int, const char*, ...)
{
}

snd_pcm_format_t alsaFormat(int bits)
{
    switch (bits) {
    case 8: return SND_PCM_FORMAT_U8;
    case 16: return SND_PCM_FORMAT_S16_LE;
    case 24: return SND_PCM_FORMAT_S24_3LE;
    case 32: return SND_PCM_FORMAT_S32_LE;
    default: return SND_PCM_FORMAT_UNKNOWN;
    }
}

bool playPcm(const AlsaSoundOutput::WavData& wav)
{
    snd_lib_error_set_handler(quietAlsa);
    snd_pcm_t* pcm = nullptr;
    // Opened without blocking, so a busy device fails at once instead of hanging.
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return false;
    bool ok = snd_pcm_nonblock(pcm, 0) == 0 &&
        snd_pcm_set_params(pcm, alsaFormat(wav.bitsPerSample), SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(wav.channels),
            unsigned(wav.sampleRate), 1, 500000) == 0;
    const int frameBytes = wav.channels * wav.bitsPerSample / 8;
    const char* p = wav.samples.constData();
    snd_pcm_uframes_t left = snd_pcm_uframes_t(wav.samples.size() / frameBytes);
    // A tenth of a second at a time, so that a stop request ends the sound at once.
    const snd_pcm_uframes_t piece = snd_pcm_uframes_t(qMax(1, wav.sampleRate / 10));
    bool stopped = false;
    while (ok && left > 0) {
        if (StopRequested()) {
            stopped = true;
            break;
        }
        snd_pcm_sframes_t n = snd_pcm_writei(pcm, p, qMin(left, piece));
        if (n < 0)
            n = snd_pcm_recover(pcm, int(n), 1);
        if (n < 0) {
            ok = false;
            break;
        }
        p += n * frameBytes;
        left -= snd_pcm_uframes_t(n);
    }
    if (stopped)
        snd_pcm_drop(pcm);
    else if (ok)
        snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
    return ok;
}

// The beep: a short 880 Hz tone, 16-bit mono, through the same device. Without a device there
// is nothing to hear, and nothing fails.
void beep()
{
    AlsaSoundOutput::WavData tone;
    tone.channels = 1;
    tone.sampleRate = 22050;
    tone.bitsPerSample = 16;
    const int frames = tone.sampleRate * 15 / 100;
    tone.samples.resize(frames * 2);
    for (int i = 0; i < frames; ++i) {
        const auto v = qint16(8000 * std::sin(2 * M_PI * 880.0 * i / tone.sampleRate));
        qToLittleEndian<qint16>(v, tone.samples.data() + 2 * i);
    }
    playPcm(tone);
}
}

bool AlsaSoundOutput::ReadPcmWav(const QString& path, WavData* out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = f.readAll();
    if (all.size() < 12 || !all.startsWith("RIFF") || all.mid(8, 4) != "WAVE")
        return false;
    const uchar* d = reinterpret_cast<const uchar*>(all.constData());
    WavData wav;
    bool haveFormat = false;
    qsizetype pos = 12;
    while (pos + 8 <= all.size()) {
        const QByteArray id = all.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(d + pos + 4);
        const qsizetype body = pos + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > all.size())
                return false;
            const quint16 format = qFromLittleEndian<quint16>(d + body);
            wav.channels = qFromLittleEndian<quint16>(d + body + 2);
            wav.sampleRate = int(qFromLittleEndian<quint32>(d + body + 4));
            wav.bitsPerSample = qFromLittleEndian<quint16>(d + body + 14);
            if (format != 1 || wav.channels < 1 || wav.sampleRate < 1 ||
                alsaFormat(wav.bitsPerSample) == SND_PCM_FORMAT_UNKNOWN)
                return false;
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat)
                return false;
            // A data chunk cut short by a truncated file plays as far as it goes.
            wav.samples = all.mid(body, qMin<qsizetype>(size, all.size() - body));
            if (out)
                *out = wav;
            return true;
        }
        pos = body + qsizetype(size) + (size & 1);
    }
    return false;
}

AlsaSoundOutput::Outcome AlsaSoundOutput::Play(const QString& wavPath)
{
    // Once the program is stopping, nothing starts to play (a sound that plays ends at once).
    if (silent() || StopRequested())
        return Outcome::Silent;
    WavData wav;
    if (ReadPcmWav(wavPath, &wav) && !wav.samples.isEmpty() && playPcm(wav))
        return Outcome::Played;
    beep();
    return Outcome::Beeped;
}
