/*
 * Puts up the program's message boxes and lets a test answer them instead of a person. Each
 * request is built into a DialogRecord, handed to the observer if one is set, echoed to the
 * operator log, then answered by the responder if one is set, by the first button on a
 * display-less run, or by a real QMessageBox. The responder, the observer and the
 * show-when-headless flag live in function-local statics that DialogScript sets; all dialogs share
 * them, and they start empty or false. PersianMessageBox builds its buttons from a bit-to-result
 * table and returns the pressed button's result code.
 */
#include "components/Dialogs.h"
#include "components/ApplicationState.h"
#include "components/OperatorEcho.h"
#include "util/Environment.h"
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {
// Empty until DialogScript::setResponder stores a callable; while one is stored, no box is shown.
DialogScript::Responder& responder()
{
    static DialogScript::Responder r;
    return r;
}

// Called with each record before it is answered; empty until DialogScript::setObserver sets it.
DialogScript::Observer& observer()
{
    static DialogScript::Observer o;
    return o;
}

// False by default, so a display-less run answers dialogs without showing them.
bool& showWhenHeadless()
{
    static bool s = false;
    return s;
}

// One row per button bit: the Qt button it corresponds to and the result code returned when it is
// pressed.
struct ButtonInfo {
    quint16 bit;
    QMessageBox::StandardButton qt;
    int result;
};
// The table's order decides the order in which buttons are added to a box and in which
// PersianButtonCaptions lists its fallback captions.
const ButtonInfo kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},
    {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},
    {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort},
    {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},
    {mbAll, QMessageBox::YesToAll, mrAll},
    {mbNoToAll, QMessageBox::NoToAll, mrNoToAll},
    {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
    {mbHelp, QMessageBox::Help, mrNone},
};

// Any bit without its own case, mbHelp included, gets the Help caption.
QString platformCaption(quint16 bit)
{
    switch (bit) {
    case mbYes: return QStringLiteral("&Yes");
    case mbNo: return QStringLiteral("&No");
    case mbOK: return QStringLiteral("OK");
    case mbCancel: return QStringLiteral("Cancel");
    case mbAbort: return QStringLiteral("&Abort");
    case mbRetry: return QStringLiteral("&Retry");
    case mbIgnore: return QStringLiteral("&Ignore");
    case mbAll: return QStringLiteral("&All");
    case mbNoToAll: return QStringLiteral("N&o to All");
    case mbYesToAll: return QStringLiteral("Yes to &All");
    default: return QStringLiteral("&Help");
    }
}

// No one can answer a dialog on a display-less run, unless a test asks to see real ones.
bool headless()
{
    return !showWhenHeadless() && DisplaylessRun();
}
}

// The masks listed here get a fixed caption list; any other mask gets one platform caption per set
// bit, in kButtons order.
QStringList PersianButtonCaptions(quint16 buttons)
{
    switch (buttons) {
    case 1: return {QStringLiteral("بلي")};
    case 2: return {QStringLiteral("خير")};
    case 4: return {QStringLiteral("تاييد")};
    case 8: return {QStringLiteral("انصراف")};
    case 16: return {QStringLiteral("انصراف")};
    case 32: return {QStringLiteral("سعي مجدد")};
    case 64: return {QStringLiteral("صرفنظر")};
    case 11: return {QStringLiteral("بلي"), QStringLiteral("خير"), QStringLiteral("انصراف")};
    case 12: return {QStringLiteral("بلي"), QStringLiteral("خير")};
    case 80: return {QStringLiteral("انصراف"), QStringLiteral("صرفنظر")};
    case 112: return {QStringLiteral("انصراف"), QStringLiteral("سعي مجدد"), QStringLiteral("صرفنظر")};
    default: break;
    }
    QStringList captions;
    for (const ButtonInfo& b : kButtons)
        if (buttons & b.bit)
            captions << platformCaption(b.bit);
    return captions;
}

