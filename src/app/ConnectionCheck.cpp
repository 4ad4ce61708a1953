// The proxy settings of the provider channels and the connection check.
#include "app/TFrmMain.h"
#include "components/TNumericEdit.h"
#include "data/TDMSmsServer.h"
#include "provider/ProviderChannels.h"
#include "provider/ProxyStep.h"
#include "provider/ServiceRegistry.h"
#include "provider/SmsService2Soap.h"
#include "util/ProgramFolder.h"
#include <QCheckBox>
#include <QCoreApplication>
#include <QToolButton>

void TFrmMain::ConfigureChannels()
{
    // The namespaces are registered before any channel is configured, and all four channels take
    // their settings from this one read of InitPrg.ini.
    const ProviderConfig config = ProviderConfig::LoadFrom(ProgramFolder() + QStringLiteral("InitPrg.ini"));
    RegisterServiceNamespaces(config.SmsNamespace, config.BoxNamespace);
    ConfigureChannel(HTTPRIO1, ChannelKind::HTTPRIO1, config);
    ConfigureChannel(HTTPRIORec, ChannelKind::HTTPRIORec, config);
    ConfigureChannel(HTTPRIOConnect, ChannelKind::HTTPRIOConnect, config);
    ConfigureChannel(HTTPRIOV8BoxSrv, ChannelKind::HTTPRIOV8BoxSrv, config);
}

void TFrmMain::LoadProxySettings()
{
    TStatement* t = DMSmsServer->tSmsSetup;
    // Close then Open makes each call read the table's current row.
    t->Close();
    t->Open();
    // An empty table or a Proxy_Use other than 1 clears every proxy field, so a proxy switched off
    // leaves no host, user or password behind.
    if (t->IsEmpty() || t->FieldByName(QStringLiteral("Proxy_Use")).AsInteger() != 1) {
        ProxyUse = 0;
        ProxyHost.clear();
        ProxyPort.clear();
        ProxyUser.clear();
        ProxyPassword.clear();
        return;
    }
    // Only reached when Proxy_Use is 1, so ProxyUse is 1 on this path.
    ProxyUse = t->FieldByName(QStringLiteral("Proxy_Use")).AsInteger();
    ProxyHost = t->FieldByName(QStringLiteral("Proxy_IP")).AsString();
    ProxyPort = t->FieldByName(QStringLiteral("Proxy_Port")).AsString();
    ProxyUser = t->FieldByName(QStringLiteral("Proxy_UserName")).AsString();
    ProxyPassword = t->FieldByName(QStringLiteral("Proxy_Password")).AsString();
}

// Passes on the fields LoadProxySettings last filled; without a call to it first, the previous
// values are applied.
void TFrmMain::ApplyProxyStep(THTTPRIO& channel)
{
    ::ApplyProxyStep(channel, ProxyUse, ProxyHost, ProxyPort, ProxyUser, ProxyPassword);
}

bool TFrmMain::ConnectToService()
{
    // Returns before the check timer is touched, so a user's disconnect also leaves that timer as
    // the disconnect set it.
    if (UserDisconnected)
        return false;
    QCoreApplication::processEvents();
    // The check timer is off while the check runs and is enabled again at the end whatever the
    // outcome, except on the two early returns.
    TimerCheckWeb->SetEnabled(false);

    // Offline mode shows the offline balloon, marks the service down and returns false without
    // touching the channel; the check timer stays off.
    if (OfflineMode) {
        CoolTrayIcon1->ShowBalloonHint(QStringLiteral("Qalix SMS"), QStringLiteral("ورود به صورت Offline"), bitError, 10);
        ServiceDown = true;
        OfflineMode = true;
        SetTrayLook(&ImgTry, false);
        btnConnect->show();
        btnDisconnect->hide();
        return false;
    }

    bool connected = false;
    try {
        // Obtaining the binding checks the channel's configuration; the provider is not called.
        SmsService2Soap binding = GetSmsService2Soap(HTTPRIOConnect);
        (void)binding;
        ApplyProxyStep(HTTPRIOConnect);
        ServiceDown = false;
        OfflineMode = false;
        // Yellow icons and status 2 while NoCredit is set or the send box is checked; otherwise
        // the normal icons and status 1.
        if (NoCredit || cbSend->isChecked()) {
            CoolTrayIcon1->SetIconList(&ImgTryYellow);
            SetServerStatus(2);
        } else {
            CoolTrayIcon1->SetIconList(&ImgTry);
            SetServerStatus(1);
        }
        CoolTrayIcon1->SetCycleIcons(true);
        CoolTrayIcon1->SetIconIndex(0);
        btnConnect->hide();
        btnDisconnect->show();
        // The main timer starts only when no send pass is busy, that is, SendBusy is 0.
        if (SendBusy == 0)
            TimerMain->SetEnabled(true);
        try {
            bool ok = false;
            const qint64 seconds = EdtReadSec->GetText().toLongLong(&ok, 10);
            // The field holds whole seconds; text that is not a number, a negative value, or one
            // whose milliseconds exceed int resets the field to 20 and leaves the timer's interval
            // as it was, e.g. 3000000 seconds gives 3000000000 ms, above 2147483647.
            if (!ok || seconds < 0 || seconds * 1000 > std::numeric_limits<int>::max())
                EdtReadSec->SetText(QStringLiteral("20"));
            else
                TimerRecSms->SetInterval(int(seconds * 1000));
        } catch (...) {
            EdtReadSec->SetText(QStringLiteral("20"));
        }
        TimerRecSms->SetEnabled(true);
        SetServerStatus(1);
        connected = true;
    } catch (...) {
        SetTrayLook(&ImgTry, false);
        CoolTrayIcon1->ShowBalloonHint(QStringLiteral("Qalix SMS"),
                                       QStringLiteral("ارتباط با سرويس برقرار نمي باشد\r\nلطفا اتصال به اينترنت را بررسي نماييد"),
                                       bitError, 10);
        ServiceDown = true;
        btnConnect->show();
        btnDisconnect->hide();
        SetServerStatus(0);
        TimerMain->SetEnabled(false);
        TimerRecSms->SetEnabled(false);
    }
    TimerCheckWeb->SetEnabled(true);
    return connected;
}
