#include "util/OperatorLine.h"
#include <QDateTime>
#include <cstdio>

void WriteOperatorLine(const QString& kind, const QString& text)
{
    QString oneLine = text;
    oneLine.replace(QLatin1String("\r\n"), QLatin1String(" / ")).replace('\r', ' ').replace('\n', ' ');
    const QString line =
        QStringLiteral("%1 [%2] %3\n")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), kind, oneLine);
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}
