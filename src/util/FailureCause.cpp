/*
 * Turns an exception into a FailureCause: what failed, the error's own text, and a hint of what to
 * check. The cause is chosen by the exception's type and, for a provider call, by its reason.
 * CurrentFailureCause does the same for the exception being handled.
 */
#include "util/FailureCause.h"
#include "util/Errors.h"

QString FailureCause::Text() const
{
    // Example: what "the database" with detail "timeout" reads "the database: timeout"; with no
    // detail, only the what is shown.
    return detail.isEmpty() ? what : what + QStringLiteral(": ") + detail;
}

namespace {
FailureCause providerCause(const ProviderCallError& e)
{
    using R = ProviderCallError::Reason;
    // Each reason gets its own description and hint naming the InitPrg.ini settings to check, and
    // the error's text always goes along as the detail.
    switch (e.reason()) {
    case R::HostNotFound:
        return {QStringLiteral("the provider's host cannot be found"), e.text(),
            QStringLiteral("check Host in [Provider] of InitPrg.ini (and the proxy), and that this machine resolves "
                           "host names")};
    case R::Refused:
        return {QStringLiteral("the provider's host refuses the connection (or cannot be reached)"), e.text(),
            QStringLiteral("check the port in Host of [Provider], that the provider's service runs there, and the "
                           "firewall")};
    case R::TimeOut:
        return {QStringLiteral("the provider did not answer in time"), e.text(),
            QStringLiteral("check the network path to the provider (firewall, proxy) and try again later")};
    case R::Tls:
        return {QStringLiteral("the TLS connection to the provider failed (certificate or handshake)"), e.text(),
            QStringLiteral("check that Host in [Provider] names the host of the provider's certificate, the "
                           "machine's certificate authorities (ca-certificates) and its clock")};
    case R::Http:
        return {QStringLiteral("the provider answered with an HTTP error"), e.text(),
            QStringLiteral("check Host in [Provider]: the service descriptions must be under it")};
    case R::Answer:
        return {QStringLiteral("the provider's answer is a fault or cannot be read"), e.text(),
            QStringLiteral("check SmsNamespace and BoxNamespace in [Provider] against the provider's services")};
    // Other, and any reason not listed, falls through to the general provider cause below.
    case R::Other: break;
    }
    return {QStringLiteral("the provider call failed"), e.text(),
        QStringLiteral("check [Provider] of InitPrg.ini and the network")};
}
}

FailureCause CauseOf(const std::exception& e)
{
    // The most specific types are tried first. Every class here derives from TessalyError, whose
    // generic branch would otherwise take them all.
    if (const auto* p = dynamic_cast<const ProviderCallError*>(&e))
        return providerCause(*p);
    if (const auto* d = dynamic_cast<const DatabaseError*>(&e))
        return {QStringLiteral("the database"), d->text(),
            QStringLiteral("check [DataBase] of InitPrg.ini, that the database server answers, and the login's "
                           "rights")};
    if (const auto* s = dynamic_cast<const SettingsError*>(&e))
        return {QStringLiteral("the settings or the environment"), s->text(),
            QStringLiteral("check InitPrg.ini and the folders it names")};
    if (const auto* t = dynamic_cast<const TessalyError*>(&e))
        return {QStringLiteral("an error"), t->text(), QString()};
    // An exception from outside TessalyError keeps only its what() text, converted from the local
    // encoding.
    return {QStringLiteral("an unexpected error"), QString::fromLocal8Bit(e.what()), QString()};
}

FailureCause CurrentFailureCause()
{
    try {
        // Rethrown to be sorted by type; an exception not derived from std::exception gets the
        // fixed text "unknown error".
        throw;
    } catch (const std::exception& e) {
        return CauseOf(e);
    } catch (...) {
        return {QStringLiteral("an unexpected error"), QStringLiteral("unknown error"), QString()};
    }
}
