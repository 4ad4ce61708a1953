#pragma once
// The embedded database's server clock and its date-time texts.
//
// Date-time columns of the embedded database hold text "YYYY-MM-DD HH:MM:SS", followed by
// ".fff" only when the milliseconds are not zero, in the server's local time. Two equal
// times thus always have the same text, and texts compare in time order.
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

namespace EmbeddedClock {
// Tests pin the clock; GETDATE() then answers the pinned time until Unpin().
void Pin(const QDateTime& now);
void Unpin();
bool IsPinned();
// The current server time: the pinned time, or the machine's local time.
QDateTime Now();
// EmbeddedDateTimeText(Now()), written once per BatchScope.
QString NowText();
// The same text as UTF-8.
QByteArray NowUtf8();

// While a BatchScope lives, Now() answers the one time read when the scope began, so every
// GETDATE() of one batch sees the same instant, as the server does within a statement.
class BatchScope {
public:
    BatchScope();
    ~BatchScope();
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;

private:
    bool m_outer;
};
}

// "YYYY-MM-DD HH:MM:SS[.fff]" of a local date-time; empty for an invalid one.
QString EmbeddedDateTimeText(const QDateTime& value);
// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.f..]]" (a 'T' may stand for the blank) as a
// local date-time; an invalid QDateTime when the text is none of these.
QDateTime ParseEmbeddedDateTime(const QString& text);
// Whether the fields name a local time, as QDateTime(date, time).isValid() tells: false for a
// time that a change of the clocks skips. Within a BatchScope each day is looked at once.
bool LocalTimeExists(QDate date, QTime time);
// The same reading as fields only, without placing them in the local time zone (which costs
// a time zone conversion): false when the text is none of those forms.
bool ReadEmbeddedDateFields(const QString& text, QDate* date, QTime* time);
// The same reading of a text given as UTF-8 (as SQLite holds it): the common texts are read
// from the bytes, any other is read as above.
bool ReadEmbeddedDateBytes(QByteArrayView utf8, QDate* date, QTime* time);
