#pragma once
// The operator's dialogs: the right-to-left Persian message box and the standard error box.
// Tests (and unattended runs) answer them through a responder instead of a person.
#include "util/DialogTypes.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct DialogRecord {
    QString kind;  // "message", "plain" or "error"
    QString caption;
    QString text;
    quint16 buttons = 0;
    int icon = mtCustom;
    QStringList buttonCaptions;  // in bit order, as shown
    int focusedButton = 0;  // index into buttonCaptions
};

// Shows the message modally (the event loop keeps running behind it) and returns the
// result code of the pressed button.
int PersianMessageBox(const QString& caption, const QString& text, quint16 buttons, int icon);

// A plain message with the platform's OK button and the application's name as caption.
void ShowPlainMessage(const QString& text);

// The platform's standard error box for an error that escaped a handler.
void ShowStandardErrorBox(const QString& text);
// The error box of a start-up that failed, captioned with the application's title; it closes
// itself after `closeAfterMs` unless OK closes it first. Not shown on a display-less run.
void ShowStartFailureBox(const QString& text, int closeAfterMs);

// Captions and focus that PersianMessageBox gives a button set.
QStringList PersianButtonCaptions(quint16 buttons);

namespace DialogScript {
using Responder = std::function<int(const DialogRecord&)>;
// While a responder is set, no dialog is shown: the responder answers with a result code.
void setResponder(Responder responder);
void clearResponder();
bool hasResponder();
// On a display-less platform dialogs are not shown (the first button answers) unless this
// is set; tests set it to inspect a real dialog.
void setShowWhenHeadless(bool show);
// Told of every dialog as it is asked for, answered or not (tests record them; the program
// keeps none: the log has each dialog and its answer).
using Observer = std::function<void(const DialogRecord&)>;
void setObserver(Observer observer);
}
