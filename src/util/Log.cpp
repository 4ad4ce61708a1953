#include "Log.h"
#include "util/GatewayFigures.h"
#include "util/IniFile.h"
#include "util/Paths.h"
#include "util/RepeatFilter.h"
#include "util/SettingsTable.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <utility>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Log {

namespace {

// Secrets of up to this many characters are masked only where they stand as a word.
constexpr int kShortSecret = 5;
constexpr int kMaxSecrets = 64;

struct Sink {
    std::mutex mutex;
    int fd = -1;
    QByteArray path;  // Logs/tessaly.log, local 8-bit
    QByteArray tag;  // "Tessaly[4711]"
    // A registered secret; a short one is masked only as a word (`word` holds the pattern).
    struct Secret {
        QString value;
        QRegularExpression word;
    };
    QList<Secret> secrets;  // longest first
    std::atomic<bool> open {false};
    std::atomic<int> level {int(Level::Info)};
    std::function<void(const QString&)> unwritable;
    // Since a write failed: the lines dropped (the notice was told), and whether the file ends
    // in the middle of a line that a short write left.
    qint64 lostLines = 0;
    bool failing = false;
    bool midLine = false;
    // Warnings and errors that come back unchanged, one filter per level.
    RepeatFilter repeatedWarnings;
    RepeatFilter repeatedErrors;
};

Sink& sink()
{
    static Sink s;
    return s;
}

const char* levelName(Level level)
{
    switch (level) {
    case Level::Debug: return "DEBUG  ";
    case Level::Info: return "INFO   ";
    case Level::Warning: return "WARNING";
    case Level::Error: return "ERROR  ";
    }
    return "INFO   ";
}

int openFile(const QByteArray& path)
{
    return ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

bool sameFile(int fd, const QByteArray& path)
{
    struct stat a {
    }, b {};
    return ::fstat(fd, &a) == 0 && ::stat(path.constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// With the file locked: follows a rotation done by another program, rotates when the line
// would take the file past the size, and leaves s.fd locked on the file to write to.
void prepareFile(Sink& s, qint64 lineBytes)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!sameFile(s.fd, s.path)) {
            const int fd = openFile(s.path);
            if (fd < 0)
                return;  // keep writing to the file we have
            ::flock(s.fd, LOCK_UN);
            ::close(s.fd);
            s.fd = fd;
            ::flock(s.fd, LOCK_EX);
            continue;
        }
        struct stat st { };
        if (::fstat(s.fd, &st) != 0 || st.st_size == 0 || st.st_size + lineBytes <= kMaxFileBytes)
            return;
        for (int i = kKeptFiles - 1; i >= 1; --i) {
            const QByteArray from = i == 1 ? s.path : s.path + '.' + QByteArray::number(i - 1);
            const QByteArray to = s.path + '.' + QByteArray::number(i);
            ::rename(from.constData(), to.constData());
        }
        // The next round opens the new file and locks it.
    }
}

// Appends the line; 0, or the error of the write that failed. A line cut short by a failed
// write is ended before the next one.
int writeLine(Sink& s, const QByteArray& line)
{
    if (s.fd < 0)
        return 0;
    const QByteArray bytes = s.midLine ? '\n' + line : line;
    ::flock(s.fd, LOCK_EX);
    prepareFile(s, bytes.size());
    qint64 done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(s.fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += n;
    }
    ::flock(s.fd, LOCK_UN);
    if (done > 0)
        s.midLine = done < bytes.size();
    return error;
}

QString unwritableText(const QByteArray& path, int error, bool opening)
{
    return (opening ? QStringLiteral("the log file %1 cannot be opened (%2); the program runs without its log")
                    : QStringLiteral("the log file %1 cannot be written (%2); its lines are dropped until it can be "
                                     "written again"))
        .arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(error)));
}

void tell(const std::function<void(const QString&)>& notice, const QString& what)
{
    if (notice && !what.isEmpty())
        notice(what);
}

