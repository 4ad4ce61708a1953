#include "engine/GatewayEngine.h"
#include "data/ConnectDatabase.h"
#include "dispatch/TranslateSendResult.h"
#include "provider/ProviderConfig.h"
#include "util/Errors.h"
#include "util/Log.h"
#include "util/ProgramFolder.h"
#include "util/SettingsTable.h"

GatewayEngine::GatewayEngine(Operator& op, ReceiptOutput& receipts)
    : m_op(op),
      m_store(m_dmMain),
      m_session(ProviderConfig::Load()),
      m_context {m_store, m_session, m_op, *this, *this},
      m_dispatch(m_context),
      m_recheck(m_context),
      m_delivery(m_context),
      m_inbox(m_context),
      m_credit(m_context),
      m_receipts(m_context, receipts)
{
    m_store.OnPendingCount = [this](int n) { m_op.ShowPendingCount(n); };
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

void GatewayEngine::PrepareStartUp()
{
    SendBusy = 0;
    UserDisconnected = false;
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

QString GatewayEngine::TranslateSendResult(const QString& providerText)
{
    return ::TranslateSendResult(*this, providerText);
}
