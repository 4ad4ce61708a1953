#pragma once
// The operator of the service program: nobody watches a screen, so every status text,
// balloon, dialog and change of the connection is one timestamped line on standard error.
// The send confirmation is answered at once (send); a message box with its first button.
#include "gateway/Operator.h"
#include <functional>

class ConsoleOperator : public Operator {
public:
    // Told the inbox interval text as set (from the settings) or reset (the engine applies it).
    std::function<void(const QString&)> OnInboxIntervalChanged;

    void SetStatusText(const QString& text) override;
    void ShowFailureCause(const QString& cause) override;
    // Nobody watches a progress bar.
    void SetProgressMax(int) override { }
    void SetProgress(int) override { }
    void ShowPendingCount(int count) override;
    void ShowBalloon(const QString& title, const QString& text, TBalloonHintIcon icon, int seconds) override;
    void SetTrayLook(TrayLook look, bool cycling) override;
    void PlayNotification(const QString& wavPath) override;
    bool ConfirmSend(int pendingCount) override;
    int MessageBox(const QString& caption, const QString& text, quint16 buttons, int icon) override;
    void ShowErrorBox(const QString& text) override;
    void LogError(const QString& text) override;
    void ShowConnected(bool connected) override;
    bool ConnectOffered() const override { return !m_connected; }
    void ShowSendPaused(bool paused) override;
    void SetInboxIntervalText(const QString& text) override;

private:
    int m_pending = -1;
    bool m_connected = false;
    TrayLook m_look = TrayLook::Normal;
};
