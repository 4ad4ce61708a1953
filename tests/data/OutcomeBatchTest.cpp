// The outcomes of a batch written with one statement per 89 messages (cmUpdSmsBatch): every row
// as the outcome statement of one message (cmUpdSms) leaves it, the messages out of the retry
// table in the same statement, and all of the batch or nothing.
#include "SmsStoreFixture.h"
#include "data/SmsStore.h"
#include "util/Errors.h"

namespace {
const QVariant Null;
const QStringList kColumns = {"SendDate", "TryNo", "Send_FeedBack", "Send_RefCode", "Comment", "Phone", "Msg",
    "TryMax", "AutoSendDate", "Send_FeedDate", "DeliveryDate"};

// The outcomes a dispatch writes, and the odd values a column may take.
std::vector<SendOutcome> outcomeKinds(const QDateTime& at)
{
    return {
        {0, at, 2, 2, 501, QStringLiteral("")},  // accepted: one more try, the ID, an empty comment
        {0, at, Null, 0, Null, QStringLiteral("اعتبار شما به اتمام رسيده است 1403/02/26 10:00:00")},  // no credit
        {0, at, 3, 1, Null, QStringLiteral("شماره اشتباه")},  // wrong number: tries used up
        {0, at.addMSecs(7), 5, 1, Null, QString(300, QLatin1Char('x'))},  // a rejection with a long comment
        {0, at, 1, 10, Null, QStringLiteral("Time Out Server")},  // no storable ID
        {0, at, 1, 2, 2147483647, QStringLiteral("")},  // the largest message ID
    };
}
}

TEST_F(SmsStoreTest, OutcomeBatchWritesWhatOneOutcomePerMessageWrites)
{
    SmsStore store(dm);
    const QDateTime at(QDate(2024, 5, 15), QTime(10, 0, 1, 250));
    const std::vector<SendOutcome> kinds = outcomeKinds(at);
    // Each outcome twice, over three statements' worth of messages: one copy written with the
    // batch, the other by one statement each.
    QList<SendOutcome> batch;
    QList<SendOutcome> single;
    for (int n = 0; n < 2 * SmsStore::BatchIdWidth + 3; ++n) {
        const QVariantMap row {{"TryNo", n % 2 ? QVariant(1) : Null}, {"Comment", "marked"}, {"Send_FeedBack", 10}};
        SendOutcome o = kinds[size_t(n) % kinds.size()];
        o.Sms_Id = addSms(row);
        batch << o;
        o.Sms_Id = addSms(row);
        single << o;
    }
    const int untouched = addSms({{"Comment", "not in the batch"}});

    store.WriteSendOutcomes(batch);
    for (const SendOutcome& o : single)
        store.WriteSendOutcome(o);

    expectSameRows(idsOf(batch), idsOf(single), kColumns);
    // Read back as written.
    EXPECT_EQ(smsValue(int(batch[0].Sms_Id), "SendDate").toString(), "2024-05-15 10:00:01.250");
    EXPECT_EQ(smsValue(int(batch[0].Sms_Id), "Send_RefCode").toLongLong(), 501);
    EXPECT_EQ(smsValue(int(batch[0].Sms_Id), "Comment").toString(), "");
    EXPECT_TRUE(smsValue(int(batch[1].Sms_Id), "TryNo").isNull());
    EXPECT_EQ(smsValue(int(batch[1].Sms_Id), "Comment").toString(), kinds[1].Comment);
    EXPECT_EQ(smsValue(int(batch[3].Sms_Id), "Comment").toString().size(), 300);
    EXPECT_EQ(smsValue(int(batch[3].Sms_Id), "SendDate").toString(), "2024-05-15 10:00:01.257");
    EXPECT_EQ(smsValue(int(batch.last().Sms_Id), "Send_FeedBack").toInt(),
        kinds[size_t(batch.size() - 1) % kinds.size()].Send_FeedBack);
    EXPECT_EQ(smsValue(untouched, "Comment").toString(), "not in the batch");
    EXPECT_EQ(smsValue(untouched, "Send_FeedBack").toInt(), 0);
}

TEST_F(SmsStoreTest, OutcomeWithoutADateIsDatedWithTheServersTime)
{
    SmsStore store(dm);
    const int id = addSms({{"SendDate", minutesAgo(3)}});
    store.WriteSendOutcomes({{id, Null, 1, 2, 77, QStringLiteral("")}});
    EXPECT_EQ(smsValue(id, "SendDate").toString(), DbText(now()));
    EXPECT_EQ(smsValue(id, "Send_FeedBack").toInt(), 2);
}

TEST_F(SmsStoreTest, OutcomeBatchTakesItsMessagesOutOfTheRetryTable)
{
    SmsStore store(dm);
    ASSERT_TRUE(store.RetryTableReady());
    QList<SendOutcome> batch;
    for (int n = 0; n < SmsStore::BatchIdWidth + 5; ++n)
        batch << SendOutcome {addSms({}), now(), 1, 2, 600 + n, QStringLiteral("")};
    const int other = addSms({});
    for (int id : {int(batch.first().Sms_Id), int(batch.last().Sms_Id), other})
        db.exec("INSERT INTO Tessaly_SmsRetry (Sms_Id, Calls, SendAgain) VALUES (?, 1, 1)", {id});

    store.WriteSendOutcomes(batch);

    EXPECT_EQ(db.scalar("SELECT group_concat(Sms_Id) FROM Tessaly_SmsRetry").toString(), QString::number(other));
}

TEST_F(SmsStoreTest, OutcomeBatchIsAllOrNothing)
{
    SmsStore store(dm);
    ASSERT_TRUE(store.RetryTableReady());
    QList<SendOutcome> batch;
    for (int n = 0; n < SmsStore::BatchIdWidth + 10; ++n)
        batch << SendOutcome {addSms({{"Send_FeedBack", 10}}), now(), 1, 2, 700 + n, QStringLiteral("")};
    db.exec("INSERT INTO Tessaly_SmsRetry (Sms_Id, Calls, SendAgain) VALUES (?, 1, 1)", {int(batch.first().Sms_Id)});
    // A row of the second statement that the table's CHECK refuses: a date that is no date.
    batch[SmsStore::BatchIdWidth + 4].SendDate = QStringLiteral("tomorrow");
    try {
        store.WriteSendOutcomes(batch);
        ADD_FAILURE() << "the outcomes were written";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().contains("cmUpdSmsBatch")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("CHECK", Qt::CaseInsensitive)) << e.text().toStdString();
    }
    for (const SendOutcome& o : batch) {
        EXPECT_EQ(smsValue(int(o.Sms_Id), "Send_FeedBack").toInt(), 10) << o.Sms_Id;
        EXPECT_TRUE(smsValue(int(o.Sms_Id), "Send_RefCode").isNull()) << o.Sms_Id;
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Tessaly_SmsRetry").toInt(), 1) << "the retry row stays with the batch";

    batch[SmsStore::BatchIdWidth + 4].SendDate = now();
    store.WriteSendOutcomes(batch);
    EXPECT_EQ(smsValue(int(batch.last().Sms_Id), "Send_FeedBack").toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Tessaly_SmsRetry").toInt(), 0);
}
