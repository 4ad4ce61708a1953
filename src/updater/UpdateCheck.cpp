/*
 * Runs one update check against an UpdateHttpSession and reduces every way it can end to a
 * CheckResult. check fetches the information file, then its .sig neighbour, and verifies the
 * signature over the raw bytes before parsing them; only then does it compare versions. A failure
 * along the way either returns early or throws. CheckForUpdate turns a thrown UpdateRefused or
 * UpdateHttpError into a result and logs each outcome at its own level.
 */
#include "updater/UpdateCheck.h"

#include "provider/HttpClient.h"
#include "updater/UpdateSignature.h"
#include "updater/Version.h"
#include "util/Log.h"

namespace {

CheckResult refused(RefusalKind kind, const QString& reason)
{
    CheckResult r;
    r.outcome = CheckOutcome::Refused;
    r.refusal = kind;
    r.reason = reason;
    return r;
}

// Only an unreachable host stays a failure. Certificate and redirect problems keep their own
// refusal kinds, while lost connections, cancellation and anything else become a Network refusal.
CheckResult fromHttpError(const UpdateHttpError& e)
{
    switch (e.kind()) {
    case HttpFailure::HostUnreachable: {
        CheckResult r;
        r.outcome = CheckOutcome::HostUnreachable;
        r.reason = e.text();
        return r;
    }
    case HttpFailure::Certificate: return refused(RefusalKind::Certificate, e.text());
    case HttpFailure::Redirect: return refused(RefusalKind::Redirect, e.text());
    default: return refused(RefusalKind::Network, e.text());
    }
}

CheckResult check(const UpdaterConfig& config, UpdateHttpSession& http)
{
    CheckResult r;
    if (config.infoFileUrl.isEmpty()) {
        r.outcome = CheckOutcome::NoInfoFile;
        r.reason = QStringLiteral("no information file address (InfoFileURL of section Update) is set");
        return r;
    }
    QByteArray info;
    // Any status outside 200–299, such as 404, counts as no information file rather than as a
    // refusal.
    long status = http.GetWhole(config.infoFileUrl, &info, kMaxInfoFileBytes);
    if (status < 200 || status > 299) {
        r.outcome = CheckOutcome::NoInfoFile;
        r.reason = QStringLiteral("the information file %1 was not found (HTTP %2)")
                       .arg(AddressForMessages(config.infoFileUrl))
                       .arg(status);
        return r;
    }
    const QString sigUrl = SignatureUrlOf(config.infoFileUrl);
    QByteArray signature;
    status = http.GetWhole(sigUrl, &signature, kMaxSignatureBytes);
    if (status < 200 || status > 299)
        return refused(RefusalKind::BadSignature,
            QStringLiteral("the signature %1 was not found (HTTP %2)").arg(AddressForMessages(sigUrl)).arg(status));
    // Throws on a mismatch, so ParseUpdateInfo never sees unverified bytes.
    VerifyUpdateSignature(info, signature, config.publicKey);
    r.info = ParseUpdateInfo(info);
    const auto current = ParseVersion(config.currentVersion);
    const auto offered = ParseVersion(r.info.version);
    // ParseUpdateInfo has already refused an offered version that does not parse, so only the
    // installed one is tested here.
    if (!current)
        return refused(RefusalKind::Malformed,
            QStringLiteral("the program's own version \"%1\" is not a version").arg(config.currentVersion));
    // An offer equal to or older than the installed version is reported as no update.
    if (CompareVersions(*offered, *current) <= 0) {
        r.outcome = CheckOutcome::NoUpdate;
        r.reason =
            QStringLiteral("version %1 is installed; the server offers %2").arg(config.currentVersion, r.info.version);
        return r;
    }
    r.outcome = CheckOutcome::UpdateAvailable;
    r.reason = QStringLiteral("version %1 is offered (installed: %2), %3 files")
                   .arg(r.info.version, config.currentVersion)
                   .arg(r.info.files.size());
    return r;
}

}  // namespace

QString SignatureUrlOf(const QString& infoFileUrl)
{
    return infoFileUrl + QStringLiteral(".sig");
}

CheckResult CheckForUpdate(const UpdaterConfig& config, UpdateHttpSession& http)
{
    CheckResult r;
    try {
        r = check(config, http);
    } catch (const UpdateRefused& e) {
        r = refused(e.kind(), e.text());
        r.file = e.file();
    } catch (const UpdateHttpError& e) {
        r = fromHttpError(e);
    }
    switch (r.outcome) {
    case CheckOutcome::NoUpdate:
    case CheckOutcome::UpdateAvailable: Log::Info(QStringLiteral("update check: %1").arg(r.reason)); break;
    case CheckOutcome::Refused: Log::Error(QStringLiteral("update check refused: %1").arg(r.reason)); break;
    // NoInfoFile and HostUnreachable end up here, logged as warnings.
    default: Log::Warning(QStringLiteral("update check failed: %1").arg(r.reason)); break;
    }
    return r;
}
