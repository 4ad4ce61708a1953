/*
 * Runs an upgrade from an information file. It refuses a packaged install, checks every
 * destination path, downloads each file into a staging folder while checking its size as data
 * arrives and its SHA-256 at the end, and then renames all verified files into place. The steps
 * report failure by throwing UpdateRefused or UpdateHttpError, and RunUpgrade turns these into an
 * UpgradeResult. StagingFolder owns the staging folder for the whole of run and deletes it when
 * run ends, whether it returns or throws. Start, progress, done and skipped notices reach
 * UpgradeEvents from inside the download callbacks and the file loop.
 */
#include "updater/UpgradeRun.h"

#include "provider/HttpClient.h"
#include "util/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

// A downloaded and verified file, with the path of its copy in the staging folder; install renames
// stagedPath onto the file's destination.
struct Staged {
    UpdateFile file;
    QString stagedPath;
};

// Throws a LocalFiles refusal, for failures of this machine's files and folders rather than of the
// server; `file` is the update path it concerns, empty when none.
[[noreturn]] void localFailure(const QString& text, const QString& file = QString())
{
    throw UpdateRefused(RefusalKind::LocalFiles, text, file);
}

QString withoutTrailingSlash(const QString& folder)
{
    // cleanPath already drops a trailing slash except on the root, which the size > 1 test keeps:
    // "/opt/app/" becomes "/opt/app", and "/" stays "/".
    QString f = QDir::cleanPath(folder);
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f;
}

// Every part of the destination that exists must stay inside the program folder after links are
// followed, and the destination must not be a folder.
void checkDestination(const QString& base, const UpdateFile& f)
{
    // Compared without regard to case, so no spelling of the staging folder's name can lead into
    // it.
    if (f.path.section(QLatin1Char('/'), 0, 0).compare(QLatin1String(kStagingFolderName), Qt::CaseInsensitive) == 0)
        throw UpdateRefused(RefusalKind::UnsafePath,
            QStringLiteral("the path \"%1\" goes into the staging folder").arg(f.path), f.path);
    const QStringList parts = f.path.split(QLatin1Char('/'));
    // prefix grows one part at a time: for base "/opt/app" and "lib/x.so" it is "/opt/app/lib",
    // then "/opt/app/lib/x.so".
    QString prefix = base;
    for (int i = 0; i < parts.size(); ++i) {
        prefix += QLatin1Char('/') + parts[i];
        const QFileInfo fi(prefix);
        const bool last = i == parts.size() - 1;
        // A part that is missing, and is not even a dangling link, ends the check: nothing below
        // it exists yet, so mkpath and rename create it under the parts already checked.
        if (!fi.exists() && !fi.isSymLink())
            break;
        if (last && fi.isSymLink())
            break;  // the rename replaces the link itself
        const QString real = fi.canonicalFilePath();
        // canonicalFilePath is empty for a link whose target does not exist, and that is refused
        // too. Both sides get a '/' so that base "/opt/app" does not accept "/opt/app2/x", while
        // the base itself still matches.
        if (real.isEmpty() || !(real + QLatin1Char('/')).startsWith(base + QLatin1Char('/')))
            throw UpdateRefused(RefusalKind::UnsafePath,
                QStringLiteral("the path \"%1\" leads outside the program folder through \"%2\"").arg(f.path, prefix),
                f.path);
        // Reached only for an existing part that stays inside: the last part must not be a folder,
        // and every earlier part must be one.
        if (last && fi.isDir())
            localFailure(QStringLiteral("\"%1\" is a folder in the program folder").arg(f.path), f.path);
        if (!last && !fi.isDir())
            localFailure(QStringLiteral("\"%1\" of the path \"%2\" is not a folder").arg(parts[i], f.path), f.path);
    }
}

// Owns the staging folder for one run. The constructor removes whatever is at its path and creates
// it empty, and the destructor removes it again, so staged copies never outlive run. It lies
// inside the program folder, which puts it on the same file system as the destinations.
class StagingFolder {
public:
    explicit StagingFolder(const QString& base) : m_path(base + QLatin1Char('/') + QLatin1String(kStagingFolderName))
    {
        // Cleared first because mkdir fails on a path that already exists, such as a staging
        // folder left from before.
        clear();
        if (!QDir().mkdir(m_path))
            localFailure(QStringLiteral("the staging folder %1 could not be created").arg(m_path));
    }
    ~StagingFolder() { clear(); }
    const QString& path() const { return m_path; }

private:
    void clear()
    {
        const QFileInfo fi(m_path);
        // The link test comes first because isDir follows links: a link to a folder is removed as
        // a link, never by emptying the folder it points to.
        if (fi.isSymLink() || fi.isFile())
            QFile::remove(m_path);
        else if (fi.isDir())
            QDir(m_path).removeRecursively();
    }
    QString m_path;
};

