#pragma once
// The upgrade: every file of the information file is downloaded into a staging folder inside the
// program folder (on its file system, for the rename) and checked against its size and SHA-256;
// only when all of them are verified does each go into place by an atomic rename. A file the
// server does not have (HTTP 404) is skipped and reported. Any other failure, or a cancel, leaves
// the program folder as it was. A packaged install is refused: its packages update it.
#include "updater/UpdateErrors.h"
#include "updater/UpdateInfo.h"
#include "updater/UpdaterConfig.h"

#include <QDateTime>
#include <QMetaType>
#include <QStringList>

#include <atomic>

struct UpgradeProgress {
    QString url;
    qint64 size = 0;  // of the file, from the information file
    qint64 received = 0;
    int elapsedSeconds = 0;  // since the file's download started
    int secondsLeft = 0;  // for the file, estimated from the rate so far
    int percentOfFile = 0;
    int percentOfAll = 0;  // bytes of all files
    qint64 bytesPerSecond = 0;
};
Q_DECLARE_METATYPE(UpgradeProgress)

// What an upgrade reports while it runs, on the thread that runs it.
class UpgradeEvents {
public:
    virtual ~UpgradeEvents() = default;
    // The server has answered for file `index` (0-based) of `count`; `fileTime` is its
    // Last-Modified time (invalid when the server sent none).
    virtual void FileStart(const UpdateFile& file, int index, int count, const QDateTime& fileTime) = 0;
    virtual void Progress(const UpgradeProgress& progress) = 0;
    // The file is downloaded and verified (not yet in place).
    virtual void FileDone(const UpdateFile& file) = 0;
    // The server does not have the file: it is skipped.
    virtual void LostFile(const UpdateFile& file, long httpStatus) = 0;
};

enum class UpgradeOutcome {
    Updated,  // every file not skipped is in place
    Cancelled,
    ConnectionLost,
    Refused,  // see `refusal`
};

struct UpgradeResult {
    UpgradeOutcome outcome = UpgradeOutcome::Refused;
    RefusalKind refusal = RefusalKind::Network;
    QString reason;  // what happened, with which file or address
    QString file;  // the path of the file a refusal is about, if any
    QStringList installed;  // paths put in place
    QStringList skipped;  // paths the server did not have
};
Q_DECLARE_METATYPE(UpgradeResult)

// The staging folder's name inside the program folder; no file of an update may go there.
inline constexpr const char* kStagingFolderName = ".tessaly-update";

UpgradeResult RunUpgrade(const UpdateInfo& info, const UpdaterConfig& config, UpdateHttpSession& http,
    UpgradeEvents& events, const std::atomic<bool>& cancel);
