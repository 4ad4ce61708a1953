// The mark written to a whole batch at once (cmMarkSmsBatch) leaves every row as the outcome
// statement (cmUpdSms) would with the same values and the row's own tries, and touches no
// other row; the batch is marked in one transaction.
#include "SmsStoreFixture.h"
#include "data/SmsStore.h"
#include "util/Errors.h"

namespace {
const QVariant Null;
const QStringList kColumns = {"SendDate", "TryNo", "Send_FeedBack", "Send_RefCode", "Comment", "Phone", "Msg",
    "TryMax", "AutoSendDate", "Send_FeedDate", "DeliveryDate"};

SendOutcome mark(const QDateTime& at)
{
    SendOutcome m;
    m.SendDate = at;
    m.Send_FeedBack = 10;
    m.Comment = QStringLiteral("Time Out Server");
    return m;  // no reference: NULL
}
}

TEST_F(SmsStoreTest, BatchMarkWritesWhatOneOutcomePerMessageWrites)
{
    SmsStore store(dm);
    const QDateTime at(QDate(2024, 5, 15), QTime(9, 59, 58, 250));
    const std::vector<QVariantMap> rows = {
        {},
        {{"TryNo", Null}},
        {{"TryNo", "2"}, {"TryMax", "5"}},
        {{"TryNo", 2}, {"Send_RefCode", 77}, {"Comment", "earlier"}, {"SendDate", at.addDays(-1)}},
        {{"Phone", Null}, {"Msg", ""}},
    };
    // Each row twice: one copy is marked with the batch, the other by one outcome each.
    QList<qint64> batch;
    QList<qint64> single;
    for (int copy = 0; copy < 2 * SmsStore::BatchIdWidth + 3; ++copy) {
        const QVariantMap& r = rows[size_t(copy) % rows.size()];
        batch << addSms(r);
        single << addSms(r);
    }
    const int untouched = addSms({{"Comment", "not in the batch"}});

    EXPECT_TRUE(store.MarkSendOutcomes(batch, mark(at)));
    for (qint64 id : single) {
        SendOutcome o = mark(at);
        o.Sms_Id = id;
        o.TryNo = store.LocateMessage(id).StoredTryNo;  // the row's own tries, as read
        store.WriteSendOutcome(o);
    }
    expectSameRows(batch, single, kColumns);
    EXPECT_EQ(smsValue(int(batch[1]), "Send_FeedBack").toInt(), 10);
    EXPECT_EQ(smsValue(int(batch[1]), "SendDate").toString(), "2024-05-15 09:59:58.250");
    EXPECT_EQ(smsValue(untouched, "Send_FeedBack").toInt(), 0);
    EXPECT_EQ(smsValue(untouched, "Comment").toString(), "not in the batch");
}

TEST_F(SmsStoreTest, BatchMarkIsAllOrNothing)
{
    SmsStore store(dm);
    QList<qint64> ids;
    for (int i = 0; i < SmsStore::BatchIdWidth + 10; ++i)
        ids << addSms({});
    // A row of the second statement refuses the update: the first statement's rows stay too.
    db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Sms_Sms WHEN old.Sms_Id = %1 "
                           "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
                .arg(ids.last()));
    try {
        (void)store.MarkSendOutcomes(ids, mark(QDateTime(QDate(2024, 5, 15), QTime(10, 0))));
        ADD_FAILURE() << "the mark did not fail";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().contains("refused by the test")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("cmMarkSmsBatch")) << e.text().toStdString();
    }
    for (qint64 id : ids)
        EXPECT_EQ(smsValue(int(id), "Send_FeedBack").toInt(), 0) << id;
    db.exec("DROP TRIGGER refuse");
    EXPECT_TRUE(store.MarkSendOutcomes(ids, mark(QDateTime(QDate(2024, 5, 15), QTime(10, 0)))));
    EXPECT_EQ(smsValue(int(ids.first()), "Send_FeedBack").toInt(), 10);
}
