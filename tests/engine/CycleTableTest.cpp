// The work cycle's table: what each end of a pass and each event within one changes of the
// timers (main tick, connection check, inbox), the flags and the progress bar. Written as
// short change lists: "web+" starts the connection check, "rec-" stops the inbox, "busy=0"
// sets SendBusy, "paused=1" ticks the pause switch, "progress=0" resets the bar.
#include "engine/CycleTable.h"
#include <QStringList>
#include <gtest/gtest.h>

namespace {

QString describe(const CycleChange& c)
{
    QStringList parts;
    const auto timer = [&](const char* name, CycleChange::Timer t) {
        if (t != CycleChange::Timer::Keep)
            parts << QLatin1String(name) + (t == CycleChange::Timer::On ? QLatin1Char('+') : QLatin1Char('-'));
    };
    const auto flag = [&](const char* name, const auto& value) {
        if (value)
            parts << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(int(*value));
    };
    timer("main", c.main);
    timer("web", c.checkWeb);
    timer("rec", c.recSms);
    flag("busy", c.sendBusy);
    flag("paused", c.sendPaused);
    flag("noCredit", c.noCredit);
    flag("down", c.serviceDown);
    flag("offline", c.offlineMode);
    if (c.progressToZero)
        parts << QStringLiteral("progress=0");
    return parts.join(QLatin1Char(' '));
}

struct EndCase {
    const char* name;
    Pass pass;
    PassEnd end;
    const char* change;
};
void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

const EndCase kEnds[] = {
    // The dispatch: the connection check is off from its start; each end says when it and the
    // inbox run again and whether the pass is over (SendBusy 0).
    {"DispatchDone", Pass::Dispatch, PassEnd::Done, "web+ rec+ busy=0 progress=0"},
    {"DispatchPaused", Pass::Dispatch, PassEnd::Paused, ""},
    {"DispatchGated", Pass::Dispatch, PassEnd::Gated, "rec+ busy=0"},
    {"DispatchHeldBack", Pass::Dispatch, PassEnd::HeldBack, "web+ paused=1"},
    {"DispatchDisconnected", Pass::Dispatch, PassEnd::Disconnected, "rec+"},
    {"DispatchNoCredit", Pass::Dispatch, PassEnd::NoCredit, "web+ rec+"},
    {"DispatchRetryLimit", Pass::Dispatch, PassEnd::RetryLimit, ""},
    {"DispatchRetryLimitAfterNoCredit", Pass::Dispatch, PassEnd::RetryLimitAfterNoCredit, "web+ rec+"},
    {"DispatchUnrecorded", Pass::Dispatch, PassEnd::Unrecorded, "web+ rec+ busy=0 progress=0"},
    {"DispatchLeaseLost", Pass::Dispatch, PassEnd::LeaseLost, "web+ rec+ busy=0 progress=0"},
    {"DispatchFailed", Pass::Dispatch, PassEnd::Failed, "main+ web+ rec+ busy=0 progress=0"},
    // The inbox gives the connection check back however it ends.
    {"InboxDone", Pass::Inbox, PassEnd::Done, "web+"},
    {"InboxFailed", Pass::Inbox, PassEnd::Failed, "web+"},
    // The passes of the main tick after the dispatch change nothing of the cycle.
    {"RecheckDone", Pass::Recheck, PassEnd::Done, ""},
    {"RecheckFailed", Pass::Recheck, PassEnd::Failed, ""},
    {"RecheckLeaseLost", Pass::Recheck, PassEnd::LeaseLost, ""},
    {"DeliveryDone", Pass::Delivery, PassEnd::Done, ""},
    {"DeliveryFailed", Pass::Delivery, PassEnd::Failed, ""},
    {"CreditDone", Pass::Credit, PassEnd::Done, ""},
    {"CreditFailed", Pass::Credit, PassEnd::Failed, ""},
};

class CycleAtPassEnd : public ::testing::TestWithParam<EndCase> { };

TEST_P(CycleAtPassEnd, ChangesTheTimersAndFlags)
{
    const EndCase& c = GetParam();
    EXPECT_EQ(describe(ChangeAtEnd(c.pass, c.end)).toStdString(), c.change);
}

INSTANTIATE_TEST_SUITE_P(Table, CycleAtPassEnd, ::testing::ValuesIn(kEnds),
    [](const ::testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

struct EventCase {
    const char* name;
    PassEvent event;
    const char* change;
};
void PrintTo(const EventCase& c, std::ostream* os)
{
    *os << c.name;
}

const EventCase kEvents[] = {
    {"DispatchStarts", PassEvent::DispatchStarts, "web- busy=1 progress=0"},
    {"SendConfirmed", PassEvent::SendConfirmed, "paused=0"},
    {"CreditExhausted", PassEvent::CreditExhausted, "noCredit=1"},
    {"CreditAvailable", PassEvent::CreditAvailable, "noCredit=0"},
    {"KnownProviderText", PassEvent::KnownProviderText, "down=1"},
    {"OtherProviderText", PassEvent::OtherProviderText, "down=0 offline=0"},
    {"InboxStarts", PassEvent::InboxStarts, "web-"},
};

class CycleAtPassEvent : public ::testing::TestWithParam<EventCase> { };

TEST_P(CycleAtPassEvent, ChangesTheTimersAndFlagsAtOnce)
{
    const EventCase& c = GetParam();
    EXPECT_EQ(describe(ChangeAt(c.event)).toStdString(), c.change);
}

INSTANTIATE_TEST_SUITE_P(Table, CycleAtPassEvent, ::testing::ValuesIn(kEvents),
    [](const ::testing::TestParamInfo<EventCase>& i) { return std::string(i.param.name); });

}  // namespace
