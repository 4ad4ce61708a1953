#include "app/TFrmMain.h"
#include "platform/SoundPlayer.h"
#include <QCheckBox>

void TFrmMain::PlayNotification(const QString& wavPath)
{
    if (cbSound->isChecked())
        SoundPlayer::PlaySync(wavPath);
}
