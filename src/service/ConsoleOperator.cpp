/*
 * Turns each notice meant for an operator into one tagged line (status, pending, balloon, tray,
 * dialog, error, connection, sending) through say. The pending count, the tray look and the
 * connection keep the last value shown in members and are written only when it changes. Dialogs
 * never wait: the send confirmation is always true, and a message box gets its first button's
 * result. The inbox interval text is only handed on to OnInboxIntervalChanged.
 */
#include "service/ConsoleOperator.h"
#include "util/Log.h"
#include "util/OperatorLine.h"

namespace {
// One line on standard error and the same in the log.
void say(const QString& kind, const QString& text)
{
    WriteOperatorLine(kind, text, LogOperatorText(kind, text));
}
}

void ConsoleOperator::SetStatusText(const QString& text)
{
    // An empty status text writes nothing.
    if (!text.isEmpty())
        say(QStringLiteral("status"), text);
}

void ConsoleOperator::ShowFailureCause(const QString& cause)
{
    // An empty cause means the provider calls work again, so even a clearing call writes a line.
    say(QStringLiteral("status"), cause.isEmpty() ? QStringLiteral("provider calls succeed again")
                                                   : QStringLiteral("provider calls fail: ") + cause);
}

void ConsoleOperator::ShowPendingCount(int count)
{
    // m_pending starts at -1, so the first count is written even when it is 0. After that, 3, 3, 2
    // writes only "3" and "2".
    if (count == m_pending)
        return;
    m_pending = count;
    say(QStringLiteral("pending"), QString::number(count));
}

void ConsoleOperator::ShowBalloon(const QString& title, const QString& text, TBalloonHintIcon, int)
{
    say(QStringLiteral("balloon"), title.isEmpty() ? text : title + QStringLiteral(": ") + text);
}

void ConsoleOperator::SetTrayLook(TrayLook look, bool)
{
    // m_look starts Normal, so a first call with Normal writes nothing.
    if (look == m_look)
        return;
    m_look = look;
    say(QStringLiteral("tray"),
        look == TrayLook::Yellow ? QStringLiteral("yellow (credit exhausted, sending paused or provider calls failing)")
                                 : QStringLiteral("normal"));
}

void ConsoleOperator::PlayNotification(const QString& wavPath)
{
    // A server has no one to hear it.
    Log::Debug(QStringLiteral("sound not played (no one to hear it): %1").arg(wavPath));
}

bool ConsoleOperator::ConfirmSend(int pendingCount)
{
    // Nobody can answer, so the send always goes ahead and the count is only reported.
    say(QStringLiteral("dialog"), QStringLiteral("send confirmation: %1 messages, sending").arg(pendingCount));
    return true;
}

int ConsoleOperator::MessageBox(const QString& caption, const QString& text, quint16 buttons, int)
{
    say(QStringLiteral("dialog"), caption.isEmpty() ? text : caption + QStringLiteral(": ") + text);
    const QList<int> results = ButtonResults(buttons);
    // With no result for the buttons given, the answer is mrNone.
    const int answer = results.isEmpty() ? mrNone : results.first();
    // The answer goes to LogOperatorText only, not through say.
    LogOperatorText(QStringLiteral("answer"), QStringLiteral("%1 (the first button, nobody can answer)").arg(answer));
    return answer;
}

void ConsoleOperator::ShowErrorBox(const QString& text)
{
    say(QStringLiteral("error"), text);
}

void ConsoleOperator::LogError(const QString& text)
{
    say(QStringLiteral("error"), text);
}

void ConsoleOperator::ShowConnected(bool connected)
{
    // m_connected starts false, so a first ShowConnected(false) is silent and ConnectOffered stays
    // true until a connection is shown.
    if (connected == m_connected)
        return;
    m_connected = connected;
    say(QStringLiteral("connection"), connected ? QStringLiteral("connected") : QStringLiteral("disconnected"));
}

void ConsoleOperator::ShowSendPaused(bool paused)
{
    // Unlike the connection, every call writes a line, repeats included.
    say(QStringLiteral("sending"), paused ? QStringLiteral("paused") : QStringLiteral("resumed"));
}

void ConsoleOperator::SetInboxIntervalText(const QString& text)
{
    // With no callback set, the text is dropped.
    if (OnInboxIntervalChanged)
        OnInboxIntervalChanged(text);
}
