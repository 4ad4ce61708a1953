#pragma once
// The check: fetch the information file and its signature, believe nothing before the signature
// is verified, then compare the versions.
#include "updater/UpdateErrors.h"
#include "updater/UpdateInfo.h"
#include "updater/UpdaterConfig.h"

enum class CheckOutcome {
    NoInfoFile,  // no address configured, or the server does not have the file
    HostUnreachable,
    NoUpdate,
    UpdateAvailable,
    Refused,  // see `refusal` and `reason`
};

struct CheckResult {
    CheckOutcome outcome = CheckOutcome::NoInfoFile;
    UpdateInfo info;  // with UpdateAvailable (and NoUpdate)
    RefusalKind refusal = RefusalKind::Malformed;  // with Refused
    QString file;  // with Refused: the path of the file the refusal is about, if any
    QString reason;  // for the log and the command line: what happened, with which address or value
};

// The size limits of what a check downloads.
constexpr qint64 kMaxInfoFileBytes = 1 << 20;
constexpr qint64 kMaxSignatureBytes = 4096;

CheckResult CheckForUpdate(const UpdaterConfig& config, UpdateHttpSession& http);

// The address of the signature of the information file.
QString SignatureUrlOf(const QString& infoFileUrl);
