/*
 * Carries out the gateway's SMS database work. Each method binds parameters on one of the named
 * statements held by TDMSmsServer, runs or opens it, and turns the result rows into the plain
 * structs of SmsRows. Writes of many rows go through inChunks, which binds up to a batch width of
 * rows per execution and wraps them in one client transaction unless one chunk suffices on SQL
 * Server. Passwords pass through secret so the log masks them. Outcomes and deliveries also feed
 * the gateway figures, and the retry, credit-history and lease tables are created on demand, their
 * readiness cached per opening of the connection.
 */
#include "data/SmsStore.h"
#include "data/TDMMain.h"
#include "data/TDMSmsServer.h"
#include "data/StatementTable.h"
#include "util/Errors.h"
#include "util/GatewayFigures.h"
#include "util/Log.h"
#include <QHash>
#include <QSqlError>
#include <algorithm>
#include <cmath>

namespace {
QString text(const TStatement* s, const char* field)
{
    return s->FieldByName(QLatin1String(field)).AsString();
}

// A password of the provider account or of the proxy, registered with the log as it is read:
// no later line shows it, wherever it turns up (a fault text that repeats it, say).
QString secret(const QString& value)
{
    Log::AddSecret(value);
    return value;
}

QString secret(const TStatement* s, const char* field)
{
    return secret(text(s, field));
}

void execute(TStatement* s)
{
    s->ExecSQL();
}

// The fields of a tries read, found once per read.
struct TriesFields {
    // Column positions are looked up once, so each row is then read by index rather than by name.
    explicit TriesFields(const TStatement* locate)
        : tryNo(locate->FieldIndex(QStringLiteral("TryNo"))),
          tryMax(locate->FieldIndex(QStringLiteral("TryMax"))),
          phone(locate->FieldIndex(QStringLiteral("Phone")))
    {
    }
    int tryNo;
    int tryMax;
    int phone;
};

// The tries of the statement's current row (of no row when its result is empty).
MessageTries triesAt(const TStatement* locate, const TriesFields& f)
{
    // On an empty result the fields read as those of no row, which triesOfNoRow reproduces for IDs
    // a batch read does not return.
    MessageTries t;
    const TField tryNo = locate->Field(f.tryNo);
    t.StoredTryNo = tryNo.value;
    t.TryNo = tryNo.AsInteger();
    t.TryMax = locate->Field(f.tryMax).AsInteger();
    t.Phone = locate->FieldText(f.phone);
    return t;
}

// Binds ids[first, first + BatchIdWidth) to the statement's BatchIdWidth ID parameters, which
// start at parameter `firstParam`; an ID past the end of the list is NULL and matches no row.
// Returns how many IDs were bound.
qsizetype bindIdChunk(TStatement* s, int firstParam, const QList<qint64>& ids, qsizetype first)
{
    // The last chunk binds fewer IDs and pads the rest with NULL, so the statement keeps the same
    // parameter count on every execution.
    const qsizetype count = std::min<qsizetype>(SmsStore::BatchIdWidth, ids.size() - first);
    for (int i = 0; i < SmsStore::BatchIdWidth; ++i)
        s->ParamAt(firstParam + i).setValue(i < count ? QVariant(ids[first + i]) : QVariant());
    return count;
}

// What a read of a message without a row gives: the fields of an empty result.
MessageTries triesOfNoRow()
{
    MessageTries t;
    // Phone is taken from a default TField so that a missing message reads the same here as in a
    // single read of no row.
    t.Phone = TField().AsString();
    return t;
}
}

SmsStore::SmsStore(TDMMain& connection)
    : m_connection(connection), m_statements(std::make_unique<TDMSmsServer>(&connection))
{
    // The store's own callback is looked up at each report, so it may be set or replaced after
    // construction.
    m_statements->OnPendingCount = [this](int n) {
        if (OnPendingCount)
            OnPendingCount(n);
    };
}

SmsStore::~SmsStore() = default;

QDateTime SmsStore::ServerNow()
{
    return GetServerDate(&m_connection, m_connection.QrDate);
}

void SmsStore::SetServerStatus(int value)
{
    // The state the gateway is in, whether or not the database takes it.
    Figures().SetServerStatus(value);
    // The figures are updated before the database write, so they hold the status even when the
    // write throws.
    TStatement* cm = m_statements->cmServer;
    cm->ParamByName(QStringLiteral("Ar_Active")).setValue(value);
    execute(cm);
}

