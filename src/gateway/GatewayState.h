#pragma once
// The few flags and settings of the running gateway that the passes read and move. Everything
// else lives in the database rows.
#include <QString>

struct GatewayState {
    bool UserDisconnected = false;  // the operator pressed disconnect
    bool OfflineMode = false;  // offline chosen: no provider calls until connected again
    bool ServiceDown = false;  // the provider channel is taken as down
    int SendBusy = 0;  // 1 while a dispatch pass runs (and after some of its ends)
    bool NoCredit = false;  // credit-exhausted mode: one message per batch
    bool SendPaused = false;  // the pause switch cbSend

    // The proxy row as last loaded (Sms_Setup).
    int ProxyUse = 0;
    QString ProxyHost;
    QString ProxyPort;
    QString ProxyUser;
    QString ProxyPassword;

    // Notification sounds, absolute paths.
    QString SoundSendOk;
    QString SoundSendFail;
    QString SoundReceived;

    // Sending gate: pause switch off, provider not taken as down, not offline.
    bool SendingGateOpen() const { return !SendPaused && !ServiceDown && !OfflineMode; }
    // Inbox gate.
    bool InboxGateOpen() const { return !ServiceDown && !OfflineMode; }
};
