#include "engine/GatewayEngine.h"
#include "dispatch/TranslateSendResult.h"
#include "provider/ProviderConfig.h"
#include "util/ProgramFolder.h"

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
        t->OnError = [this](const QString& text) { HandlerFailed(text); };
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
    return ConnectDatabase(&m_dmMain, QStringLiteral("InitPrg.ini"), QStringLiteral("DataBase"));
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

void GatewayEngine::HandlerFailed(const QString& text)
{
    m_op.LogError(text);
    // The cycle goes on: the next connection check starts the timers again once the database
    // and the provider answer.
    SendBusy = 0;
    if (!UserDisconnected)
        TimerCheckWeb.SetEnabled(true);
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
