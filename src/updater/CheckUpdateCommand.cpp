/*
 * Runs the update check and the upgrade without a window, reporting each step as a masked line on
 * the given stream. It returns 0 when nothing was needed or the update went in, 1 when it failed
 * and 2 when it was refused. A packaged install prints one fixed line and stops. The upgrade runs
 * on the calling thread with a cancel flag that stays false, so it always runs to its own end.
 */
#include "updater/CheckUpdateCommand.h"

#include "updater/UpdateCheck.h"
#include "updater/UpgradeRun.h"
#include "util/Log.h"

namespace {
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitRefused = 2;

// One line of the command, masked as the log masks its lines: a scheduled job's output ends up
// in a mail or a journal.
void say(QTextStream& out, const QString& line)
{
    out << Log::Masked(line) << Qt::endl;
}

class LineEvents : public UpgradeEvents {
public:
    explicit LineEvents(QTextStream& out) : m_out(out) { }
    void FileStart(const UpdateFile& f, int index, int count, const QDateTime&) override
    {
        // The index is zero-based, so the first of three files prints "file 1 of 3".
        say(m_out, QStringLiteral("file %1 of %2: %3").arg(QString::number(index + 1), QString::number(count), f.path));
    }
    // Progress and finished files print nothing, keeping the output to one line per file.
    void Progress(const UpgradeProgress&) override { }
    void FileDone(const UpdateFile&) override { }
    void LostFile(const UpdateFile& f, long status) override
    {
        say(m_out, QStringLiteral("skipped: %1 (HTTP %2)").arg(f.path, QString::number(status)));
    }

private:
    QTextStream& m_out;
};
}  // namespace

int RunCheckUpdateCommand(const UpdaterConfig& config, QTextStream& out)
{
    if (config.packaged) {
        out << kPackagedLine << Qt::endl;
        return kExitOk;
    }
    UpdateHttpSession http(config.http);
    const CheckResult check = CheckForUpdate(config, http);
    switch (check.outcome) {
    case CheckOutcome::NoUpdate:
        say(out, QStringLiteral("no update: %1 is the newest").arg(config.currentVersion));
        return kExitOk;
    case CheckOutcome::Refused: say(out, QStringLiteral("refused: ") + check.reason); return kExitRefused;
    case CheckOutcome::NoInfoFile:
    case CheckOutcome::HostUnreachable: say(out, QStringLiteral("failed: ") + check.reason); return kExitFailed;
    case CheckOutcome::UpdateAvailable: break;
    }
    say(out, QStringLiteral("update: %1 (installed %2), %3 files")
                 .arg(check.info.version, config.currentVersion, QString::number(check.info.files.size())));
    LineEvents events(out);
    // Never set, so nothing asks RunUpgrade to stop.
    const std::atomic<bool> never(false);
    const UpgradeResult result = RunUpgrade(check.info, config, http, events, never);
    switch (result.outcome) {
    case UpgradeOutcome::Updated: say(out, QStringLiteral("updated: ") + check.info.version); return kExitOk;
    case UpgradeOutcome::Refused: say(out, QStringLiteral("refused: ") + result.reason); return kExitRefused;
    // Cancelled and ConnectionLost fall through to the failed line and exit status 1.
    case UpgradeOutcome::Cancelled:
    case UpgradeOutcome::ConnectionLost: break;
    }
    say(out, QStringLiteral("failed: ") + result.reason);
    return kExitFailed;
}