// Downloads one file into `target`, checking its size as it comes and its SHA-256 at the end.
// Returns the HTTP status; the file is complete and verified only with a 2xx status.
long download(UpdateHttpSession& http, const UpdateFile& f, int index, int count, const QString& target,
    qint64 bytesBefore, qint64 bytesAll, UpgradeEvents& events, const std::atomic<bool>& cancel)
{
    // Truncate, so a leftover file with the same name starts again from zero bytes.
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        localFailure(
            QStringLiteral("the staging file %1 could not be written: %2").arg(target, out.errorString()), f.path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QElapsedTimer clock;
    // -1 means no report has been shown yet, and the throttle below never skips while it is -1.
    qint64 lastShownAt = -1;
    int lastPercent = -1;

    const auto report = [&](qint64 received, bool final) {
        // The clock has not started before the server answers, so the elapsed time counts as 0 and
        // the rate falls back to the bytes received.
        const qint64 ms = clock.isValid() ? clock.elapsed() : 0;
        UpgradeProgress p;
        p.url = f.url;
        p.size = f.size;
        p.received = received;
        p.elapsedSeconds = static_cast<int>(ms / 1000);
        // Example: 500 of 1000 bytes after 2000 ms gives 250 bytes per second, 2 seconds left and
        // 50 percent of the file; an empty file counts as 100 percent.
        p.bytesPerSecond = ms > 0 ? received * 1000 / ms : received;
        p.secondsLeft = p.bytesPerSecond > 0 ? static_cast<int>((f.size - received) / p.bytesPerSecond) : 0;
        p.percentOfFile = f.size > 0 ? static_cast<int>(received * 100 / f.size) : 100;
        // bytesBefore counts the files ahead of this one, so percentOfAll carries on across files:
        // with 3000 of 4000 total bytes in earlier files, 500 more bytes give 87.
        p.percentOfAll = bytesAll > 0 ? static_cast<int>((bytesBefore + received) * 100 / bytesAll) : 100;
        // At most a few reports a second, each percent once, and always the last.
        if (!final && p.percentOfFile == lastPercent && lastShownAt >= 0 && ms - lastShownAt < 250)
            return;
        // A skipped report leaves these alone, so the 250 ms run from the last report that was
        // shown.
        lastShownAt = ms;
        lastPercent = p.percentOfFile;
        events.Progress(p);
    };
    const UpdateHttpSession::Started started = [&](const QDateTime& fileTime) {
        // The clock starts when the server answers, so the elapsed time and the rate leave out
        // connecting.
        clock.start();
        events.FileStart(f, index, count, fileTime);
        report(0, false);
    };
    const UpdateHttpSession::Sink sink = [&](const char* data, qsizetype size) {
        // Checked before writing, so a body longer than its stated size is refused at the first
        // chunk that crosses the limit, and the extra bytes are never written.
        if (out.size() + size > f.size)
            throw UpdateRefused(RefusalKind::SizeMismatch,
                QStringLiteral("\"%1\" from %2 is larger than its %3 bytes")
                    .arg(f.path, AddressForMessages(f.url))
                    .arg(f.size),
                f.path);
        if (out.write(data, size) != size)
            localFailure(
                QStringLiteral("the staging file %1 could not be written: %2").arg(target, out.errorString()), f.path);
        // The hash gets the same bytes as the file, chunk by chunk, so no second read is needed.
        hash.addData(QByteArrayView(data, size));
    };
    const UpdateHttpSession::Progress progress = [&](qint64 received) { report(received, false); };

    const long status = http.Get(f.url, started, sink, progress, &cancel);
    // A status outside 2xx returns before the size and hash checks. The staged file then holds
    // whatever body the server sent, and the caller decides whether to skip or refuse.
    if (status < 200 || status > 299)
        return status;
    // Flushed and synced before the checks, so a file that later goes live by rename is already on
    // disk.
    if (!out.flush() || ::fsync(out.handle()) != 0)
        localFailure(QStringLiteral("the staging file %1 could not be written").arg(target), f.path);
    // Catches a body shorter than expected; a longer one was already stopped in the sink.
    if (out.size() != f.size)
        throw UpdateRefused(RefusalKind::SizeMismatch,
            QStringLiteral("\"%1\" from %2 has %3 bytes, not %4")
                .arg(f.path, AddressForMessages(f.url))
                .arg(out.size())
                .arg(f.size),
            f.path);
    if (hash.result() != f.sha256)
        throw UpdateRefused(RefusalKind::HashMismatch,
            QStringLiteral("\"%1\" from %2 has the SHA-256 %3, not %4")
                .arg(f.path, AddressForMessages(f.url), QString::fromLatin1(hash.result().toHex()),
                    QString::fromLatin1(f.sha256.toHex())),
            f.path);
    // final is true, so this last report is shown even within 250 ms of the one before.
    report(out.size(), true);
    return status;
}

// A replaced file keeps the permissions of the one it replaces; a new one is executable when it
// is a program (ELF or a script).
void setPermissions(const QString& staged, const QString& destination)
{
    QFileDevice::Permissions perms;
    // An existing destination passes on its permissions, so an upgraded file keeps the mode the
    // installed one had.
    if (QFileInfo::exists(destination)) {
        perms = QFile::permissions(destination);
    } else {
        // A new file starts readable by everyone and writable by its owner. Its first four bytes
        // decide whether execute bits are added for everyone.
        perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser |
            QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QFile f(staged);
        // When the staged file cannot be opened, the new file simply gets no execute bits.
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray head = f.read(4);
            if (head ==
                    QByteArray("\x7f"
                               "ELF",
                        4) ||
                head.startsWith("#!"))
                perms |= QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        }
    }
    // Set on the staged copy, so the mode is already right when the rename makes the file live.
    if (!QFile::setPermissions(staged, perms))
        localFailure(QStringLiteral("the permissions of %1 could not be set").arg(staged));
}

