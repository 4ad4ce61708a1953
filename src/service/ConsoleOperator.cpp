#include "service/ConsoleOperator.h"
#include "util/OperatorLine.h"

void ConsoleOperator::SetStatusText(const QString& text)
{
    if (!text.isEmpty())
        WriteOperatorLine(QStringLiteral("status"), text);
}

void ConsoleOperator::ShowPendingCount(int count)
{
    if (count == m_pending)
        return;
    m_pending = count;
    WriteOperatorLine(QStringLiteral("pending"), QString::number(count));
}

void ConsoleOperator::ShowBalloon(const QString& title, const QString& text, TBalloonHintIcon, int)
{
    WriteOperatorLine(QStringLiteral("balloon"), title.isEmpty() ? text : title + QStringLiteral(": ") + text);
}

void ConsoleOperator::SetTrayLook(TrayLook look, bool)
{
    if (look == m_look)
        return;
    m_look = look;
    WriteOperatorLine(QStringLiteral("tray"),
        look == TrayLook::Yellow ? QStringLiteral("credit exhausted or paused") : QStringLiteral("normal"));
}

void ConsoleOperator::PlayNotification(const QString&)
{
    // A server has no one to hear it.
}

bool ConsoleOperator::ConfirmSend(int pendingCount)
{
    WriteOperatorLine(
        QStringLiteral("dialog"), QStringLiteral("send confirmation: %1 messages, sending").arg(pendingCount));
    return true;
}

int ConsoleOperator::MessageBox(const QString& caption, const QString& text, quint16 buttons, int)
{
    WriteOperatorLine(QStringLiteral("dialog"), caption.isEmpty() ? text : caption + QStringLiteral(": ") + text);
    const QList<int> results = ButtonResults(buttons);
    return results.isEmpty() ? mrNone : results.first();
}

void ConsoleOperator::ShowErrorBox(const QString& text)
{
    WriteOperatorLine(QStringLiteral("error"), text);
}

void ConsoleOperator::LogError(const QString& text)
{
    WriteOperatorLine(QStringLiteral("error"), text);
}

void ConsoleOperator::ShowConnected(bool connected)
{
    if (connected == m_connected)
        return;
    m_connected = connected;
    WriteOperatorLine(
        QStringLiteral("connection"), connected ? QStringLiteral("connected") : QStringLiteral("disconnected"));
}

void ConsoleOperator::ShowSendPaused(bool paused)
{
    WriteOperatorLine(QStringLiteral("sending"), paused ? QStringLiteral("paused") : QStringLiteral("resumed"));
}

void ConsoleOperator::SetInboxIntervalText(const QString& text)
{
    m_inboxInterval = text;
    if (OnInboxIntervalChanged)
        OnInboxIntervalChanged(text);
}
