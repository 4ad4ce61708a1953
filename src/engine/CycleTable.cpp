#include "engine/CycleTable.h"

namespace {
using T = CycleChange::Timer;

CycleChange timers(T main, T checkWeb, T recSms)
{
    CycleChange c;
    c.main = main;
    c.checkWeb = checkWeb;
    c.recSms = recSms;
    return c;
}

CycleChange dispatchEnd(PassEnd end)
{
    CycleChange c;
    switch (end) {
    case PassEnd::Done:
        // The connection check and the inbox run again; the pass is over.
        c = timers(T::Keep, T::On, T::On);
        c.sendBusy = 0;
        c.progressToZero = true;
        break;
    case PassEnd::Paused:
        break;  // nothing was started
    case PassEnd::Gated:
        c.recSms = T::On;
        c.sendBusy = 0;
        break;
    case PassEnd::HeldBack:
        // The switch pauses the sending until Timer_cbSend unticks it.
        c.checkWeb = T::On;
        c.sendPaused = true;
        break;
    case PassEnd::Disconnected:
        // Who disconnected set the rest (or the program ends).
        c.recSms = T::On;
        break;
    case PassEnd::NoCredit:
    case PassEnd::RetryLimitAfterNoCredit:
        c = timers(T::Keep, T::On, T::On);
        break;
    case PassEnd::RetryLimit:
        break;  // the pass stays busy: the main tick's end starts the next one
    case PassEnd::Unrecorded:
    case PassEnd::LeaseLost:
        c = timers(T::Keep, T::On, T::On);
        c.sendBusy = 0;
        c.progressToZero = true;
        break;
    case PassEnd::Failed:
        c = timers(T::On, T::On, T::On);
        c.sendBusy = 0;
        c.progressToZero = true;
        break;
    }
    return c;
}

CycleChange inboxEnd(PassEnd end)
{
    CycleChange c;
    if (end == PassEnd::Done || end == PassEnd::Failed)
        c.checkWeb = T::On;
    return c;
}
}

CycleChange ChangeAtEnd(Pass pass, PassEnd end)
{
    switch (pass) {
    case Pass::Dispatch:
        return dispatchEnd(end);
    case Pass::Inbox:
        return inboxEnd(end);
    case Pass::Recheck:
    case Pass::Delivery:
    case Pass::Credit:
        return {};  // however they end, the main tick goes on with the next pass
    }
    return {};
}

CycleChange ChangeAt(PassEvent event)
{
    CycleChange c;
    switch (event) {
    case PassEvent::DispatchStarts:
        // No connection check nested in the pass.
        c.checkWeb = T::Off;
        c.sendBusy = 1;
        c.progressToZero = true;
        break;
    case PassEvent::SendConfirmed:
        c.sendPaused = false;
        break;
    case PassEvent::CreditExhausted:
        c.noCredit = true;
        break;
    case PassEvent::CreditAvailable:
        c.noCredit = false;
        break;
    case PassEvent::KnownProviderText:
        c.serviceDown = true;
        break;
    case PassEvent::OtherProviderText:
        c.serviceDown = false;
        c.offlineMode = false;
        break;
    case PassEvent::InboxStarts:
        c.checkWeb = T::Off;
        break;
    }
    return c;
}