// Every verified file goes into place by one atomic rename each; folders are made first, so
// that nothing but the renames remains once the first file is replaced.
void install(const QString& base, const QList<Staged>& staged, UpgradeResult& result)
{
    // The first pass does everything that can fail before any destination file is replaced: it
    // makes the folders, checks that they are writable and sets permissions.
    for (const Staged& s : staged) {
        const QString destination = base + QLatin1Char('/') + s.file.path;
        const QString folder = QFileInfo(destination).absolutePath();
        if (!QDir().mkpath(folder))
            localFailure(QStringLiteral("the folder %1 could not be created").arg(folder), s.file.path);
        if (!QFileInfo(folder).isWritable())
            localFailure(QStringLiteral("the folder %1 cannot be written").arg(folder), s.file.path);
        setPermissions(s.stagedPath, destination);
    }
    // The second pass only renames. Each rename replaces its destination in one step, so each file
    // is either the old one or the new one. When a rename fails, the files before it are already
    // replaced, and the message says how many.
    for (const Staged& s : staged) {
        const QString destination = base + QLatin1Char('/') + s.file.path;
        std::error_code ec;
        std::filesystem::rename(s.stagedPath.toStdString(), destination.toStdString(), ec);
        if (ec)
            localFailure(QStringLiteral("%1 could not be replaced (%2 files were replaced before it): %3")
                             .arg(destination)
                             .arg(result.installed.size())
                             .arg(QString::fromLocal8Bit(ec.message().c_str())),
                s.file.path);
        result.installed << s.file.path;
        Log::Info(QStringLiteral("update: %1 replaced").arg(s.file.path));
    }
}

