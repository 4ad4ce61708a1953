#include "updater/CheckUpdateCommand.h"

#include "updater/UpdateCheck.h"
#include "updater/UpgradeRun.h"

namespace {
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitRefused = 2;

class LineEvents : public UpgradeEvents {
public:
    explicit LineEvents(QTextStream& out) : m_out(out) { }
    void FileStart(const UpdateFile& f, int index, int count, const QDateTime&) override
    {
        m_out << "file " << index + 1 << " of " << count << ": " << f.path << Qt::endl;
    }
    void Progress(const UpgradeProgress&) override { }
    void FileDone(const UpdateFile&) override { }
    void LostFile(const UpdateFile& f, long status) override
    {
        m_out << "skipped: " << f.path << " (HTTP " << status << ")" << Qt::endl;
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
        out << "no update: " << config.currentVersion << " is the newest" << Qt::endl;
        return kExitOk;
    case CheckOutcome::Refused: out << "refused: " << check.reason << Qt::endl; return kExitRefused;
    case CheckOutcome::NoInfoFile:
    case CheckOutcome::HostUnreachable: out << "failed: " << check.reason << Qt::endl; return kExitFailed;
    case CheckOutcome::UpdateAvailable: break;
    }
    out << "update: " << check.info.version << " (installed " << config.currentVersion << "), "
        << check.info.files.size() << " files" << Qt::endl;
    LineEvents events(out);
    const std::atomic<bool> never(false);
    const UpgradeResult result = RunUpgrade(check.info, config, http, events, never);
    switch (result.outcome) {
    case UpgradeOutcome::Updated: out << "updated: " << check.info.version << Qt::endl; return kExitOk;
    case UpgradeOutcome::Refused: out << "refused: " << result.reason << Qt::endl; return kExitRefused;
    case UpgradeOutcome::Cancelled:
    case UpgradeOutcome::ConnectionLost: break;
    }
    out << "failed: " << result.reason << Qt::endl;
    return kExitFailed;
}
