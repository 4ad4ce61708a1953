/*
 * Builds the engine's parts, wires them together, and carries out the cycle table's changes on the
 * timers and flags. Every pass gets the same PassContext: store, session, operator, progress, this
 * engine twice, and the lease. A pass first asks the lease through mayWork or holdsDatabase; when
 * it ends, ended looks up its change in CycleTable and apply performs it at once. HandlerFailed
 * keeps the cycle running after a handler throws.
 */
#include "engine/GatewayEngine.h"
#include "data/ConnectDatabase.h"
#include "provider/ProviderChannels.h"
#include "provider/ProviderConfig.h"
#include "util/Errors.h"
#include "util/FailureCause.h"
#include "util/Log.h"
#include "util/ProgramFolder.h"
#include "util/SettingsTable.h"
#include <QCoreApplication>
#include <QFileInfo>

namespace {
// How long a request may take to reach the provider: the channels' connect and send time-outs.
constexpr int kCallSettleSec = 2 * kPassCallTimeoutMs / 1000;
// The status-text prefix that holdsDatabase puts before the lease holder's name.
const char* const kAnotherSends = "سرور ديگري در حال ارسال است: ";
}

// Initialisers run in declaration order, which this list follows: m_shown precedes the m_op
// reference to it, and m_dmMain and m_store exist before the lease and the passes use them.
GatewayEngine::GatewayEngine(Operator& op, ReceiptOutput& receipts)
    : m_shown(op),
      m_op(m_shown),
      m_progress(m_op),
      m_store(m_dmMain),
      m_session(ProviderConfig::Load()),
      m_lease(m_store, QFileInfo(QCoreApplication::applicationFilePath()).fileName(), kCallSettleSec),
      m_context {m_store, m_session, m_op, m_progress, *this, *this, m_lease},
      m_dispatch(m_context),
      m_recheck(m_context),
      m_delivery(m_context),
      m_inbox(m_context),
      m_credit(m_context),
      m_receipts(m_context, receipts)
{
    m_store.OnPendingCount = [this](int n) { m_op.ShowPendingCount(n); };
    // After each provider call, the failure look receives the cause's text, or nullopt when the
    // call did not fail.
    m_session.SetOnCallEnd([this](const ProviderCallError* failure) {
        m_shown.CallEnded(failure ? std::optional<QString>(CauseOf(*failure).what) : std::nullopt);
    });
    m_dmMain.OnStationCodeMissing = [this](const QString& warning) {
        m_op.MessageBox(QString(), warning, mbOK, mtWarning);
    };
    for (TTimer* t : {&TimerMain, &TimerCheckWeb, &TimerRecSms, &Timer_cbSend})
        t->OnError = [this, t](const QString& text) { HandlerFailed(*t, text); };
    TimerMain.OnTimer = [this] { TimerMainTimer(); };
    TimerCheckWeb.OnTimer = [this] { TimerCheckWebTimer(); };
    TimerRecSms.OnTimer = [this] { TimerRecSmsTimer(); };
    Timer_cbSend.OnTimer = [this] { Timer_cbSendTimer(); };
}

bool GatewayEngine::holdsDatabase()
{
    if (m_lease.Works() || m_lease.TryTake())
        return true;
    // The database failed: the tick fails as at any failure of the database.
    if (m_lease.Current() == DatabaseLease::State::Unknown)
        throw DatabaseError(m_lease.LastError());
    const LeaseRow& holder = m_lease.Holder();
    // The holder's start time is added in parentheses only when it is valid.
    m_op.SetStatusText(QString::fromUtf8(kAnotherSends) + holder.Holder +
        (holder.Since.isValid() ? QStringLiteral(" (") + holder.Since.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                    QLatin1Char(')')
                                : QString()));
    return false;
}

void GatewayEngine::PrepareStartUp()
{
    SendBusy = 0;
    UserDisconnected = false;
    // All four timers start off; the connection check in ConnectAtStartUp turns them on again.
    for (TTimer* t : {&Timer_cbSend, &TimerCheckWeb, &TimerMain, &TimerRecSms})
        t->SetEnabled(false);
    NoCredit = false;
    SoundSendOk = ProgramFolder() + QStringLiteral("pMedia/SendSMSOK.wav");
    SoundSendFail = ProgramFolder() + QStringLiteral("pMedia/SendSMSFail.wav");
    SoundReceived = ProgramFolder() + QStringLiteral("pMedia/RecSMS.wav");
}