void SmsStore::RunGenerator()
{
    execute(m_statements->spIOSMS);
}

ProxySetup SmsStore::ReadProxySetup()
{
    TStatement* t = m_statements->tSmsSetup;
    // Close then Open reads the setup afresh on every call.
    t->Close();
    t->Open();
    ProxySetup setup;
    // Without a setup row, Proxy_Use stays 0 and the text fields stay empty.
    if (t->IsEmpty())
        return setup;
    setup.Proxy_Use = t->FieldByName(QStringLiteral("Proxy_Use")).AsInteger();
    setup.Proxy_IP = text(t, "Proxy_IP");
    setup.Proxy_Port = text(t, "Proxy_Port");
    setup.Proxy_UserName = text(t, "Proxy_UserName");
    setup.Proxy_Password = secret(t, "Proxy_Password");
    return setup;
}

QList<DedicatedLine> SmsStore::DedicatedLines()
{
    TStatement* q = m_statements->qrSMSNumber;
    q->Close();
    q->Open();
    QList<DedicatedLine> lines;
    for (q->First(); !q->Eof(); q->Next())
        lines.append({text(q, "SMSNumber"), text(q, "UserName"), secret(q, "Password"), text(q, "SMSNumber_BlackList")});
    return lines;
}

void SmsStore::AssignLines()
{
    execute(m_statements->cm_SetNumber);
}

void SmsStore::RefreshPendingCount()
{
    // The list is reopened and left open; DueMessages then walks these same rows.
    TStatement* list = m_statements->qrSmsList;
    list->Close();
    list->Open();
}

QList<QueuedMessage> SmsStore::DueMessages()
{
    RefreshPendingCount();
    // DueMessages relies on RefreshPendingCount having just opened this statement.
    TStatement* list = m_statements->qrSmsList;
    // The fields are found once and read on every row.
    const auto field = [list](const char* name) { return list->FieldIndex(QLatin1String(name)); };
    const int id = field("Sms_Id"), phone = field("Phone"), msgText = field("Msg"), flashMark = field("Flash"),
              number = field("SMSNumber"), user = field("UserName"), password = field("Password"),
              group = field("SMSGroup_Ref");
    QList<QueuedMessage> due;
    due.reserve(list->RecordCount());
    for (list->First(); !list->Eof(); list->Next()) {
        QueuedMessage m;
        m.Sms_Id = list->FieldInt64(id);
        m.Phone = list->FieldText(phone);
        const TField msg = list->Field(msgText);
        m.Msg = msg.AsString();
        m.MsgInvalidUtf8 = msg.InvalidUtf8;
        const TField flash = list->Field(flashMark);
        // NULL stays a null QString so callers can tell it apart from an empty or blank type.
        m.Flash = flash.IsNull() ? QString() : flash.AsString().trimmed();
        m.SMSNumber = list->FieldText(number);
        m.UserName = list->FieldText(user);
        m.Password = secret(list->FieldText(password));
        m.SMSGroup_Ref = list->FieldText(group);
        due.append(m);
    }
    return due;
}

void SmsStore::CountDueMessages()
{
    // Opens and closes at once, unlike RefreshPendingCount, so no rows stay held afterwards.
    m_statements->qrSmsList->Open();
    m_statements->qrSmsList->Close();
}

MessageTries SmsStore::LocateMessage(qint64 smsId)
{
    TStatement* locate = m_statements->qrLocateSMS;
    locate->Close();
    locate->ParamByName(QStringLiteral("Ar_SMS_ID")).setValue(smsId);
    locate->Open();
    return triesAt(locate, TriesFields(locate));
}

