/*
 * Sends operator-visible texts to the log and, on the offscreen platform, to a line on standard
 * error. It also tells whether the run has a display, and drops one Qt warning through a message
 * handler placed in front of the previous one.
 */
#include "components/OperatorEcho.h"
#include "util/OperatorLine.h"
#include <QGuiApplication>

bool OperatorEchoActive()
{
    // Setting the variable at all, to any value, turns the echo off.
    if (qEnvironmentVariableIsSet("TESSALY_NO_ECHO"))
        return false;
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

void EchoOperatorText(const QString& kind, const QString& text)
{
    const Log::Level level = LogOperatorText(kind, text);
    if (OperatorEchoActive())
        WriteOperatorLine(kind, text, level);
}

bool DisplaylessRun()
{
    const QString p = QGuiApplication::platformName();
    return p == QLatin1String("offscreen") || p == QLatin1String("minimal");
}

namespace {
QtMessageHandler g_previousHandler = nullptr;

void dropRaiseWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message == QLatin1String("This plugin does not support raise()"))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}
}

void QuietDisplaylessRaise()
{
    // The stored previous handler doubles as the installed flag, so repeated calls install the
    // filter only once.
    if (DisplaylessRun() && !g_previousHandler)
        g_previousHandler = qInstallMessageHandler(dropRaiseWarning);
}