bool GatewayEngine::OpenDatabase()
{
    const QString settingsFile = SettingsFilePath();
    const bool opened = ConnectDatabase(&m_dmMain, settingsFile, QStringLiteral("DataBase"));
    if (opened)
        Log::Info(QStringLiteral("database opened: %1").arg(m_dmMain.Describe()));
    else
        Log::Error(QStringLiteral("the database did not open: %1")
                       .arg(m_dmMain.LastConnectError.isEmpty() ? QStringLiteral("no settings file %1").arg(settingsFile)
                                                                : m_dmMain.LastConnectError));
    return opened;
}

void GatewayEngine::WatchDatabaseFile()
{
    const QString change = m_dmMain.CloseWhenFileReplaced();
    if (change.isEmpty())
        return;
    Log::Warning(change);
    try {
        m_dmMain.EnsureConnected();
        Log::Info(QStringLiteral("database opened again: %1").arg(m_dmMain.Describe()));
    } catch (const TessalyError& e) {
        Log::Error(QStringLiteral("%1; tried again at every tick").arg(e.text()));
    }
}

void GatewayEngine::ConnectAtStartUp(const std::function<void()>& loadSettings)
{
    OfflineMode = false;
    ServiceDown = false;
    // Before the first connection check, so that the state it publishes is the holder's.
    try {
        // Its result is ignored; only the lease state it leaves behind matters here.
        holdsDatabase();
    } catch (const TessalyError&) {
        // Logged; the connection check and the first tick meet the database's failure.
    }
    ConnectToService();
    if (loadSettings)
        loadSettings();
    m_store.CountDueMessages();
}

void GatewayEngine::HandlerFailed(TTimer& timer, const QString& text)
{
    m_op.LogError(QStringLiteral("%1 handler failed: %2").arg(timer.Name(), text));
    // The cycle goes on as after any failed pass: the failed handler's timer runs again (the
    // main tick with the connection check and the inbox), so everything resumes by itself once
    // the database answers again. A failed connection check only repeats itself.
    SendBusy = 0;
    if (!UserDisconnected) {
        timer.SetEnabled(true);
        TimerCheckWeb.SetEnabled(true);
        if (&timer == &TimerMain)
            TimerRecSms.SetEnabled(true);
    }
    // One error box for a failure that lasts, not one every check.
    if (!m_failureShown) {
        m_failureShown = true;
        m_op.ShowErrorBox(text);
    }
}

PassEnd GatewayEngine::ended(Pass pass, PassEnd end)
{
    apply(ChangeAtEnd(pass, end));
    return end;
}

void GatewayEngine::Reached(PassEvent event)
{
    apply(ChangeAt(event));
}

// Empty fields and Keep leave their target alone. For example, Dispatch ending Done gives SendBusy
// 0, TimerCheckWeb and TimerRecSms on, TimerMain as it was, and progress at 0.
void GatewayEngine::apply(const CycleChange& change)
{
    if (change.serviceDown)
        ServiceDown = *change.serviceDown;
    if (change.offlineMode)
        OfflineMode = *change.offlineMode;
    if (change.noCredit)
        NoCredit = *change.noCredit;
    if (change.sendBusy)
        SendBusy = *change.sendBusy;
    // Flags come before timers, so a pause starts Timer_cbSend before the table's timer changes
    // are applied.
    if (change.sendPaused)
        setSendPaused(*change.sendPaused);
    const auto set = [](TTimer& timer, CycleChange::Timer to) {
        if (to != CycleChange::Timer::Keep)
            timer.SetEnabled(to == CycleChange::Timer::On);
    };
    set(TimerMain, change.main);
    set(TimerCheckWeb, change.checkWeb);
    set(TimerRecSms, change.recSms);
    if (change.progressToZero)
        m_progress.Set(0);
}

void GatewayEngine::setSendPaused(bool paused)
{
    // Unpausing leaves Timer_cbSend as it is; only a change to paused starts it.
    if (SendPaused == paused)
        return;
    SendPaused = paused;
    m_op.ShowSendPaused(paused);
    if (paused)
        Timer_cbSend.SetEnabled(true);
}
