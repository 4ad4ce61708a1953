#pragma once
// The fault suite's own connection to a gateway's embedded database: it queues messages, reads
// the rows back, checks the file's integrity and can hold the write lock, while the gateway
// runs (WAL mode lets both work at once). Failures throw std::runtime_error naming the SQL.
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

struct sqlite3;

struct MessageRow {
    qint64 smsId = 0;
    QVariant code;  // Send_FeedBack; null for NULL
    int tryNo = 0;  // NULL read as 0
    int tryMax = 0;
    QVariant refCode;  // Send_RefCode; null for NULL
    QString comment;
};

// Messages queued at once: each group shares one SMSGroup_Ref (the gateway sends it in batches
// of up to 89), each single has none (a batch of its own).
struct Wave {
    QList<int> groups;
    int singles = 0;
    int Size() const;
    QString Describe() const;  // "178+10 singles"
};

class SchoolDb {
public:
    // Opens an existing file, with a busy time-out longer than any write lock the suite holds.
    explicit SchoolDb(const QString& file);
    ~SchoolDb();
    SchoolDb(const SchoolDb&) = delete;
    SchoolDb& operator=(const SchoolDb&) = delete;

    // The dedicated line and the settings row that a database made without demo data lacks.
    void AddLine(const QString& number, const QString& user, const QString& password);
    // Queues the wave, due now, each group in one transaction; every message asks for delivery
    // follow-up, from the dedicated line, with its own phone number.
    void Queue(const Wave& wave, const QString& line, int tryMax);
    QList<MessageRow> Messages();
    qint64 Scalar(const QString& sql);
    // The first column of the first row as text; empty without a row or for NULL.
    QString Text(const QString& sql);
    // Whether no other connection holds the write lock now (BEGIN IMMEDIATE succeeds at once;
    // it is rolled back).
    bool WriteLockFree();
    // How often the procedure Sms_AnalyzSMS stored each provider message ID (table Sms_Received).
    QHash<qint64, int> ReceivedCounts();
    // "ok", or the first lines of what PRAGMA integrity_check found.
    QString IntegrityCheck();

    void Exec(const QString& sql);

private:
    sqlite3* m_db = nullptr;
    QString m_file;
};

// BEGIN EXCLUSIVE on a connection of its own for as long as it lives: every other writer waits,
// and gives up after its busy time-out; readers go on (WAL).
class WriteLock {
public:
    explicit WriteLock(const QString& file);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    sqlite3* m_db = nullptr;
};
