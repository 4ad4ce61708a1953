#pragma once
// Everything the work cycle tells the operator or asks of them. The main window implements
// it with its controls, the service program as timestamped log lines, tests with a recorder.
#include "util/DialogTypes.h"
#include <QString>

enum TBalloonHintIcon { bitNone, bitInfo, bitWarning, bitError };

// The tray's icon pairs: ImgTry (normal) and ImgTryYellow (credit exhausted, sending paused, or
// provider calls failing).
enum class TrayLook { Normal, Yellow };

class Operator {
public:
    virtual ~Operator() = default;

    // Status panel 1, repainted at once.
    virtual void SetStatusText(const QString& text) = 0;
    // Why provider calls fail, shown in the status bar beside panel 1's text while they do; an
    // empty text once a call succeeds again.
    virtual void ShowFailureCause(const QString& cause) = 0;
    // The progress bar Gauge1.
    virtual void SetProgressMax(int max) = 0;
    virtual void SetProgress(int position) = 0;
    // The pending-count label, "(n)".
    virtual void ShowPendingCount(int count) = 0;
    // A tray balloon (seconds: how long it shows).
    virtual void ShowBalloon(const QString& title, const QString& text, TBalloonHintIcon icon, int seconds) = 0;
    // The tray's icon pair, cycling or not, from its first icon.
    virtual void SetTrayLook(TrayLook look, bool cycling) = 0;
    // Plays a notification sound to its end when the operator's sound switch is on.
    virtual void PlayNotification(const QString& wavPath) = 0;
    // The send confirmation for `pendingCount` due messages: false when the operator held
    // the sending back.
    virtual bool ConfirmSend(int pendingCount) = 0;
    // The Persian message box; returns the ModalResult of the answer.
    virtual int MessageBox(const QString& caption, const QString& text, quint16 buttons, int icon) = 0;
    // The standard error box for an error that escaped a handler.
    virtual void ShowErrorBox(const QString& text) = 0;
    // A failure that the operator is told of otherwise, with the developer's details, for the
    // log (never a password).
    virtual void LogError(const QString& text) = 0;
    // Which of connect / disconnect the operator is offered.
    virtual void ShowConnected(bool connected) = 0;
    virtual bool ConnectOffered() const = 0;
    // The pause switch (cbSend) as the cycle set it.
    virtual void ShowSendPaused(bool paused) = 0;
    // The inbox interval in seconds as shown to the operator, reset by the cycle.
    virtual void SetInboxIntervalText(const QString& text) = 0;
};
