/*
 * Turns the four [Status] values into a StatusSettings. Listen is parsed into an IP literal and a
 * port, and the code decides whether TLS and a token are needed. Relative certificate and key
 * paths are resolved against the settings folder. The first problem found returns State::Invalid
 * with its text, otherwise Ready. ReadStatusSettings feeds the parser from the settings sources.
 */
#include "status/StatusSettings.h"
#include "util/Log.h"
#include "util/SettingsTable.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <arpa/inet.h>

namespace {
// Keeps the fields parsed so far, so the caller still sees what was read.
StatusSettings invalid(StatusSettings s, const QString& problem)
{
    s.state = StatusSettings::State::Invalid;
    s.problem = problem;
    return s;
}

// The IP literal in its usual text, and whether it is a loopback address; false for no literal.
bool readAddress(const QString& name, bool v6, QString* text, bool* loopback)
{
    const QByteArray raw = name.toLatin1();
    // INET6_ADDRSTRLEN is large enough for the text of either family.
    char out[INET6_ADDRSTRLEN] = {};
    if (v6) {
        in6_addr a {};
        // The round trip through inet_pton and inet_ntop gives the usual text, so
        // "0:0:0:0:0:0:0:1" becomes "::1".
        if (inet_pton(AF_INET6, raw.constData(), &a) != 1 || !inet_ntop(AF_INET6, &a, out, sizeof out))
            return false;
        *loopback = IN6_IS_ADDR_LOOPBACK(&a) || (IN6_IS_ADDR_V4MAPPED(&a) && a.s6_addr[12] == 127);
    } else {
        in_addr a {};
        if (inet_pton(AF_INET, raw.constData(), &a) != 1 || !inet_ntop(AF_INET, &a, out, sizeof out))
            return false;
        *loopback = (ntohl(a.s_addr) >> 24) == 127;
    }
    *text = QString::fromLatin1(out);
    return true;
}

QString resolved(const QString& path, const QString& folder)
{
    // A blank path stays blank, so the check for missing files below still sees it.
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    return QDir(folder).absoluteFilePath(path);
}
}

StatusSettings ParseStatusSettings(const QString& listen, const QString& token, const QString& certificate,
    const QString& key, const QString& settingsFolder)
{
    StatusSettings s;
    s.listen = listen.trimmed();
    // A blank Listen leaves the state Off.
    if (s.listen.isEmpty())
        return s;
    // Accepts either a bracketed IPv6 literal or a name with no colon or bracket, then ":" and 1
    // to 5 digits. An unbracketed "::1:8095" does not match.
    static const QRegularExpression form(QStringLiteral("^(?:\\[([0-9A-Fa-f:.]+)\\]|([^:\\[\\]]+)):(\\d{1,5})$"));
    const QRegularExpressionMatch m = form.match(s.listen);
    const uint port = m.hasMatch() ? m.captured(3).toUInt() : 0;
    if (!m.hasMatch() || port == 0 || port > 65535)
        return invalid(s, QStringLiteral("[Status] Listen=%1 is no address:port (such as 127.0.0.1:8095)").arg(s.listen));
    s.port = quint16(port);
    const bool v6 = m.hasCaptured(1) && !m.captured(1).isEmpty();
    const QString name = v6 ? m.captured(1) : m.captured(2);
    const bool localhost = !v6 && name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
    if (!readAddress(localhost ? QStringLiteral("127.0.0.1") : name, v6, &s.host, &s.loopback))
        return invalid(s,
            QStringLiteral("[Status] Listen=%1: '%2' is no IP address (a name other than localhost is not looked up)")
                .arg(s.listen, name));
    s.token = token.trimmed();
    s.certificate = resolved(certificate.trimmed(), settingsFolder);
    s.key = resolved(key.trimmed(), settingsFolder);
    // Secure whenever the address is not loopback, and also on loopback when a token is set.
    s.secure = !s.loopback || !s.token.isEmpty();
    if (s.secure && (s.token.isEmpty() || s.certificate.isEmpty() || s.key.isEmpty()))
        return invalid(s,
            s.loopback ? QStringLiteral("[Status] Token is set: the status server at %1 then needs [Status] "
                                        "Certificate and Key as well (TLS)")
                             .arg(s.listen)
                       : QStringLiteral("[Status] Listen=%1 is not a loopback address: the status server needs "
                                        "[Status] Token, Certificate and Key there (TLS and a bearer token)")
                             .arg(s.listen));
    // Readability matters only when secure; otherwise the two paths are not used.
    for (const QString& file : {s.certificate, s.key})
        if (s.secure && !QFileInfo(file).isReadable())
            return invalid(s, QStringLiteral("[Status] the file %1 cannot be read").arg(file));
    s.state = StatusSettings::State::Ready;
    return s;
}

StatusSettings ReadStatusSettings()
{
    const SettingsSources ini;
    const QString token = ini.Read(Setting::StatusToken);
    Log::AddSecret(token.trimmed());
    return ParseStatusSettings(ini.Read(Setting::StatusListen), token, ini.Read(Setting::StatusCertificate),
        ini.Read(Setting::StatusKey), QFileInfo(SettingsFilePath()).absolutePath());
}
