#pragma once
// Program versions: dotted numbers compared part by part ("5.10.0" is newer than "5.9.3").
#include <QList>
#include <QString>

#include <optional>

// The numbers of a version such as "5.22.0" or "5.9"; nothing for a text that is not one
// (empty, a part that is not digits, more than 8 parts).
std::optional<QList<int>> ParseVersion(const QString& text);

// Negative, zero or positive as `a` is older than, the same as or newer than `b`; a missing
// part counts as 0 ("5.9" equals "5.9.0"). Both must parse.
int CompareVersions(const QList<int>& a, const QList<int>& b);

// The newest version named by the heading lines of a change history: lines that start with the
// word for "version" followed by the version number ("نسخه 5.22.0   98/02/08", "نسخه 5.9 - 94/11/11").
// Empty when no heading names a version.
QString NewestVersionInHistory(const QString& historyText);