const QRegularExpression& keyValuePattern()
{
    // A password-like name, then "=" or ":", then the value: quoted, in braces (ODBC, "}}" for
    // a brace) or up to the next separator.
    static const QRegularExpression re(
        QStringLiteral("(?<![A-Za-z])(proxy_?password|password|passwd|pwd|pass|secret|api_?key|key|token)"
                       "(\\s*[=:]\\s*)(\"[^\"]*\"|'[^']*'|\\{(?:[^}]|\\}\\})*\\}|[^;&\\s,]*)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& elementPattern()
{
    static const QRegularExpression re(
        QStringLiteral("<((?:[\\w.-]+:)?(?:Proxy_?Password|Password|Passwd|Pwd|Pass|Secret|Key|Token))"
                       "(\\s[^>]*)?>[^<]*</\\1\\s*>"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

QString maskedLocked(const Sink& s, const QString& text)
{
    QString out = text;
    // The registered values first, longest first, so that a value inside a longer one goes too.
    for (const Sink::Secret& secret : s.secrets) {
        if (secret.word.pattern().isEmpty())
            out.replace(secret.value, QStringLiteral("***"));
        else
            out.replace(secret.word, QStringLiteral("***"));
    }
    out.replace(elementPattern(), QStringLiteral("<\\1\\2>***</\\1>"));
    out.replace(keyValuePattern(), QStringLiteral("\\1\\2***"));
    return out;
}

}  // namespace

bool Open(const QString& programFolder, Level level)
{
    return OpenFolder(QDir(programFolder).filePath(QStringLiteral("Logs")), level);
}

bool OpenFolder(const QString& folder, Level level)
{
    Sink& s = sink();
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(FileName()));
    const int fd = openFile(path);
    const int openError = errno;
    QString program = QCoreApplication::applicationName();
    if (program.isEmpty())
        program = QStringLiteral("tessaly");
    std::function<void(const QString&)> notice;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.fd >= 0)
            ::close(s.fd);
        s.fd = fd;
        s.path = path;
        s.tag = QStringLiteral("%1[%2]").arg(program).arg(::getpid()).toUtf8();
        s.level = int(level);
        s.open = fd >= 0;
        s.lostLines = 0;
        s.failing = false;
        s.midLine = false;
        s.repeatedWarnings.Clear();
        s.repeatedErrors.Clear();
        notice = s.unwritable;
    }
    if (fd < 0)
        tell(notice, unwritableText(path, openError, true));
    return fd >= 0;
}

void SetUnwritableNotice(std::function<void(const QString&)> notice)
{
    Sink& s = sink();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.unwritable = std::move(notice);
}

bool OpenForProgram()
{
    const Level level = ConfiguredLevel();
    const QString own = Paths::OperatorLogFolder();
    if (own.isEmpty())
        return OpenFolder(Paths::LogFolder(), level);
    // An operator of a packaged install who may not write the log folder logs to their own;
    // only a failure there is told.
    Sink& s = sink();
    std::function<void(const QString&)> notice;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        notice = std::exchange(s.unwritable, nullptr);
    }
    const bool opened = OpenFolder(Paths::LogFolder(), level);
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.unwritable = notice;
    }
    return opened || OpenFolder(own, level);
}

void Close()
{
    Sink& s = sink();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.fd >= 0)
        ::close(s.fd);
    s.fd = -1;
    s.open = false;
    s.path.clear();
}

bool IsOpen()
{
    return sink().open;
}

QString FilePath()
{
    Sink& s = sink();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.fd >= 0 ? QFile::decodeName(s.path) : QString();
}

void SetLevel(Level level)
{
    sink().level = int(level);
}

Level CurrentLevel()
{
    return Level(sink().level.load());
}

bool Enabled(Level level)
{
    const Sink& s = sink();
    return s.open && int(level) >= s.level;
}