QList<MessageTries> SmsStore::LocateMessages(const QList<qint64>& smsIds, QDateTime* serverNow)
{
    TStatement* locate = m_statements->qrLocateSMSBatch;
    QList<MessageTries> tries;
    tries.reserve(smsIds.size());
    // Each pass binds one chunk and opens the batch read; rows are matched back by ID, so the
    // output has one entry per input ID, in input order.
    for (qsizetype first = 0; first < smsIds.size(); first += BatchIdWidth) {
        locate->Close();
        const qsizetype count = bindIdChunk(locate, 0, smsIds, first);
        locate->Open();
        const TriesFields fields(locate);
        // SMS_ID is looked up per chunk because the open that just ran may give a fresh result.
        const int idField = locate->FieldIndex(QStringLiteral("SMS_ID"));
        QHash<qint64, MessageTries> found;
        found.reserve(count);
        for (locate->First(); !locate->Eof(); locate->Next()) {
            const TField id = locate->Field(idField);
            if (!id.IsNull())
                found.insert(id.AsInt64(), triesAt(locate, fields));
            else if (serverNow && first == 0)  // the row of the server's time
                *serverNow = locate->FieldByName(QStringLiteral("DateServer")).AsDateTime();
        }
        // Example: IDs [5, 9, 5] with only 5 stored give the tries of 5, the tries of no row, then
        // the tries of 5 again.
        for (qsizetype i = first; i < first + count; ++i) {
            const auto row = found.constFind(smsIds[i]);
            tries << (row != found.constEnd() ? *row : triesOfNoRow());
        }
    }
    // Closed at the end so the last chunk's rows are not held.
    locate->Close();
    return tries;
}

void SmsStore::WriteSendOutcome(const SendOutcome& o)
{
    TStatement* cm = m_statements->cmUpdSms;
    cm->ParamByName(QStringLiteral("Ar_SendDate")).setValue(o.SendDate);
    cm->ParamByName(QStringLiteral("Ar_TryNo")).setValue(o.TryNo);
    cm->ParamByName(QStringLiteral("Ar_Send_FeedBack")).setValue(o.Send_FeedBack);
    cm->ParamByName(QStringLiteral("Ar_Send_RefCode")).setValue(o.Send_RefCode);
    cm->ParamByName(QStringLiteral("Ar_Comment")).setValue(o.Comment);
    cm->ParamByName(QStringLiteral("Ar_Sms_Ref")).setValue(o.Sms_Id);
    execute(cm);
}

void SmsStore::inOneTransaction(qsizetype count, const std::function<void()>& write)
{
    QSqlDatabase db = m_connection.OpenedDatabase();
    // The count appears only in the error texts.
    if (!db.transaction())
        throw DatabaseError(QStringLiteral("cannot begin the transaction for %1 send outcomes: %2")
                                .arg(count)
                                .arg(db.lastError().text()));
    try {
        write();
    } catch (...) {
        // Rolled back before rethrowing, so no part of the writes stays.
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        // The error text is taken before the rollback, which could replace it.
        const QString why = db.lastError().text();
        db.rollback();
        throw DatabaseError(QStringLiteral("cannot commit %1 send outcomes: %2").arg(count).arg(why));
    }
}

void SmsStore::inChunks(qsizetype count, const std::function<void(qsizetype first)>& writeChunk, int width)
{
    // With a count of 0 no chunk runs; on the embedded backend an empty transaction is still begun
    // and committed.
    const auto all = [&] {
        for (qsizetype first = 0; first < count; first += width)
            writeChunk(first);
    };
    // On SQL Server a statement of the batch writes atomically by itself (one UPDATE, or a text
    // that begins and commits its own transaction): one chunk needs none of the client's, which
    // would cost round trips of their own. The embedded database's transactions cost none.
    if (count <= width && m_connection.Backend() == DatabaseBackend::SqlServer)
        all();
    else
        inOneTransaction(count, all);
}

void SmsStore::WriteSendOutcomes(const QList<SendOutcome>& outcomes)
{
    // An empty list runs no statement and counts nothing.
    if (outcomes.isEmpty())
        return;
    // Which batch statement runs depends on whether the retry table is ready; both take the same
    // six values a message.
    TStatement* cm = RetryTableReady() ? m_statements->cmUpdSmsBatchClearRetry : m_statements->cmUpdSmsBatch;
    inChunks(outcomes.size(), [&](qsizetype first) {
        // Six values a message, in the order of cmUpdSms's columns; a row past the end is NULL.
        for (qsizetype i = 0; i < BatchIdWidth; ++i) {
            const SendOutcome* o = first + i < outcomes.size() ? &outcomes[first + i] : nullptr;
            // Example: the third message of a chunk (i = 2) fills parameters 12 to 17.
            const int at = int(i) * 6;
            cm->ParamAt(at).setValue(o ? QVariant(o->Sms_Id) : QVariant());
            cm->ParamAt(at + 1).setValue(o ? o->SendDate : QVariant());
            cm->ParamAt(at + 2).setValue(o ? o->TryNo : QVariant());
            cm->ParamAt(at + 3).setValue(o ? QVariant(o->Send_FeedBack) : QVariant());
            cm->ParamAt(at + 4).setValue(o ? o->Send_RefCode : QVariant());
            cm->ParamAt(at + 5).setValue(o ? QVariant(o->Comment) : QVariant());
        }
        execute(cm);
    });
    // true: an outcome left due again (feedback 0) counts as refused here, unlike in
    // SettleTimedOut.
    countSendOutcomes(outcomes, true);
}

