#pragma once
// What the status page reads of the database, on a connection of its own opened read-only from
// the settings file: a few grouped counts of Sms_Sms and the credit history. Used on one thread
// only (the status server's data thread): the connection belongs to the thread that opens it.
#include <QDateTime>
#include <QList>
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
    StoreFigures Read(int days);

private:
    void open();

    std::unique_ptr<TDMMain> m_db;
    TStatement* m_sent = nullptr;
    TStatement* m_queued = nullptr;
    TStatement* m_credit = nullptr;
};