void Write(Level level, const QString& text)
{
    // The status page shows the last error, whether or not a log file is open.
    if (level == Level::Error)
        Figures().NoteError(text);
    if (!Enabled(level))
        return;
    Sink& s = sink();
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    QString oneLine = text;
    oneLine.replace(QLatin1String("\r\n"), QLatin1String(" / ")).replace('\r', ' ').replace('\n', ' ');
    QString notice;
    std::function<void(const QString&)> tellTo;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        const auto lineOf = [&](const char* name, const QString& what) {
            return time.toUtf8() + ' ' + name + ' ' + s.tag + ' ' + maskedLocked(s, what).toUtf8() + '\n';
        };
        QString what = oneLine;
        if (level == Level::Warning || level == Level::Error) {
            RepeatFilter& filter = level == Level::Error ? s.repeatedErrors : s.repeatedWarnings;
            what = filter.Pass(maskedLocked(s, oneLine), RepeatFilter::NowMs());
            if (what.isEmpty())
                return;
        }
        const int error = writeLine(s, lineOf(levelName(level), what));
        if (error != 0) {
            ++s.lostLines;
            if (!s.failing)
                notice = unwritableText(s.path, error, false);
            s.failing = true;
        } else if (s.failing) {
            writeLine(s,
                lineOf(levelName(Level::Warning),
                    QStringLiteral("the log file could not be written for a while: %1 lines were dropped")
                        .arg(s.lostLines)));
            s.failing = false;
            s.lostLines = 0;
        }
        if (!notice.isEmpty())
            tellTo = s.unwritable;
    }
    tell(tellTo, notice);
}

Level ParseLevel(const QString& text, Level fallback)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("debug"))
        return Level::Debug;
    if (t == QLatin1String("info"))
        return Level::Info;
    if (t == QLatin1String("warning") || t == QLatin1String("warn"))
        return Level::Warning;
    if (t == QLatin1String("error"))
        return Level::Error;
    return fallback;
}

Level ConfiguredLevel()
{
    return ParseLevel(ReadSetting(Setting::LogLevel));
}

void AddSecret(const QString& value)
{
    if (value.isEmpty())
        return;
    Sink& s = sink();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (const Sink::Secret& known : s.secrets)
        if (known.value == value)
            return;
    Sink::Secret secret {value, QRegularExpression()};
    if (value.size() <= kShortSecret) {
        secret.word = QRegularExpression(QStringLiteral("(?<![\\w])%1(?![\\w])").arg(QRegularExpression::escape(value)),
            QRegularExpression::UseUnicodePropertiesOption);
        secret.word.optimize();
    }
    s.secrets.append(secret);
    std::stable_sort(s.secrets.begin(), s.secrets.end(),
        [](const Sink::Secret& a, const Sink::Secret& b) { return a.value.size() > b.value.size(); });
    // A handful of passwords in a run; a bound all the same.
    while (s.secrets.size() > kMaxSecrets)
        s.secrets.removeLast();
}

QString Masked(const QString& text)
{
    Sink& s = sink();
    std::lock_guard<std::mutex> lock(s.mutex);
    return maskedLocked(s, text);
}

Pass::Pass(const char* name) : m_name(name)
{
    if (!Enabled(Level::Debug))
        return;
    m_startMs = QDateTime::currentMSecsSinceEpoch();
    m_exceptions = std::uncaught_exceptions();
    Write(Level::Debug, QStringLiteral("%1: start").arg(QLatin1String(m_name)));
}

Pass::~Pass()
{
    if (!Enabled(Level::Debug) || m_startMs == 0)
        return;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch() - m_startMs;
    Write(Level::Debug,
        std::uncaught_exceptions() > m_exceptions
            ? QStringLiteral("%1: ended by an error (%2 ms)").arg(QLatin1String(m_name)).arg(ms)
            : QStringLiteral("%1: end (%2 ms)").arg(QLatin1String(m_name)).arg(ms));
}

}  // namespace Log