void SmsStore::countSendOutcomes(const QList<SendOutcome>& outcomes, bool dueAgainIsRefusal)
{
    qint64 accepted = 0;
    qint64 refused = 0;
    qint64 failed = 0;
    for (const SendOutcome& o : outcomes) {
        // Feedback 2 counts as accepted, 1 as refused and 6 as failed; 0 is refused only when
        // dueAgainIsRefusal is set, and any other code is not counted.
        if (o.Send_FeedBack == 2)
            ++accepted;
        else if (o.Send_FeedBack == 1 || (o.Send_FeedBack == 0 && dueAgainIsRefusal))
            ++refused;
        else if (o.Send_FeedBack == 6)
            ++failed;
    }
    GatewayFigures& f = Figures();
    f.CountSent(SentResult::Accepted, accepted);
    f.CountSent(SentResult::Refused, refused);
    f.CountSent(SentResult::Failed, failed);
    // No event is noted when nothing was counted, such as a list of only uncounted codes.
    if (accepted + refused + failed > 0)
        f.NoteEvent(EventKind::Sent,
            QStringLiteral("%1 accepted, %2 refused, %3 failed").arg(accepted).arg(refused).arg(failed));
}

bool SmsStore::MarkSendOutcomes(
    const QList<qint64>& smsIds, const SendOutcome& mark, const std::optional<LeaseFence>& fence)
{
    // An empty list runs nothing and reports the lease as held.
    if (smsIds.isEmpty())
        return true;
    // The fenced form is opened as a query that returns a Held column; the plain form is only
    // executed.
    TStatement* cm = fence ? m_statements->cmMarkSmsBatchFenced : m_statements->cmMarkSmsBatch;
    // The shared values are bound once here; only the ID parameters change from chunk to chunk.
    cm->ParamByName(QStringLiteral("Ar_SendDate")).setValue(mark.SendDate);
    cm->ParamByName(QStringLiteral("Ar_Send_FeedBack")).setValue(mark.Send_FeedBack);
    cm->ParamByName(QStringLiteral("Ar_Send_RefCode")).setValue(mark.Send_RefCode);
    cm->ParamByName(QStringLiteral("Ar_Comment")).setValue(mark.Comment);
    if (fence) {
        cm->ParamByName(QStringLiteral("Ar_Holder")).setValue(fence->holder);
        cm->ParamByName(QStringLiteral("Ar_Epoch")).setValue(fence->epoch);
        cm->ParamByName(QStringLiteral("Ar_LeaseSec")).setValue(fence->leaseSec);
    }
    // A local exception carries the lost lease out of the chunk callback, which cannot return a
    // value; when the chunks run in a client transaction, its rollback undoes the chunks already
    // marked.
    struct LeaseLost { };
    try {
        inChunks(smsIds.size(), [&](qsizetype first) {
            bindIdChunk(cm, 4, smsIds, first);  // the IDs follow the four values
            if (!fence) {
                execute(cm);
                return;
            }
            cm->Open();
            // Held must be exactly 1; no row or any other value counts as a lost lease.
            const bool held = !cm->Eof() && cm->FieldByName(QStringLiteral("Held")).AsInteger() == 1;
            cm->Close();
            if (!held)
                throw LeaseLost {};
        });
    } catch (const LeaseLost&) {
        // false only for a lost lease; database errors still propagate.
        return false;
    }
    return true;
}

