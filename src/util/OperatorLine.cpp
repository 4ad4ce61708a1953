#include "util/OperatorLine.h"
#include "util/Log.h"
#include <QDateTime>
#include <QHash>
#include <cstdio>
#include <mutex>

namespace {
QString oneLine(const QString& text)
{
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" / ")).replace('\r', ' ').replace('\n', ' ');
    return line;
}

// The prefix as given, the text masked: a short secret is never taken out of the time stamp.
void writeLine(const QString& prefix, const QString& text)
{
    const QByteArray bytes = (prefix + Log::Masked(oneLine(text)) + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

QtMessageHandler g_unmaskedHandler = nullptr;

void maskedMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_unmaskedHandler(type, context, Log::Masked(message));
}
}

void WriteOperatorLine(const QString& kind, const QString& text)
{
    writeLine(QStringLiteral("%1 [%2] ").arg(
                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), kind),
        text);
}

void WriteProgramLine(const QString& program, const QString& text)
{
    writeLine(program + QStringLiteral(": "), text);
}

void MaskQtMessages()
{
    // Qt hands back its default handler when none was installed, so there is always one to call.
    if (!g_unmaskedHandler)
        g_unmaskedHandler = qInstallMessageHandler(maskedMessage);
}

bool IsTickStatusText(const QString& text)
{
    static const QStringList kTickTexts = {
        QStringLiteral("بررسي کيت ها ..."),  // main tick, receipts
        QStringLiteral("کنترل تردد ..."),  // main tick, database generator
        QStringLiteral("کنترل وضعيت ارسال..."),  // delivery poll
        QStringLiteral("دريافت پيام "),  // inbox poll, before each line's call
    };
    return kTickTexts.contains(text);
}

void LogOperatorText(const QString& kind, const QString& text)
{
    const bool status = kind == QLatin1String("status");
    if (status && text.isEmpty())
        return;
    if (kind == QLatin1String("error")) {
        Log::Error(text);
        return;
    }
    Log::Level level = Log::Level::Info;
    if ((status && IsTickStatusText(text)) || kind == QLatin1String("pending") || kind == QLatin1String("progress"))
        level = Log::Level::Debug;
    if (status || kind == QLatin1String("balloon")) {
        // A text that comes back (a balloon every inbox tick while no line is set up, say) is
        // news once, not every time.
        struct Last {
            QString text;
            QDateTime at;
        };
        static std::mutex mutex;
        static QHash<QString, Last> last;  // one entry per kind
        const QDateTime now = QDateTime::currentDateTimeUtc();
        std::lock_guard<std::mutex> lock(mutex);
        Last& l = last[kind];
        if (l.text == text && l.at.isValid() && l.at.secsTo(now) < 600)
            level = Log::Level::Debug;
        else
            l = Last {text, now};
    }
    if (Log::Enabled(level))
        Log::Write(level, QStringLiteral("[%1] %2").arg(kind, text));
}
