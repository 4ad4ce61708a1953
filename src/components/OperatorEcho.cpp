#include "components/OperatorEcho.h"
#include "util/OperatorLine.h"
#include <QGuiApplication>

bool OperatorEchoActive()
{
    if (qEnvironmentVariableIsSet("TESSALY_NO_ECHO"))
        return false;
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

void EchoOperatorText(const QString& kind, const QString& text)
{
    LogOperatorText(kind, text);
    if (OperatorEchoActive())
        WriteOperatorLine(kind, text);
}

bool DisplaylessRun()
{
    const QString p = QGuiApplication::platformName();
    return p == QLatin1String("offscreen") || p == QLatin1String("minimal");
}
