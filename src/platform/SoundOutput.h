#pragma once
// Synchronous playing of a notification sound: the call returns when the sound has ended.
// A sound that cannot be played (missing or unreadable file, no sound device) gives the
// system beep instead; playing never fails.
#include <QString>

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    virtual void PlaySync(const QString& wavPath) = 0;
};
