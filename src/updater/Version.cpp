/*
 * Parses dotted version numbers and compares them part by part. It finds the newest version among
 * a change history's heading lines by passing each heading's number through ParseVersion and
 * CompareVersions.
 */
#include "updater/Version.h"

#include <QRegularExpression>
#include <QStringList>

std::optional<QList<int>> ParseVersion(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > 8)
        return std::nullopt;
    QList<int> numbers;
    for (const QString& p : parts) {
        // An empty part rejects "5..1", "5." and blank text. The 9-digit limit keeps toInt within
        // int, since 999999999 fits.
        if (p.isEmpty() || p.size() > 9)
            return std::nullopt;
        for (QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        numbers << p.toInt();
    }
    return numbers;
}

int CompareVersions(const QList<int>& a, const QList<int>& b)
{
    // The shorter list is padded with zeros: [5,9] against [5,9,1] compares 0 with 1 and returns
    // -1.
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int x = a.value(i, 0);
        const int y = b.value(i, 0);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QString NewestVersionInHistory(const QString& historyText)
{
    static const QRegularExpression heading(QStringLiteral("^\\s*نسخه\\s+([0-9]+(?:\\.[0-9]+)*)"));
    QString newest;
    QList<int> newestNumbers;
    for (const QString& line : historyText.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = heading.match(line);
        if (!m.hasMatch())
            continue;
        const QString version = m.captured(1);
        const auto numbers = ParseVersion(version);
        if (!numbers)
            continue;
        // Only a strictly newer version replaces the one kept, so of equal versions the first
        // heading's spelling is returned.
        if (newest.isEmpty() || CompareVersions(*numbers, newestNumbers) > 0) {
            newest = version;
            newestNumbers = *numbers;
        }
    }
    return newest;
}