QList<DeliveryCandidate> SmsStore::MessagesForDelivery()
{
    TStatement* listing = m_statements->qrListForDelivery;
    listing->Close();
    listing->Open();
    QList<DeliveryCandidate> open;
    for (listing->First(); !listing->Eof(); listing->Next()) {
        DeliveryCandidate m;
        const TField ref = listing->FieldByName(QStringLiteral("Send_RefCode"));
        m.Send_RefCode = ref.value;
        m.RefCodeText = ref.AsString();
        m.Sms_Id = listing->FieldByName(QStringLiteral("SMS_ID")).AsInt64();
        QDateTime sent = listing->FieldByName(QStringLiteral("SendDate")).AsDateTime();
        // The milliseconds are dropped, keeping the time to the whole second.
        sent.setTime(QTime(sent.time().hour(), sent.time().minute(), sent.time().second()));
        m.SendDate = sent;
        m.Send_FeedBack = listing->FieldByName(QStringLiteral("Send_FeedBack")).AsInteger();
        m.UserName = text(listing, "UserName");
        m.Password = secret(listing, "Password");
        open.append(m);
    }
    // The listed feedback codes are remembered so that countDelivery counts an update only when
    // its code differs from the one last seen for that message.
    m_listedDeliveryCodes.clear();
    for (const DeliveryCandidate& m : open)
        m_listedDeliveryCodes.insert(m.Sms_Id, m.Send_FeedBack);
    return open;
}

void SmsStore::WriteDelivery(const DeliveryUpdate& u)
{
    TStatement* cm = m_statements->cmUpdateDelivery;
    cm->ParamByName(QStringLiteral("SMSNumberBlackList")).setValue(u.SMSNumberBlackList);
    cm->ParamByName(QStringLiteral("BlackListSendWithPublicNumber")).setValue(u.BlackListSendWithPublicNumber);
    cm->ParamByName(QStringLiteral("Ar_Send_RefCode")).setValue(u.Send_RefCode);
    cm->ParamByName(QStringLiteral("Ar_SMS_ID")).setValue(u.Sms_Id);
    cm->ParamByName(QStringLiteral("Ar_Send_FeedBack")).setValue(u.Send_FeedBack);
    cm->ParamByName(QStringLiteral("Ar_SendDate")).setValue(u.SendDate);
    execute(cm);
    // Counted only after execute returns.
    countDelivery(u);
}

void SmsStore::WriteDeliveries(const QList<DeliveryUpdate>& updates)
{
    if (updates.isEmpty())
        return;
    // A single update goes straight to the loop below, which writes the same batch statement with
    // one row.
    if (updates.size() > 1) {
        try {
            writeDeliveries(updates);
            return;
        } catch (const TessalyError&) {
            // Refused as a whole: one by one, in order, so that the answers before the refused
            // one are kept; the refusal then ends the write as it would have.
        }
    }
    // Each update is now its own batch of one, so a refusal throws from that update with the
    // earlier ones already written.
    for (const DeliveryUpdate& u : updates)
        writeDeliveries({u});
}

void SmsStore::writeDeliveries(const QList<DeliveryUpdate>& updates)
{
    TStatement* cm = m_statements->cmUpdateDeliveryBatch;
    inChunks(
        updates.size(),
        [&](qsizetype first) {
            // Seven values a message, in the order of the statement's rows; a row past the end is NULL.
            for (qsizetype i = 0; i < DeliveryBatchWidth; ++i) {
                const DeliveryUpdate* u = first + i < updates.size() ? &updates[first + i] : nullptr;
                const int at = int(i) * 7;
                cm->ParamAt(at).setValue(u ? QVariant(u->Sms_Id) : QVariant());
                cm->ParamAt(at + 1).setValue(u ? u->Send_RefCode : QVariant());
                cm->ParamAt(at + 2).setValue(u ? QVariant(u->Send_FeedBack) : QVariant());
                cm->ParamAt(at + 3).setValue(u ? QVariant(u->SendDate) : QVariant());
                cm->ParamAt(at + 4).setValue(u ? QVariant(u->SMSNumberBlackList) : QVariant());
                cm->ParamAt(at + 5).setValue(u ? QVariant(u->BlackListSendWithPublicNumber) : QVariant());
                // A null EndFollowUp writes NULL, leaving the follow-up open; an empty but
                // non-null text still ends it.
                cm->ParamAt(at + 6).setValue(u && !u->EndFollowUp.isNull() ? QVariant(u->EndFollowUp) : QVariant());
            }
            execute(cm);
        },
        DeliveryBatchWidth);
    // Counted only after every chunk is written, so a batch that throws counts nothing.
    for (const DeliveryUpdate& u : updates)
        countDelivery(u);
}

