#pragma once
// The rows the work cycle reads from and writes to the SMS store, as plain values.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

// A queued message that is due, with the account of the school's first line.
struct QueuedMessage {
    qint64 Sms_Id = 0;
    QString Phone;
    QString Msg;
    bool MsgInvalidUtf8 = false;  // stored as bytes that are no UTF-8: each invalid sequence reads as U+FFFD
    QString Flash;  // null for NULL, else the trimmed type text
    QString SMSNumber;  // the row's own line
    QString UserName;
    QString Password;
    QString SMSGroup_Ref;  // empty without a group
};

// A message's tries as stored now; NULLs read as 0.
struct MessageTries {
    QVariant StoredTryNo;  // as stored (null for NULL)
    int TryNo = 0;
    int TryMax = 0;
    QString Phone;
};

// What one send (or its re-check) leaves in the message's row: all five columns are written,
// a null value writing NULL.
struct SendOutcome {
    qint64 Sms_Id = 0;
    QVariant SendDate;
    QVariant TryNo;
    int Send_FeedBack = 0;
    QVariant Send_RefCode;
    QString Comment;
};

// A dedicated line of the school.
struct DedicatedLine {
    QString SMSNumber;
    QString UserName;
    QString Password;
    QString SMSNumber_BlackList;
};

// An accepted message whose delivery is still open.
struct DeliveryCandidate {
    qint64 Sms_Id = 0;
    QVariant Send_RefCode;  // as stored
    QString RefCodeText;  // as sent to the provider
    QDateTime SendDate;  // to the whole second
    int Send_FeedBack = 0;
    QString UserName;
    QString Password;
};

// A delivery answer to write back.
struct DeliveryUpdate {
    qint64 Sms_Id = 0;
    QVariant Send_RefCode;
    int Send_FeedBack = 0;
    QDateTime SendDate;
    QString SMSNumberBlackList;
    int BlackListSendWithPublicNumber = 0;
    QString EndFollowUp;  // not null: the message's delivery follow-up ends, with this description
};

// What the retry table holds of a message whose send call got no answer.
struct RetryState {
    bool Stored = false;  // the table has a row for the message
    QDateTime FirstMark;  // the mark of the first unanswered call of its current run
    int Calls = 0;  // calls the provider confirmed it never received
    QDateTime NextCheck;  // the re-check leaves the message alone until then (invalid: none)
    bool SendAgain = false;  // confirmed never received: goes out again at NextCheck, unasked
};

// A message whose send call got no answer, due for its re-check, with the account of the
// first line.
struct TimedOutMessage {
    qint64 Sms_Id = 0;
    QString Phone;
    QString UserName;
    QString Password;
    QDateTime SendDate;  // its mark
    QDateTime AutoSendDate;  // invalid for NULL
    RetryState Retry;  // as stored (Stored false without the retry table)
};

// A date-time column of a message row that holds a text no date-time reading accepts.
struct UnreadableDate {
    qint64 Sms_Id = 0;
    QString Column;
    QString Value;
};

// A received message handed to the database's analysis procedure.
struct InboxMessage {
    QString Msg;
    QString Time;
    QString Phone;
    QString SMSNumber;
    qint32 Web_ID = 0;
    qint32 CharCount = 0;
    bool Unicode = false;
};

// The proxy columns of the setup row (Proxy_Use 0 when there is no row).
struct ProxySetup {
    int Proxy_Use = 0;
    QString Proxy_IP;
    QString Proxy_Port;
    QString Proxy_UserName;
    QString Proxy_Password;
};

// An unprinted buffet receipt: its ID and every column of the receipt query as text, in the
// query's order.
struct ReceiptRow {
    int fish_id = 0;
    QList<std::pair<QString, QString>> Fields;
};

// The lease row as read (qrLease): who holds or last held it, since when, under which epoch,
// and whether it is live (not expired, not released).
struct LeaseRow {
    QString Holder;
    QDateTime Since;
    int Epoch = 0;
    bool Live = false;
    bool Released = false;  // freed at a clean stop (or never taken)
};

// What a batch's marks are written under: this gateway's name and the epoch it holds.
struct LeaseFence {
    QString holder;
    int epoch = 0;
    int leaseSec = 0;
};
