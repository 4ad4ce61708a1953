#pragma once
// The window's side of a dispatch: the gateway with its window, ready for a pass.
#include "app/TFrmMain.h"
#include "common/DispatchFixture.h"
#include "common/Gateway.h"
#include <QCheckBox>

namespace Dispatch {
// Connects the window's database, stops its timers, ticks the sound switch and names the two
// send sounds "pMedia/SendSMSOK.wav" and "pMedia/SendSMSFail.wav".
inline void Ready(Gateway& g)
{
    g.Connect();
    g.StopTimers();
    g.form->cbSound->setChecked(true);
    g.form->Engine().SoundSendOk = QStringLiteral("pMedia/SendSMSOK.wav");
    g.form->Engine().SoundSendFail = QStringLiteral("pMedia/SendSMSFail.wav");
    g.platform.sound().played.clear();
}
}
