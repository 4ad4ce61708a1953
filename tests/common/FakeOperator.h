#pragma once
// An operator for engine tests: records what the work cycle tells it and answers the send
// confirmation and message boxes as a test says.
#include "gateway/Operator.h"
#include <QList>
#include <QStringList>
#include <functional>

class FakeOperator : public Operator {
public:
    struct Balloon {
        QString title;
        QString text;
        TBalloonHintIcon icon = bitNone;
        int seconds = 0;
    };
    struct Box {
        QString caption;
        QString text;
        quint16 buttons = 0;
        int icon = 0;
    };

    QStringList statusTexts;  // every text written, the empty ones included
    QString failureCause;  // what the status bar shows beside the status text
    QList<Balloon> balloons;
    QList<std::pair<TrayLook, bool>> trayLooks;
    QStringList sounds;
    QList<int> confirmations;  // the pending count of each send confirmation
    QList<Box> messageBoxes;
    QStringList errorBoxes;
    QStringList loggedErrors;
    QList<int> pendingCounts;
    int progress = 0;
    int progressMax = 0;
    bool connected = false;
    bool sendPaused = false;
    QString inboxInterval = QStringLiteral("20");

    bool confirmAnswer = true;
    // Runs while the send confirmation is shown, before it is answered.
    std::function<void()> whileConfirming;
    int messageBoxAnswer = mrOk;
    std::function<void(const QString&)> onInboxIntervalChanged;

    // The last balloon shown (an empty one when none was), and what status panel 1 shows now.
    Balloon LastBalloon() const { return balloons.isEmpty() ? Balloon() : balloons.last(); }
    QString Status() const { return statusTexts.isEmpty() ? QString() : statusTexts.last(); }

    void SetStatusText(const QString& text) override { statusTexts << text; }
    void ShowFailureCause(const QString& cause) override { failureCause = cause; }
    void SetProgressMax(int max) override { progressMax = max; }
    void SetProgress(int position) override { progress = position; }
    void ShowPendingCount(int count) override { pendingCounts << count; }
    void ShowBalloon(const QString& title, const QString& text, TBalloonHintIcon icon, int seconds) override
    {
        balloons.append({title, text, icon, seconds});
    }
    void SetTrayLook(TrayLook look, bool cycling) override { trayLooks.append({look, cycling}); }
    void PlayNotification(const QString& wavPath) override { sounds << wavPath; }
    bool ConfirmSend(int pendingCount) override
    {
        confirmations << pendingCount;
        if (whileConfirming)
            whileConfirming();
        return confirmAnswer;
    }
    int MessageBox(const QString& caption, const QString& text, quint16 buttons, int icon) override
    {
        messageBoxes.append({caption, text, buttons, icon});
        return messageBoxAnswer;
    }
    void ShowErrorBox(const QString& text) override { errorBoxes << text; }
    void LogError(const QString& text) override { loggedErrors << text; }
    void ShowConnected(bool on) override { connected = on; }
    bool ConnectOffered() const override { return !connected; }
    void ShowSendPaused(bool paused) override { sendPaused = paused; }
    void SetInboxIntervalText(const QString& text) override
    {
        inboxInterval = text;
        if (onInboxIntervalChanged)
            onInboxIntervalChanged(text);
    }
};

// Prints nothing and remembers the receipts it printed. onPrint, when set, stands for the
// print dialog: it runs first, and false is a cancelled dialog.
#include "receipts/ReceiptOutput.h"
#include "util/Errors.h"
#include <functional>
class FakeReceiptOutput : public ReceiptOutput {
public:
    bool templatePresent = true;
    QString loadError;  // not empty: the template cannot be used, Load throws this text
    QList<int> printed;
    std::function<bool(const ReceiptRow&)> onPrint;
    bool Load(const QString&) override
    {
        if (!loadError.isEmpty())
            throw TessalyError(loadError);
        return templatePresent;
    }
    bool Print(const ReceiptRow& row) override
    {
        if (onPrint && !onPrint(row))
            return false;
        printed << row.fish_id;
        return true;
    }
};