void SmsStore::countDelivery(const DeliveryUpdate& u)
{
    // An ID that was not listed reads as -1, so its first update is counted. Example: listed with
    // 2, an update with 2 is skipped, and one with 3 is counted and remembered as 3.
    if (m_listedDeliveryCodes.value(u.Sms_Id, -1) == u.Send_FeedBack)
        return;
    m_listedDeliveryCodes.insert(u.Sms_Id, u.Send_FeedBack);
    Figures().CountDelivery(u.Send_FeedBack);
    Figures().NoteEvent(
        EventKind::Delivery, QStringLiteral("message %1: send state %2").arg(u.Sms_Id).arg(u.Send_FeedBack));
}

QList<TimedOutMessage> SmsStore::TimedOutMessages(int settleSec)
{
    const bool rested = RetryTableReady();
    // With the retry table the rested listing runs, which takes no settle time and also returns
    // the retry columns.
    TStatement* listing = rested ? m_statements->qrListTimeOutRested : m_statements->qrListTimeOut;
    listing->Close();
    if (!rested)
        listing->ParamByName(QStringLiteral("Ar_SettleSec")).setValue(settleSec);
    listing->Open();
    QList<TimedOutMessage> due;
    for (listing->First(); !listing->Eof(); listing->Next()) {
        TimedOutMessage m;
        m.Sms_Id = listing->FieldByName(QStringLiteral("SMS_ID")).AsInt64();
        m.Phone = text(listing, "Phone");
        m.UserName = text(listing, "UserName");
        m.Password = secret(listing, "Password");
        m.SendDate = listing->FieldByName(QStringLiteral("SendDate")).AsDateTime();
        m.AutoSendDate = listing->FieldByName(QStringLiteral("AutoSendDate")).AsDateTime();
        // Without the retry table, Retry keeps its defaults and Stored stays false.
        if (rested && listing->FieldByName(QStringLiteral("HasRetry")).AsInteger() == 1) {
            m.Retry.Stored = true;
            m.Retry.FirstMark = listing->FieldByName(QStringLiteral("FirstMark")).AsDateTime();
            m.Retry.Calls = listing->FieldByName(QStringLiteral("Calls")).AsInteger();
            m.Retry.SendAgain = listing->FieldByName(QStringLiteral("SendAgain")).AsInteger() == 1;
        }
        due.append(m);
    }
    return due;
}

void SmsStore::SettleTimedOut(
    qint64 smsId, const std::optional<SendOutcome>& row, const std::optional<RetryState>& save, bool dropRetry)
{
    // The outcome row is written either way; the retry statements run only when asked for and the
    // table is ready.
    const bool retryTable = (save || dropRetry) && RetryTableReady();
    // One transaction, so the message row and its retry row change together or not at all.
    inOneTransaction(1, [&] {
        if (row)
            WriteSendOutcome(*row);
        if (!retryTable)
            return;
        // save wins when both save and dropRetry are given.
        if (save) {
            TStatement* cm = m_statements->cmSaveSmsRetry;
            cm->ParamByName(QStringLiteral("Ar_Sms_Ref")).setValue(smsId);
            // Invalid date-times are written as NULL.
            cm->ParamByName(QStringLiteral("Ar_FirstMark"))
                .setValue(save->FirstMark.isValid() ? QVariant(save->FirstMark) : QVariant());
            cm->ParamByName(QStringLiteral("Ar_Calls")).setValue(save->Calls);
            cm->ParamByName(QStringLiteral("Ar_NextCheck"))
                .setValue(save->NextCheck.isValid() ? QVariant(save->NextCheck) : QVariant());
            cm->ParamByName(QStringLiteral("Ar_SendAgain")).setValue(save->SendAgain ? 1 : 0);
            execute(cm);
        } else {
            TStatement* cm = m_statements->cmDropSmsRetry;
            cm->ParamByName(QStringLiteral("Ar_Sms_Ref")).setValue(smsId);
            execute(cm);
        }
    });
    // false: feedback 0 here is not counted as refused.
    if (row)
        countSendOutcomes({*row}, false);
}

bool SmsStore::RetryTableReady()
{
    return ownTableReady(m_retryTable);
}