namespace {
int askPersian(const DialogRecord& rec)
{
    const QString& caption = rec.caption;
    const QString& text = rec.text;
    const quint16 buttons = rec.buttons;
    const int icon = rec.icon;
    // Result codes of the set, matched by index to the push buttons added below; the Esc choice
    // and the close fallback rely on both lists having the same order.
    const QList<int> results = ButtonResults(buttons);
    // The responder is asked before the headless check, so a test's answer wins even on a
    // display-less run.
    if (responder())
        return responder()(rec);
    if (headless()) {
        // Nobody can answer a dialog on a display-less server: take the first button.
        return results.isEmpty() ? mrNone : results.first();
    }

    QMessageBox box;
    box.setLayoutDirection(Qt::RightToLeft);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    box.setFont(font);
    // A box without a caption of its own shows the application's title.
    box.setWindowTitle(caption.isEmpty() ? ApplicationTitle() : caption);
    box.setText(text);
    switch (icon) {
    case mtWarning: box.setIcon(QMessageBox::Warning); break;
    case mtError: box.setIcon(QMessageBox::Critical); break;
    case mtInformation: box.setIcon(QMessageBox::Information); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    QList<QPushButton*> pushButtons;
    // i counts the buttons added, not the table rows, so it indexes the caption list; a missing
    // caption gives an empty label through value().
    int i = 0;
    for (const ButtonInfo& b : kButtons) {
        if (!(buttons & b.bit))
            continue;
        // Every button takes AcceptRole; which one was pressed is read back from its result
        // property, not from its role.
        QPushButton* pb = box.addButton(rec.buttonCaptions.value(i), QMessageBox::AcceptRole);
        pb->setProperty("result", b.result);
        pushButtons << pb;
        ++i;
    }
    // A set without buttons adds none here, so no button is made the default.
    if (!pushButtons.isEmpty()) {
        box.setDefaultButton(pushButtons.first());
        pushButtons.first()->setFocus();
    }
    // Esc and the close box answer with the set's Cancel, else No, else OK button.
    for (int wanted : {int(mrCancel), int(mrNo), int(mrOk)}) {
        const int at = results.indexOf(wanted);
        if (at >= 0 && at < pushButtons.size()) {
            box.setEscapeButton(pushButtons[at]);
            break;
        }
    }
    box.exec();
    auto* clicked = qobject_cast<QPushButton*>(box.clickedButton());
    if (!clicked) {
        // Closed by the title bar or Esc: the result of a cancelling button if the set has one.
        for (int r : results)
            if (r == mrCancel || r == mrNo || r == mrAbort)
                return r;
        // With no cancelling result the last result stands, and an empty set gives mrCancel.
        return results.isEmpty() ? mrCancel : results.last();
    }
    // A set without any button gets the dialog's own OK button.
    const QVariant result = clicked->property("result");
    return result.isValid() ? result.toInt() : int(mrOk);
}
}

int PersianMessageBox(const QString& caption, const QString& text, quint16 buttons, int icon)
{
    DialogRecord rec;
    rec.kind = QStringLiteral("message");
    rec.caption = caption;
    rec.text = text;
    rec.buttons = buttons;
    rec.icon = icon;
    rec.buttonCaptions = PersianButtonCaptions(buttons);
    rec.focusedButton = 0;
    // The observer sees the record before any answer, so a test can record a dialog that its
    // responder then answers.
    if (observer())
        observer()(rec);
    // Logged as "caption: text", or as the text alone when the caption is empty.
    EchoOperatorText(QStringLiteral("dialog"), caption.isEmpty() ? text : caption + QStringLiteral(": ") + text);
    const int answer = askPersian(rec);
    // The answer is echoed with the caption at its position in the set and the code in
    // parentheses; an answer outside the set, such as one from a responder, is echoed as the code
    // alone.
    const int at = ButtonResults(buttons).indexOf(answer);
    EchoOperatorText(QStringLiteral("answer"),
        at >= 0 && at < rec.buttonCaptions.size() ? QStringLiteral("%1 (%2)").arg(rec.buttonCaptions[at]).arg(answer)
                                                  : QString::number(answer));
    return answer;
}

namespace {
// A box with one OK button: recorded, echoed, answered by a test's responder or shown.
void showOkBox(const QString& kind, int icon, QMessageBox::Icon boxIcon, const QString& echoKind, const QString& text,
    int closeAfterMs = 0, const QString& caption = QString())
{
    // The record gets no caption even when one is passed; only the shown box uses it.
    DialogRecord rec;
    rec.kind = kind;
    rec.text = text;
    rec.buttons = mbOK;
    rec.icon = icon;
    rec.buttonCaptions = {QStringLiteral("OK")};
    if (observer())
        observer()(rec);
    EchoOperatorText(echoKind, text);
    // The responder's answer is dropped, because an OK box has only one outcome.
    if (responder()) {
        responder()(rec);
        return;
    }
    // A display-less run without a responder logs and echoes the box but never shows it.
    if (headless())
        return;
    // An empty caption falls back to the application's name here, whereas PersianMessageBox falls
    // back to ApplicationTitle().
    QMessageBox box(boxIcon, caption.isEmpty() ? QCoreApplication::applicationName() : caption, text, QMessageBox::Ok);
    // The box is the timer's context object, so the timeout is dropped if the box is gone before
    // it fires; done(Ok) ends exec as if OK were pressed.
    if (closeAfterMs > 0)
        QTimer::singleShot(closeAfterMs, &box, [&box] { box.done(QMessageBox::Ok); });
    box.exec();
}
}

void ShowPlainMessage(const QString& text)
{
    showOkBox(QStringLiteral("plain"), mtCustom, QMessageBox::NoIcon, QStringLiteral("dialog"), text);
}

// Captioned with ApplicationTitle() and closed after closeAfterMs when that is positive.
void ShowStartFailureBox(const QString& text, int closeAfterMs)
{
    showOkBox(QStringLiteral("error"), mtError, QMessageBox::Critical, QStringLiteral("error"), text, closeAfterMs,
        ApplicationTitle());
}

void ShowStandardErrorBox(const QString& text)
{
    showOkBox(QStringLiteral("error"), mtError, QMessageBox::Critical, QStringLiteral("error"), text);
}

namespace DialogScript {
void setShowWhenHeadless(bool show)
{
    showWhenHeadless() = show;
}
void setResponder(Responder r)
{
    responder() = std::move(r);
}
void clearResponder()
{
    // A null responder makes hasResponder false and lets dialogs be shown again.
    responder() = nullptr;
}
bool hasResponder()
{
    return static_cast<bool>(responder());
}
void setObserver(Observer o)
{
    observer() = std::move(o);
}
}
