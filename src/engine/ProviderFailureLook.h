#pragma once
// The operator as the engine tells it. While provider calls fail (refused, time-out, HTTP or
// SOAP error), a connected look (the tray's pair cycling) shows the yellow pair instead, and
// the status bar names the failure's cause beside the cycle's own texts, whatever the cycle
// sets meanwhile; the first call that succeeds shows again the look the cycle set last. A look
// that is not connected (cycling off: disconnected, offline, the connection check failed) ends
// the override: the gateway no longer claims to be connected. Everything else goes to the
// operator unchanged.
#include "gateway/Operator.h"
#include <optional>

class ProviderFailureLook : public Operator {
public:
    explicit ProviderFailureLook(Operator& op) : m_op(op) { }

    // A provider call ended: `cause` is what failed in a few words (the log has the details),
    // nullopt when the call succeeded.
    void CallEnded(const std::optional<QString>& cause);
    bool Failing() const { return m_cause.has_value(); }

    void SetTrayLook(TrayLook look, bool cycling) override;

    void SetStatusText(const QString& text) override { m_op.SetStatusText(text); }
    void ShowFailureCause(const QString& cause) override { m_op.ShowFailureCause(cause); }
    void SetProgressMax(int max) override { m_op.SetProgressMax(max); }
    void SetProgress(int position) override { m_op.SetProgress(position); }
    void ShowPendingCount(int count) override { m_op.ShowPendingCount(count); }
    void ShowBalloon(const QString& title, const QString& text, TBalloonHintIcon icon, int seconds) override
    {
        m_op.ShowBalloon(title, text, icon, seconds);
    }
    void PlayNotification(const QString& wavPath) override { m_op.PlayNotification(wavPath); }
    bool ConfirmSend(int pendingCount) override { return m_op.ConfirmSend(pendingCount); }
    int MessageBox(const QString& caption, const QString& text, quint16 buttons, int icon) override
    {
        return m_op.MessageBox(caption, text, buttons, icon);
    }
    void ShowErrorBox(const QString& text) override { m_op.ShowErrorBox(text); }
    void LogError(const QString& text) override { m_op.LogError(text); }
    void ShowConnected(bool connected) override { m_op.ShowConnected(connected); }
    bool ConnectOffered() const override { return m_op.ConnectOffered(); }
    void ShowSendPaused(bool paused) override { m_op.ShowSendPaused(paused); }
    void SetInboxIntervalText(const QString& text) override { m_op.SetInboxIntervalText(text); }

private:
    void end();

    Operator& m_op;
    std::optional<QString> m_cause;  // set while provider calls fail
    // The look the cycle set last, shown again when a call succeeds.
    TrayLook m_look = TrayLook::Normal;
    bool m_cycling = false;
};