bool SmsStore::CreditHistoryReady()
{
    return ownTableReady(m_creditHistory);
}

bool SmsStore::ownTableReady(OwnTable& table)
{
    // Connected first because the opening count is compared below; a new opening of the connection
    // forces a fresh check.
    m_connection.EnsureConnected();
    // A refusal may pass (a lock, a full disk): it is tried again a minute later.
    if (table.checkedAt == m_connection.OpenCount() && (table.ready || !table.again.hasExpired()))
        return table.ready;
    // Example: a refused create at opening 3 returns false without trying again until the minute
    // passes; once ready, the table is not checked again until opening 4.
    table.checkedAt = m_connection.OpenCount();
    const StatementDef& def = FindStatementDef(QLatin1String(table.createStatement));
    try {
        TStatement create(&m_connection, def);
        execute(&create);
        table.ready = true;
    } catch (const TessalyError& e) {
        // When the create is refused but the table can still be read, the table counts as ready.
        if (table.readStatement && tableReadable(table))
            return table.ready = true;
        table.ready = false;
        table.again = QDeadlineTimer(60 * 1000);
        // The warning is logged once per store, not once a minute.
        if (!table.refusalLogged) {
            table.refusalLogged = true;
            // The statement offered to the administrator is the SQLite text on the embedded
            // backend when there is one, else the T-SQL, collapsed to one line.
            Log::Warning(QStringLiteral("%1 could not be created (%2): %3 An administrator can create it with: %4")
                             .arg(QLatin1String(table.description), e.text(), QLatin1String(table.without),
                                 QString::fromUtf8(m_connection.Backend() == DatabaseBackend::Embedded && def.sqlite
                                         ? def.sqlite
                                         : def.tsql)
                                     .simplified()));
        }
    }
    return table.ready;
}

bool SmsStore::tableReadable(const OwnTable& table)
{
    // Opening and closing the read shows the table can be read; any TessalyError means it cannot.
    try {
        TStatement read(&m_connection, FindStatementDef(QLatin1String(table.readStatement)));
        read.Open();
        read.Close();
        return true;
    } catch (const TessalyError&) {
        return false;
    }
}

bool SmsStore::LeaseTableReady()
{
    return ownTableReady(m_leaseTable);
}

LeaseRow SmsStore::TakeLease(const QString& holder, int leaseSec)
{
    TStatement* take = m_statements->cmTakeLease;
    take->ParamByName(QStringLiteral("Ar_Holder")).setValue(holder);
    take->ParamByName(QStringLiteral("Ar_LeaseSec")).setValue(leaseSec);
    execute(take);
    // The lease is read back after the take, because only the row tells who holds it now and under
    // which epoch.
    return ReadLease();
}

LeaseRow SmsStore::ReadLease()
{
    TStatement* q = m_statements->qrLease;
    q->Close();
    q->Open();
    LeaseRow row;
    // With no row the defaults stay: no holder, epoch 0, neither live nor released.
    if (!q->Eof()) {
        row.Holder = text(q, "Holder");
        row.Since = q->FieldByName(QStringLiteral("Since")).AsDateTime();
        row.Epoch = q->FieldByName(QStringLiteral("Epoch")).AsInteger();
        row.Live = q->FieldByName(QStringLiteral("Live")).AsInteger() == 1;
        row.Released = q->FieldByName(QStringLiteral("Released")).AsInteger() == 1;
    }
    q->Close();
    return row;
}

void SmsStore::ReleaseLease(const QString& holder)
{
    TStatement* release = m_statements->cmReleaseLease;
    release->ParamByName(QStringLiteral("Ar_Holder")).setValue(holder);
    execute(release);
}

QList<UnreadableDate> SmsStore::UnreadableDates()
{
    // A SQL Server date-time column always holds a date: no round trip on every tick for nothing.
    if (m_connection.Backend() != DatabaseBackend::Embedded)
        return {};
    TStatement* q = m_statements->qrUnreadableDates;
    q->Close();
    q->Open();
    QList<UnreadableDate> out;
    for (q->First(); !q->Eof(); q->Next())
        out.append({q->FieldByName(QStringLiteral("Sms_Id")).AsInt64(), text(q, "ColumnName"), text(q, "Value")});
    q->Close();
    return out;
}

