#pragma once
// Records every sound asked for, in order, and plays nothing.
#include "platform/SoundOutput.h"
#include <QStringList>

class FakeSoundOutput : public SoundOutput {
public:
    void PlaySync(const QString& wavPath) override { played.append(wavPath); }
    QStringList played;
};
