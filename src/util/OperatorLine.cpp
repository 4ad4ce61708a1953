#include "util/OperatorLine.h"
#include "util/Log.h"
#include "util/RepeatFilter.h"
#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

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

// The journal's priority of a level (syslog's numbers).
int journalPriority(Log::Level level)
{
    switch (level) {
    case Log::Level::Debug: return 7;
    case Log::Level::Info: return 6;
    case Log::Level::Warning: return 4;
    case Log::Level::Error: return 3;
    }
    return 6;
}

// The journal's line: "<N>" in front of `prefix` and the masked text; nothing when the level is
// below the log's (errors and warnings always go), or when it is an error or warning that came
// back within ten minutes.
void writeJournalLine(Log::Level level, const QString& prefix, const QString& text)
{
    if (level < std::min(Log::CurrentLevel(), Log::Level::Warning))
        return;
    QString line = prefix + Log::Masked(oneLine(text));
    if (level >= Log::Level::Warning) {
        static RepeatFilter repeatedWarnings;
        static RepeatFilter repeatedErrors;
        line = (level == Log::Level::Error ? repeatedErrors : repeatedWarnings).Pass(line, RepeatFilter::NowMs());
        if (line.isEmpty())
            return;
    }
    const QByteArray bytes =
        (QLatin1Char('<') + QString::number(journalPriority(level)) + QLatin1Char('>') + line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

QtMessageHandler g_unmaskedHandler = nullptr;

Log::Level levelOfQtMessage(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return Log::Level::Debug;
    case QtInfoMsg: return Log::Level::Info;
    case QtWarningMsg: return Log::Level::Warning;
    default: return Log::Level::Error;
    }
}

void maskedMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // On the journal with their priority like every other line; a fatal one still goes on to
    // the handler, which ends the program.
    if (type != QtFatalMsg && StandardErrorIsJournal()) {
        writeJournalLine(levelOfQtMessage(type), QString(), message);
        return;
    }
    g_unmaskedHandler(type, context, Log::Masked(message));
}
}

bool StandardErrorIsJournal()
{
    // "<device>:<inode>" of the stream systemd connected; a child whose standard error went
    // elsewhere inherits the variable, so it counts only while standard error is that stream.
    const QByteArray stream = qgetenv("JOURNAL_STREAM");
    const qsizetype colon = stream.indexOf(':');
    if (colon <= 0)
        return false;
    bool devOk = false;
    bool inoOk = false;
    const qulonglong dev = stream.left(colon).toULongLong(&devOk);
    const qulonglong ino = stream.mid(colon + 1).toULongLong(&inoOk);
    struct stat st { };
    return devOk && inoOk && ::fstat(STDERR_FILENO, &st) == 0 && qulonglong(st.st_dev) == dev &&
        qulonglong(st.st_ino) == ino;
}

void WriteOperatorLine(const QString& kind, const QString& text)
{
    WriteOperatorLine(kind, text, OperatorTextLevel(kind, text));
}

void WriteOperatorLine(const QString& kind, const QString& text, Log::Level level)
{
    if (StandardErrorIsJournal()) {
        writeJournalLine(level, QStringLiteral("[%1] ").arg(kind), text);
        return;
    }
    // The terminal gets what the operator needs: the lines from the log's level on (errors and
    // warnings always); the texts of every tick only at debug.
    if (level < std::min(Log::CurrentLevel(), Log::Level::Warning))
        return;
    writeLine(QStringLiteral("%1 [%2] ").arg(
                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), kind),
        text);
}

void WriteProgramLine(const QString& program, const QString& text, Log::Level level)
{
    if (StandardErrorIsJournal()) {
        writeJournalLine(level, program + QStringLiteral(": "), text);
        return;
    }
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

Log::Level OperatorTextLevel(const QString& kind, const QString& text)
{
    if (kind == QLatin1String("error"))
        return Log::Level::Error;
    if (kind == QLatin1String("warning"))
        return Log::Level::Warning;
    if ((kind == QLatin1String("status") && IsTickStatusText(text)) || kind == QLatin1String("pending") ||
        kind == QLatin1String("progress"))
        return Log::Level::Debug;
    return Log::Level::Info;
}

Log::Level LogOperatorText(const QString& kind, const QString& text)
{
    const bool status = kind == QLatin1String("status");
    Log::Level level = OperatorTextLevel(kind, text);
    if (status && text.isEmpty())
        return level;
    if (kind == QLatin1String("error")) {
        Log::Error(text);
        return level;
    }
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
    return level;
}
