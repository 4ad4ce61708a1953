#pragma once
// The four timers of the work cycle, all stopped until the cycle starts them.
#include "gateway/TTimer.h"

struct WorkTimers {
    TTimer TimerMain {QStringLiteral("TimerMain"), 2000};
    TTimer TimerCheckWeb {QStringLiteral("TimerCheckWeb"), 30000};
    TTimer TimerRecSms {QStringLiteral("TimerRecSms"), 20000};
    TTimer Timer_cbSend {QStringLiteral("Timer_cbSend"), 10000};
};