UpgradeResult run(const UpdateInfo& info, const UpdaterConfig& config, UpdateHttpSession& http, UpgradeEvents& events,
    const std::atomic<bool>& cancel)
{
    UpgradeResult result;
    // A packaged install is refused before anything is checked or downloaded.
    if (config.packaged)
        localFailure(QStringLiteral("the program folder %1 belongs to the system's packages, which update it")
                         .arg(config.programFolder));
    // The canonical path, with links followed, because checkDestination compares canonical paths
    // against it; it is empty when the program folder does not exist.
    const QString base = withoutTrailingSlash(QFileInfo(config.programFolder).canonicalFilePath());
    if (base.isEmpty())
        localFailure(QStringLiteral("the program folder %1 does not exist").arg(config.programFolder));
    // Every destination is checked before the staging folder is made or anything is downloaded, so
    // one bad path refuses the whole update.
    for (const UpdateFile& f : info.files)
        checkDestination(base, f);

    // Lives until run ends, and its destructor then removes whatever is still staged, after
    // install or after any throw.
    StagingFolder staging(base);
    qint64 bytesAll = 0;
    for (const UpdateFile& f : info.files)
        bytesAll += f.size;
    qint64 bytesBefore = 0;
    QList<Staged> verified;
    const int count = static_cast<int>(info.files.size());
    for (int i = 0; i < count; ++i) {
        const UpdateFile& f = info.files[i];
        // Cancel is checked here between files, and during a download through the flag passed to
        // Get.
        if (cancel.load())
            throw UpdateHttpError(HttpFailure::Cancelled, QStringLiteral("the update was cancelled"));
        // Staged names come from the file's index ("0.part", "1.part"), so two update paths with
        // the same file name cannot collide.
        const QString target = staging.path() + QStringLiteral("/%1.part").arg(i);
        const long status = download(http, f, i, count, target, bytesBefore, bytesAll, events, cancel);
        // Added even for a skipped file, so the overall percentage still reaches 100 by the last
        // file.
        bytesBefore += f.size;
        if (status == 404) {
            // The staged copy of a 404 holds the server's error body, not the file.
            QFile::remove(target);
            result.skipped << f.path;
            Log::Warning(QStringLiteral("update: %1 is not on the server (HTTP 404 for %2); skipped")
                             .arg(f.path, AddressForMessages(f.url)));
            events.LostFile(f, status);
            continue;
        }
        // Any other status outside 2xx refuses the whole update before anything is installed.
        if (status < 200 || status > 299)
            throw UpdateRefused(RefusalKind::Network,
                QStringLiteral("the server answered HTTP %1 for %2").arg(status).arg(AddressForMessages(f.url)),
                f.path);
        Log::Info(QStringLiteral("update: %1 downloaded and verified (%2 bytes)").arg(f.path).arg(f.size));
        events.FileDone(f);
        verified << Staged {f, target};
    }
    // An empty file list passes and installs nothing; a list in which every file got a 404 is
    // refused.
    if (verified.isEmpty() && !info.files.isEmpty())
        throw UpdateRefused(RefusalKind::Network, QStringLiteral("the server has none of the update's files"));
    // The last cancel check: once install starts, the renames run to the end.
    if (cancel.load())
        throw UpdateHttpError(HttpFailure::Cancelled, QStringLiteral("the update was cancelled"));
    install(base, verified, result);
    result.outcome = UpgradeOutcome::Updated;
    // Example: version 5.22.0 with 3 files in place and 1 skipped gives "version 5.22.0 installed:
    // 3 files in place, 1 skipped".
    result.reason = QStringLiteral("version %1 installed: %2 files in place, %3 skipped")
                        .arg(info.version)
                        .arg(result.installed.size())
                        .arg(result.skipped.size());
    return result;
}

}  // namespace

// Success is logged and returned as run built it. A failure takes its outcome, refusal kind and
// reason from the exception that was caught.
UpgradeResult RunUpgrade(const UpdateInfo& info, const UpdaterConfig& config, UpdateHttpSession& http,
    UpgradeEvents& events, const std::atomic<bool>& cancel)
{
    UpgradeResult result;
    try {
        result = run(info, config, http, events, cancel);
        Log::Info(QStringLiteral("update: %1").arg(result.reason));
        return result;
    } catch (const UpdateRefused& e) {
        result.outcome = UpgradeOutcome::Refused;
        result.refusal = e.kind();
        result.reason = e.text();
        result.file = e.file();
    } catch (const UpdateHttpError& e) {
        result.reason = e.text();
        switch (e.kind()) {
        case HttpFailure::Cancelled: result.outcome = UpgradeOutcome::Cancelled; break;
        case HttpFailure::HostUnreachable:
        case HttpFailure::ConnectionLost: result.outcome = UpgradeOutcome::ConnectionLost; break;
        case HttpFailure::Certificate:
            result.outcome = UpgradeOutcome::Refused;
            result.refusal = RefusalKind::Certificate;
            break;
        case HttpFailure::Redirect:
            result.outcome = UpgradeOutcome::Refused;
            result.refusal = RefusalKind::Redirect;
            break;
        case HttpFailure::Other:
            result.outcome = UpgradeOutcome::Refused;
            result.refusal = RefusalKind::Network;
            break;
        }
    }
    // Every failure result comes back with an empty installed list.
    result.installed.clear();
    Log::Error(QStringLiteral("update not installed: %1").arg(result.reason));
    return result;
}
