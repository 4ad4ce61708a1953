#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The program's log. Every program (window, service, command-line update) writes here; the sink
// is opened once at start-up. Until it is opened, lines go nowhere.
//
// The sink is one file, tessaly.log in the log folder (Paths::LogFolder(): Logs/ of the program
// folder in a build), one line each:
//   2026-12-15 10:33:05.123 INFO    Tessaly[4711] text
// When a line would take the file past 1 MiB, the file moves to tessaly.log.1 (tessaly.log.1 to
// .2, and so on; tessaly.log.4 is dropped), so at most five files are kept. Several programs may
// write the same file: every line is appended under a lock of the file, and a program that finds
// the file rotated by another one follows it. Lines below the level are dropped. Every line is
// masked (see Masked) before it is written. A warning or error that comes back unchanged is
// written once and then at most every ten minutes with the count of its repeats (RepeatFilter):
// a printer that is off for a weekend or a provider outage does not fill the file. Thread-safe.
namespace Log {

enum class Level { Debug, Info, Warning, Error };

void Write(Level level, const QString& text);
inline void Debug(const QString& text)
{
    Write(Level::Debug, text);
}
inline void Info(const QString& text)
{
    Write(Level::Info, text);
}
inline void Warning(const QString& text)
{
    Write(Level::Warning, text);
}
inline void Error(const QString& text)
{
    Write(Level::Error, text);
}

// Opens (creating Logs/ when missing) the log of `programFolder` for the running program; lines
// below `level` are dropped. False when the file cannot be opened: then lines go nowhere, and
// the notice (SetUnwritableNotice) is told.
bool Open(const QString& programFolder, Level level);
// The same with the file in `folder` itself (created when missing).
bool OpenFolder(const QString& folder, Level level);
// The same in Paths::LogFolder() with the level of the settings ([Log] Level); when that folder
// cannot be written, in Paths::OperatorLogFolder() (a packaged install's operator).
bool OpenForProgram();
// Closes the file; lines go nowhere again.
void Close();

// Where the program tells its operator that its log cannot be written, with what failed: the
// file that cannot be opened, or a write that fails (a full disk, a file system gone
// read-only). Told once, not on every line: after a failed write, again only once lines were
// written in between. Lines that could not be written are dropped; the first line written
// again is followed by one that counts them. Called on the thread that wrote, outside the
// log's lock; it must not write to the log itself.
void SetUnwritableNotice(std::function<void(const QString& what)> notice);
bool IsOpen();
// The file that lines go to (empty when closed).
QString FilePath();
// Lines from this level on are written.
void SetLevel(Level level);
Level CurrentLevel();
bool Enabled(Level level);

// "debug", "info", "warning" (or "warn"), "error", without regard to case and blanks; anything
// else gives `fallback`.
Level ParseLevel(const QString& text, Level fallback = Level::Info);
// [Log] Level of the settings file of the program folder ("info" when missing).
Level ConfiguredLevel();

// A password or key that must never reach the log, whatever its length: every later line has
// it replaced by "***" (a value of up to 5 characters only where it stands as a word of its
// own, so that a one-letter password does not blank every word that holds the letter).
void AddSecret(const QString& value);
// The text as the log writes it: the registered secrets masked, and the value of every
// password-like setting, attribute or element ("Password=…", "PWD={…}", "Pass=…", "key: …",
// "<Password>…</Password>") replaced by "***".
QString Masked(const QString& text);

// Writes "<name>: start" at debug level, and "<name>: end (<n> ms)" when it goes out of
// scope, however the scope ends (an exception leaving it is noted as such).
class Pass {
public:
    explicit Pass(const char* name);
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

private:
    const char* m_name;
    qint64 m_startMs = 0;
    int m_exceptions = 0;
};

// Size at which the file rotates, and how many files are kept (the current one included).
constexpr qint64 kMaxFileBytes = 1024 * 1024;
constexpr int kKeptFiles = 5;
// The log's file name inside Logs/.
inline QString FileName()
{
    return QStringLiteral("tessaly.log");
}

}  // namespace Log
