#pragma once
// What the work cycle changes when a pass ends or tells an event: its timers, its flags and
// the progress bar. One table, so that the cycle's state machine reads in one place; the
// engine applies a change the moment it is reached.
#include "gateway/PassReport.h"
#include <optional>

struct CycleChange {
    enum class Timer { Keep, On, Off };
    Timer main = Timer::Keep;  // TimerMain
    Timer checkWeb = Timer::Keep;  // TimerCheckWeb: the connection check
    Timer recSms = Timer::Keep;  // TimerRecSms: the inbox poll
    std::optional<int> sendBusy;
    std::optional<bool> sendPaused;  // the pause switch (ticking it starts Timer_cbSend)
    std::optional<bool> noCredit;
    std::optional<bool> serviceDown;
    std::optional<bool> offlineMode;
    bool progressToZero = false;

    bool operator==(const CycleChange&) const = default;
};

CycleChange ChangeAtEnd(Pass pass, PassEnd end);
CycleChange ChangeAt(PassEvent event);
