/*
 * Turns the bytes of the information file into an UpdateInfo, refusing at the first flaw.
 * ParseUpdateInfo checks the top-level object, then hands each entry of files to readFile.
 * readFile validates url, path, size and sha256 in that order. malformed throws UpdateRefused of
 * kind Malformed, while a bad path throws UnsafePath with the path attached. SafeRelativePath and
 * FileNameFromUrl are plain string checks that also work on their own.
 */
#include "updater/UpdateInfo.h"

#include "updater/UpdateErrors.h"
#include "updater/Version.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>
#include <QUrl>

#include <cmath>

namespace {

[[noreturn]] void malformed(const QString& what)
{
    throw UpdateRefused(RefusalKind::Malformed, QStringLiteral("the information file is malformed: %1").arg(what));
}

// Accepts exactly 64 hex digits in either case and returns their 32 bytes. Anything else yields an
// empty array, which readFile rejects by its size.
QByteArray hexDigest(const QString& text)
{
    if (text.size() != 64)
        return {};
    for (QChar c : text)
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')) &&
            !(c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            return {};
    return QByteArray::fromHex(text.toLatin1());
}

UpdateFile readFile(const QJsonValue& value, int index)
{
    if (!value.isObject())
        malformed(QStringLiteral("file %1 is not an object").arg(index + 1));
    const QJsonObject o = value.toObject();
    UpdateFile f;
    f.url = o.value(QStringLiteral("url")).toString();
    const QUrl url(f.url, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A URL that is not strictly valid, uses another scheme such as ftp, or has no host is
    // refused.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        malformed(QStringLiteral("file %1 has no http or https url (\"%2\")").arg(index + 1).arg(f.url.left(200)));
    const QString path = o.value(QStringLiteral("path")).toString();
    const auto safe = SafeRelativePath(path);
    if (!safe)
        throw UpdateRefused(RefusalKind::UnsafePath,
            QStringLiteral("the path \"%1\" of file %2 leaves the program folder").arg(path.left(200)).arg(index + 1),
            path);
    f.path = *safe;
    const QJsonValue size = o.value(QStringLiteral("size"));
    const double d = size.toDouble(-1);
    if (!size.isDouble() || d < 0 || d > 9007199254740991.0 || std::floor(d) != d)
        malformed(QStringLiteral("file \"%1\" has no whole, non-negative size").arg(f.path));
    f.size = static_cast<qint64>(d);
    f.sha256 = hexDigest(o.value(QStringLiteral("sha256")).toString());
    if (f.sha256.size() != 32)
        malformed(QStringLiteral("file \"%1\" has no sha256 of 64 hexadecimal digits").arg(f.path));
    return f;
}

}  // namespace

std::optional<QString> SafeRelativePath(const QString& path)
{
    if (path.isEmpty() || path.size() > 1024 || path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // This rejects any path whose second character is a colon, such as "a:b", not only drive
    // letters.
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':'))  // "C:..." on any system
        return std::nullopt;
    for (QChar c : path)
        if (c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return std::nullopt;
    // Splitting "lib//x" or "lib/" yields an empty part, so doubled and trailing slashes are
    // refused as well.
    for (const QString& part : path.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return std::nullopt;
    }
    return path;
}

QString FileNameFromUrl(const QString& url)
{
    const qsizetype slash = url.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? url : url.mid(slash + 1);
}

UpdateInfo ParseUpdateInfo(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        malformed(QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset));
    if (!doc.isObject())
        malformed(QStringLiteral("not a JSON object"));
    const QJsonObject root = doc.object();
    UpdateInfo info;
    info.version = root.value(QStringLiteral("version")).toString();
    // Testing the version here lets callers dereference ParseVersion of info.version without
    // testing it again.
    if (!ParseVersion(info.version))
        malformed(QStringLiteral("\"%1\" is not a version").arg(info.version.left(50)));
    const QJsonValue message = root.value(QStringLiteral("message"));
    // An absent or null message becomes an empty string; any other value that is not text is
    // refused.
    if (!message.isUndefined() && !message.isNull() && !message.isString())
        malformed(QStringLiteral("the message is not text"));
    info.message = message.toString();
    const QJsonValue files = root.value(QStringLiteral("files"));
    if (!files.isArray())
        malformed(QStringLiteral("no list of files"));
    const QJsonArray list = files.toArray();
    QSet<QString> paths;
    for (int i = 0; i < list.size(); ++i) {
        UpdateFile f = readFile(list.at(i), i);
        // Two entries for one file (compared without case: folders may be case-insensitive).
        if (paths.contains(f.path.toLower()))
            malformed(QStringLiteral("the path \"%1\" is listed twice").arg(f.path));
        paths.insert(f.path.toLower());
        info.files << f;
    }
    return info;
}
