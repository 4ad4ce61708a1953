/*
 * Stores each autostart value as its own desktop-entry file. WriteString builds the entry text
 * with desktop-entry escaping and replaces the file through QSaveFile. ReadString scans that file
 * for the data key. Both take the path from the same static helpers, so a name always maps to one
 * file, and fileStem turns any name into a stem that is safe in a file name.
 */
#include "platform/linux/XdgAutostart.h"
#include "util/Errors.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {
// Extension keys keep the name and the unquoted data, so ReadString reads the data from kDataKey
// instead of undoing the Exec quoting.
const char kValueKey[] = "X-Tessaly-RunValue";
const char kDataKey[] = "X-Tessaly-RunData";

// Escapes of a desktop-entry string value.
QString escapeValue(const QString& s)
{
    QString r;
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '\\': r += QLatin1String("\\\\"); break;
        case '\n': r += QLatin1String("\\n"); break;
        case '\r': r += QLatin1String("\\r"); break;
        case '\t': r += QLatin1String("\\t"); break;
        default: r += c;
        }
    }
    // Only a leading space needs the \s escape, since a reader trims leading whitespace: " a"
    // becomes "\sa".
    if (r.startsWith(QLatin1Char(' ')))
        r.replace(0, 1, QLatin1String("\\s"));
    return r;
}

QString unescapeValue(const QString& s)
{
    QString r;
    for (int i = 0; i < s.size(); ++i) {
        // A lone backslash at the very end is kept as it is, and an unknown escape such as \x
        // yields just x.
        if (s[i] != QLatin1Char('\\') || i + 1 == s.size()) {
            r += s[i];
            continue;
        }
        const QChar n = s[++i];
        switch (n.unicode()) {
        case 's': r += QLatin1Char(' '); break;
        case 'n': r += QLatin1Char('\n'); break;
        case 'r': r += QLatin1Char('\r'); break;
        case 't': r += QLatin1Char('\t'); break;
        default: r += n;
        }
    }
    return r;
}

// The data as one quoted argument of an Exec line: inside double quotes, the characters
// " ` $ and backslash get a backslash before them, and % is doubled; then the string
// escapes apply.
QString execLine(const QString& path)
{
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    // Example: a$b% is quoted to "a\$b%%", then escapeValue doubles the backslash, giving
    // "a\\$b%%".
    return escapeValue(QLatin1Char('"') + quoted + QLatin1Char('"'));
}

bool isSafe(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
        (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-') ||
        c == QLatin1Char('_');
}

// The value's name in safe characters; when anything had to change, a short hash of the
// real name keeps two names from sharing one file.
QString fileStem(const QString& valueName)
{
    QString stem;
    for (const QChar c : valueName)
        stem += isSafe(c) ? c : QLatin1Char('_');
    // Empty or dot-leading stems also get the suffix, even when nothing changed. Example: "my app"
    // becomes my_app, a dash and the first eight hex digits of the SHA-256 of "my app", while
    // "ok.name" stays as it is.
    if (stem != valueName || stem.isEmpty() || stem.startsWith(QLatin1Char('.'))) {
        const QByteArray h = QCryptographicHash::hash(valueName.toUtf8(), QCryptographicHash::Sha256).toHex().left(8);
        stem += QLatin1Char('-') + QString::fromLatin1(h);
    }
    return stem;
}
}

QString XdgAutostart::Folder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An empty or relative XDG_CONFIG_HOME is ignored, and ~/.config is used instead.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

bool XdgAutostart::Open()
{
    // mkpath also returns true when the folder already exists.
    return QDir().mkpath(Folder());
}

QString XdgAutostart::EntryPath(const QString& valueName)
{
    return Folder() + QStringLiteral("/tessaly-run-") + fileStem(valueName) + QStringLiteral(".desktop");
}

QString XdgAutostart::ReadString(const QString& valueName) const
{
    QFile f(EntryPath(valueName));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QString data;
    bool hidden = false;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 skips section headers, blank lines and lines that start with '='.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1);
        // If the key appears more than once, the last one wins. The value is not trimmed, because
        // escapeValue already encoded a leading space.
        if (key == QLatin1String(kDataKey))
            data = unescapeValue(value);
        else if (key == QLatin1String("Hidden"))
            hidden = value.trimmed() == QLatin1String("true");
    }
    // An entry hidden by the user, or written by WriteString with empty data, reads as empty
    // wherever its Hidden line stands.
    return hidden ? QString() : data;
}

void XdgAutostart::WriteString(const QString& valueName, const QString& data)
{
    // Empty data turns the entry off (no Exec line, Hidden=true, GNOME flag false), but the file
    // is still written and keeps the name.
    const bool enabled = !data.isEmpty();
    QStringList lines;
    lines << QStringLiteral("[Desktop Entry]") << QStringLiteral("Type=Application")
          << QStringLiteral("Name=") + escapeValue(valueName);
    if (enabled)
        lines << QStringLiteral("Exec=") + execLine(data);
    lines << QStringLiteral("Hidden=") + (enabled ? QStringLiteral("false") : QStringLiteral("true"))
          << QStringLiteral("X-GNOME-Autostart-enabled=") + (enabled ? QStringLiteral("true") : QStringLiteral("false"))
          << QLatin1String(kValueKey) + QLatin1Char('=') + escapeValue(valueName)
          << QLatin1String(kDataKey) + QLatin1Char('=') + escapeValue(data);

    const QString path = EntryPath(valueName);
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves the old entry whole.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw SettingsError(QStringLiteral("cannot write autostart entry %1: %2").arg(path, f.errorString()));
    f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!f.commit())
        throw SettingsError(QStringLiteral("cannot write autostart entry %1: %2").arg(path, f.errorString()));
}
