// The proxy settings of the provider channels, the connection check, connect and disconnect.
#include "engine/GatewayEngine.h"
#include "gateway/NestedEvents.h"
#include "util/Errors.h"
#include "util/FailureCause.h"
#include "util/Log.h"
#include <limits>

void GatewayEngine::LoadProxySettings()
{
    const ProxySetup setup = m_store.ReadProxySetup();
    if (setup.Proxy_Use != 1) {
        ProxyUse = 0;
        ProxyHost.clear();
        ProxyPort.clear();
        ProxyUser.clear();
        ProxyPassword.clear();
    } else {
        ProxyUse = setup.Proxy_Use;
        ProxyHost = setup.Proxy_IP;
        ProxyPort = setup.Proxy_Port;
        ProxyUser = setup.Proxy_UserName;
        ProxyPassword = setup.Proxy_Password;  // registered as a secret by the store
    }
    m_session.ApplyProxy({ProxyUse, ProxyHost, ProxyPort, ProxyUser, ProxyPassword});
}

bool GatewayEngine::ConnectToService()
{
    if (UserDisconnected)
        return false;
    LetNestedEventsRun();
    TimerCheckWeb.SetEnabled(false);

    if (OfflineMode) {
        m_op.ShowBalloon(QStringLiteral("Qalix SMS"), QStringLiteral("ورود به صورت Offline"), bitError, 10);
        ServiceDown = true;
        OfflineMode = true;
        m_op.SetTrayLook(TrayLook::Normal, false);
        m_op.ShowConnected(false);
        return false;
    }

    bool connected = false;
    try {
        // Obtaining the binding checks the channel's configuration; the provider is not called.
        (void)m_session.Check();
        ServiceDown = false;
        OfflineMode = false;
        if (NoCredit || SendPaused) {
            m_op.SetTrayLook(TrayLook::Yellow, true);
            SetServerStatus(2);
        } else {
            m_op.SetTrayLook(TrayLook::Normal, true);
            SetServerStatus(1);
        }
        m_op.ShowConnected(true);
        if (SendBusy == 0)
            TimerMain.SetEnabled(true);
        try {
            if (const std::optional<int> ms = InboxIntervalMs(m_inboxIntervalText)) {
                TimerRecSms.SetInterval(*ms);
            } else {
                m_inboxIntervalText = QStringLiteral("20");
                m_op.SetInboxIntervalText(m_inboxIntervalText);
            }
        } catch (...) {
            Log::Warning(QStringLiteral("connection check: the inbox interval '%1' could not be applied (%2); "
                                        "reset to 20 s")
                             .arg(m_inboxIntervalText.left(40), CurrentErrorText()));
            m_inboxIntervalText = QStringLiteral("20");
            m_op.SetInboxIntervalText(m_inboxIntervalText);
        }
        TimerRecSms.SetEnabled(true);
        SetServerStatus(1);
        connected = true;
        m_failureShown = false;
    } catch (...) {
        // The balloon below speaks of the internet whatever failed: the log line and the status
        // bar name the real cause (the database, the provider's address, ...).
        const FailureCause cause = CurrentFailureCause();
        Log::Error(QStringLiteral("connection check failed: %1").arg(cause.Text()));
        m_op.SetStatusText(cause.Text());
        m_op.SetTrayLook(TrayLook::Normal, false);
        m_op.ShowBalloon(QStringLiteral("Qalix SMS"),
            QStringLiteral("ارتباط با سرويس برقرار نمي باشد\r\nلطفا اتصال به اينترنت را بررسي نماييد"), bitError, 10);
        ServiceDown = true;
        m_op.ShowConnected(false);
        SetServerStatus(0);
        TimerMain.SetEnabled(false);
        TimerRecSms.SetEnabled(false);
    }
    TimerCheckWeb.SetEnabled(true);
    return connected;
}

void GatewayEngine::btnConnectClick()
{
    LoadProxySettings();
    UserDisconnected = false;
    OfflineMode = false;
    ConnectToService();
}

void GatewayEngine::btnDisconnectClick()
{
    LoadProxySettings();
    UserDisconnected = true;
    SendBusy = 0;
    setSendPaused(false);
    TimerCheckWeb.SetEnabled(false);
    TimerMain.SetEnabled(false);
    TimerRecSms.SetEnabled(false);
    SetServerStatus(0);
    OfflineMode = true;
    m_op.ShowConnected(false);
    m_op.SetTrayLook(TrayLook::Normal, false);
}

void GatewayEngine::Shutdown(const std::function<void()>& saveSettings)
{
    // First the receipt printing beside the cycle: its program ends with the gateway (a receipt
    // it had printed is counted).
    try {
        m_receipts.StopRun();
    } catch (...) {
        Log::Error(QStringLiteral("exit: receipt printing failed (the exit goes on): %1").arg(CurrentErrorText()));
    }
    // Send outcomes that the provider gave but the database did not take yet are not lost to
    // the exit: one more try to write them.
    m_dispatch.RecordUnrecorded();
    // The exit goes on whatever fails here: the database may be gone.
    try {
        btnDisconnectClick();
        if (saveSettings)
            saveSettings();
        SetServerStatus(0);
    } catch (...) {
        Log::Error(QStringLiteral("exit: disconnecting, saving the settings or publishing the stopped state "
                                  "failed (the exit goes on): %1")
                       .arg(CurrentErrorText()));
    }
    // A standby takes over at once.
    m_lease.Release();
}
