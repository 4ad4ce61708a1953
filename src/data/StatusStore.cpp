/*
 * Reads the status page's figures over a read-only connection of its own, opened lazily from the
 * settings file, through three statements created once in the constructor. Read opens the
 * connection, takes the server date and renews only part of the per-day cache of sent counts
 * through readSent. It then reads the queued counts and, in a separate step, the credit history. A
 * failure in the main part closes the connection and clears the cache, so the next Read reconnects
 * and counts every day again. A failure of the credit part only empties the credit list.
 */
#include "data/StatusStore.h"
#include "data/ConnectDatabase.h"
#include "data/TDMMain.h"
#include "util/Errors.h"
#include "util/SettingsTable.h"

namespace {
// "YYYY-MM-DD HH" read by position (a date-time format parse costs more than the whole count).
QDateTime hourOf(const QString& text)
{
    // Any other length gives an invalid QDateTime. Otherwise the year is read at 0-3, the month at
    // 5-6, the day at 8-9 and the hour at 11-12; the separators are not checked.
    if (text.size() != 13)
        return {};
    const auto number = [&](qsizetype from, qsizetype length) { return QStringView(text).mid(from, length).toInt(); };
    // A non-numeric month or day reads as 0, which makes the date invalid.
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const int hour = number(11, 2);
    return date.isValid() && hour >= 0 && hour < 24 ? QDateTime(date, QTime(hour, 0)) : QDateTime();
}
}

StatusStore::StatusStore() : m_db(std::make_unique<TDMMain>())
{
    m_db->ReadOnly = true;
    m_sent = m_db->CreateStatement(QStringLiteral("qrStatusSent"));
    m_queued = m_db->CreateStatement(QStringLiteral("qrStatusQueued"));
    m_credit = m_db->CreateStatement(QStringLiteral("qrStatusCredit"));
}

StatusStore::~StatusStore() = default;

void StatusStore::open()
{
    if (m_db->Connected())
        return;
    if (!ConnectDatabase(m_db.get(), SettingsFilePath(), QStringLiteral("DataBase")))
        throw DatabaseError(m_db->LastConnectError.isEmpty()
                ? QStringLiteral("no settings file %1").arg(SettingsFilePath())
                : m_db->LastConnectError);
}

void StatusStore::readSent(const QDate& from, const QDate& to)
{
    // Cached days in [from, to) are dropped first, so a day whose rows are gone does not keep
    // stale counts. With an invalid `to`, every day from `from` on is dropped.
    m_sentDays.removeIf([&](const auto& day) { return day.key() >= from && (!to.isValid() || day.key() < to); });
    const QDate last = to.isValid() ? to.addDays(-1) : from;
    // Each day of the range gets an empty entry, so a day without rows still counts as read and
    // Read does not pick it as missing again. With an invalid `to`, only `from` is entered ahead.
    for (QDate d = from; d <= last; d = d.addDays(1))
        m_sentDays.insert(d, {});
    m_sent->Close();
    m_sent->ParamByName(QStringLiteral("Ar_From")).setValue(QDateTime(from, QTime(0, 0)));
    // Without an end: every date from `from` on (9999-12-31 reads as a date in both dialects).
    m_sent->ParamByName(QStringLiteral("Ar_To")).setValue(QDateTime(to.isValid() ? to : QDate(9999, 12, 31), QTime(0, 0)));
    m_sent->Open();
    for (m_sent->First(); !m_sent->Eof(); m_sent->Next()) {
        const SentCount c {hourOf(m_sent->FieldByName(QStringLiteral("Hour")).AsString()),
            m_sent->FieldByName(QStringLiteral("Send_FeedBack")).AsInteger(),
            m_sent->FieldByName(QStringLiteral("NoRef")).AsInteger() == 0,
            m_sent->FieldByName(QStringLiteral("Cnt")).AsInt64()};
        // Rows whose Hour does not parse are left out.
        if (c.hour.isValid())
            m_sentDays[c.hour.date()].append(c);
    }
    m_sent->Close();
}

StoreFigures StatusStore::Read(int days)
{
    StoreFigures f;
    try {
        open();
        f.serverNow = GetServerDate(m_db.get(), m_db->QrDate);
        const QDate today = f.serverNow.date();
        // For days = 7, `first` is six days before today and `recent` is yesterday.
        const QDate first = today.addDays(-(days - 1));
        const QDate recent = today.addDays(-1);
        // Days that left the window go; days after today (a clock put back) are read as recent.
        m_sentDays.removeIf([&](const auto& day) { return day.key() < first || day.key() > today; });
        QDate missing;
        // Finds the first older day (before yesterday) that is absent from the cache. On the first
        // Read, or after a failure cleared the cache, this is `first`, so one readSent covers
        // everything up to yesterday.
        for (QDate d = first; d < recent; d = d.addDays(1))
            if (!m_sentDays.contains(d)) {
                missing = d;
                break;
            }
        if (missing.isValid()) {
            readSent(missing, recent);
        } else if (first < recent) {
            // Rotates through the older days. If the last renewed day is the one before yesterday,
            // `next` equals `recent` and wraps to `first`, so each of the `days` - 2 older days
            // comes round once per cycle.
            QDate next = m_lastRenewed.addDays(1);
            if (!m_lastRenewed.isValid() || next < first || next >= recent)
                next = first;
            readSent(next, next.addDays(1));
            m_lastRenewed = next;
        }
        // Yesterday, today and any later day are counted again on every call, with no end date.
        readSent(recent, QDate());
        // QMap iterates in date order, so `sent` runs day by day from `first`.
        for (auto day = m_sentDays.cbegin(); day != m_sentDays.cend(); ++day)
            if (day.key() >= first)
                f.sent.append(day.value());
        m_queued->Close();
        m_queued->ParamByName(QStringLiteral("Ar_From")).setValue(QDateTime(first, QTime(0, 0)));
        m_queued->Open();
        for (m_queued->First(); !m_queued->Eof(); m_queued->Next())
            f.queued.append({hourOf(m_queued->FieldByName(QStringLiteral("Hour")).AsString()),
                m_queued->FieldByName(QStringLiteral("Cnt")).AsInt64()});
        m_queued->Close();
        f.databaseUp = true;
    } catch (const TessalyError& e) {
        f.databaseError = e.text();
        m_db->Close();
        m_sentDays.clear();
        return f;
    }
    // The history is the gateway's own table: a database without it (not created yet, or a
    // login that may not create tables) has no credit over time, and is still up.
    try {
        m_credit->Close();
        m_credit->ParamByName(QStringLiteral("Ar_From"))
            .setValue(QDateTime(f.serverNow.date().addDays(-(days - 1)), QTime(0, 0)));
        m_credit->Open();
        for (m_credit->First(); !m_credit->Eof(); m_credit->Next())
            f.credit.append({m_credit->FieldByName(QStringLiteral("At")).AsDateTime(),
                m_credit->FieldByName(QStringLiteral("Credit")).AsFloat()});
        m_credit->Close();
    } catch (const TessalyError&) {
        f.credit.clear();
    }
    return f;
}
