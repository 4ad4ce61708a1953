/*
 * Plays a notification sound synchronously, and only while the sound box is checked.
 */
#include "app/TFrmMain.h"
#include "platform/Platform.h"
#include <QCheckBox>

void TFrmMain::PlayNotification(const QString& wavPath)
{
    if (cbSound->isChecked())
        m_platform.sound().PlaySync(wavPath);
}
