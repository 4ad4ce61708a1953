/*
 * Copies an operator text to standard error as one time-stamped line, but only while the program
 * runs on Qt's offscreen platform and the opt-out environment variable is not set.
 */
#include "util/OperatorEcho.h"
#include <QDateTime>
#include <QGuiApplication>
#include <cstdio>

bool OperatorEchoActive()
{
    if (qEnvironmentVariableIsSet("TESSALY_NO_ECHO"))
        return false;
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

void EchoOperatorText(const QString& kind, const QString& text)
{
    if (!OperatorEchoActive())
        return;
    QString oneLine = text;
    // CRLF is folded first, so a Windows line break becomes " / " rather than two spaces.
    oneLine.replace(QLatin1String("\r\n"), QLatin1String(" / ")).replace('\r', ' ').replace('\n', ' ');
    const QString line = QStringLiteral("%1 [%2] %3\n")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), kind, oneLine);
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}