std::optional<QString> SmsStore::LastInboxId(const QString& line)
{
    TStatement* q = m_statements->qrMaxWebID;
    q->Close();
    q->ParamByName(QStringLiteral("Ar_SMSNumber")).setValue(line);
    q->Open();
    // nullopt only when the line has no row; a row gives its text whatever it holds.
    if (q->IsEmpty())
        return std::nullopt;
    return text(q, "xDescription");
}

void SmsStore::WriteLastInboxId(const QString& line, const QString& id)
{
    TStatement* cm = m_statements->cmUpdateMaxWebID;
    cm->ParamByName(QStringLiteral("Ar_SMSNumber")).setValue(line);
    cm->ParamByName(QStringLiteral("Ar_Desc")).setValue(id);
    execute(cm);
}

void SmsStore::AnalyzeReceived(const InboxMessage& m)
{
    TStatement* sp = m_statements->Sp_Sms_AnalyzSMS;
    sp->ParamByName(QStringLiteral("@Msg")).setValue(m.Msg);
    sp->ParamByName(QStringLiteral("@Ar_Time")).setValue(m.Time);
    sp->ParamByName(QStringLiteral("@Ar_Phone")).setValue(m.Phone);
    sp->ParamByName(QStringLiteral("@Ar_SMSNumber")).setValue(m.SMSNumber);
    sp->ParamByName(QStringLiteral("@Ar_Web_ID")).setValue(m.Web_ID);
    sp->ParamByName(QStringLiteral("@Ar_CharCount")).setValue(m.CharCount);
    sp->ParamByName(QStringLiteral("@Ar_UnicodeMsg")).setValue(m.Unicode ? 1 : 0);
    // Every message passed here goes in with record kind 1.
    sp->ParamByName(QStringLiteral("@Ar_RecKind")).setValue(1);
    execute(sp);
    // Counted only after the procedure's execute returns.
    Figures().CountReceived();
    Figures().NoteEvent(EventKind::Received, QStringLiteral("from %1 on line %2").arg(m.Phone, m.SMSNumber));
}

void SmsStore::WriteCharge(const QString& credit)
{
    TStatement* cm = m_statements->cmUpdateCharj;
    cm->ParamByName(QStringLiteral("Ar_xValue")).setValue(credit);
    // The credit text is stored as given even when it is no number; only a finite number goes on
    // to the figures and the history.
    execute(cm);
    bool isNumber = false;
    const double amount = credit.trimmed().toDouble(&isNumber);
    if (!isNumber || !std::isfinite(amount))
        return;
    Figures().SetCredit(amount);
    // At most one history row a minute: the timer is checked before the table, so readiness is not
    // checked again while waiting.
    if (!m_creditHistoryAgain.hasExpired() || !CreditHistoryReady())
        return;
    // The minute restarts before the insert, so a failed insert also waits a minute.
    m_creditHistoryAgain = QDeadlineTimer(60 * 1000);
    TStatement* add = m_statements->cmAddCreditHistory;
    add->ParamByName(QStringLiteral("Ar_Credit")).setValue(amount);
    try {
        execute(add);
    } catch (const TessalyError& e) {
        // The history is the status page's; the credit record itself is written.
        Log::Warning(QStringLiteral("the credit %1 could not be added to the credit history: %2").arg(amount).arg(e.text()));
    }
}

QList<ReceiptRow> SmsStore::PendingReceipts()
{
    TStatement* q = m_statements->qrFishBoofe;
    q->Close();
    q->Open();
    QList<ReceiptRow> receipts;
    for (q->First(); !q->Eof(); q->Next()) {
        ReceiptRow r;
        // Every column is kept as text in the query's order; fish_id is also read as an integer.
        for (const TColumnDef& c : q->Columns())
            r.Fields.append({c.name, q->FieldByName(c.name).AsString()});
        r.fish_id = q->FieldByName(QStringLiteral("fish_id")).AsInteger();
        receipts.append(r);
    }
    return receipts;
}

void SmsStore::CountReceiptPrinted(int fishId)
{
    TStatement* cm = m_statements->updateFish;
    cm->ParamByName(QStringLiteral("ar_fishid")).setValue(fishId);
    execute(cm);
    // Counted only after the update's execute returns.
    Figures().CountReceiptPrinted();
    Figures().NoteEvent(EventKind::Printed, QStringLiteral("receipt %1").arg(fishId));
}
