#pragma once
// What the status page reads of the database, on a connection of its own opened read-only from
// the settings file: a few grouped counts of Sms_Sms and the credit history. Used on one thread
// only (the status server's data thread): the connection belongs to the thread that opens it.
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>

class TDMMain;
class TStatement;

// Sent messages of one hour (by SendDate) with one send state code.
struct SentCount {
    QDateTime hour;
    int code = 0;
    bool hasRef = false;  // the row holds a provider message ID
    qint64 count = 0;
};

// Queued messages (code 0) of one hour of their send time (AutoSendDate).
struct QueuedCount {
    QDateTime hour;
    qint64 count = 0;
};

struct CreditPoint {
    QDateTime at;
    double credit = 0;
};

struct StoreFigures {
    bool databaseUp = false;
    QString databaseError;  // why the last read failed (never a password)
    QDateTime serverNow;  // the database's time of the read
    QList<SentCount> sent;
    QList<QueuedCount> queued;
    QList<CreditPoint> credit;  // empty without the credit history table
};

class StatusStore {
public:
    StatusStore();
    ~StatusStore();
    StatusStore(const StatusStore&) = delete;
    StatusStore& operator=(const StatusStore&) = delete;

    // Reads the figures of the last `days` days (from the start of the day `days` - 1 days
    // back, by the database's time); opens the connection first when it is closed. A failure
    // gives databaseUp false with its text, and the connection is opened again next time.
    // The sent counts are kept per day between reads: yesterday's and today's are read at every
    // call, the older days (whose rows change only as late delivery reports come in) one per
    // call in turn, so a read counts about three days' rows instead of `days`; a day is read
    // again at the latest after `days` - 2 calls. The first read counts them all.
    StoreFigures Read(int days);

private:
    void open();
    // The sent counts of the days from `from` to before `to` (an invalid `to`: every day from
    // `from` on), put into m_sentDays in place of what it held for them; a day without sent
    // messages keeps an empty entry.
    void readSent(const QDate& from, const QDate& to);

    std::unique_ptr<TDMMain> m_db;
    TStatement* m_sent = nullptr;
    TStatement* m_queued = nullptr;
    TStatement* m_credit = nullptr;
    QMap<QDate, QList<SentCount>> m_sentDays;
    QDate m_lastRenewed;  // the older day read again last
};
