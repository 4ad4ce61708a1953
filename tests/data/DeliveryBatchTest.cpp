// The answers of one delivery poll call written with one statement (cmUpdateDeliveryBatch):
// every row as the statement of one answer (cmUpdateDelivery) leaves it, the follow-up ended
// where asked; refused, the answers before the refused one are kept.
#include "SmsStoreFixture.h"
#include "data/SmsStore.h"
#include "util/Errors.h"

namespace {
// Checks that SmsStore::WriteDeliveries leaves rows exactly as WriteDelivery does. The same
// answers are written once as a batch and once one by one, onto twin rows built from the same
// values, and the twins must then match in kColumns. On the single path, an asked end of follow-up
// goes through updDelivery before WriteDelivery; the batch must reach the same result in one
// statement. A second test has a trigger abort the update of one row. It then checks that the
// error names the statement and the trigger's message, that rows before it keep the written state,
// and that it and the rows after it keep their old state.
const QStringList kColumns = {"Send_FeedBack", "Send_RefCode", "TryNo", "SMSNumber", "Comment", "AutoSendDate",
    "DeliveryCount", "DeliveryDate", "DeliveryFlag", "DeliveryDesc", "SendDate"};
}

TEST_F(SmsStoreTest, DeliveryBatchWritesWhatOneAnswerPerMessageWrites)
{
    SmsStore store(dm);
    // Longer than the 20 characters the row keeps, as the check on SMSNumber shows.
    const QString blackList = QStringLiteral("3000999988887777666655554444");  // 28 characters
    struct Answer {
        int code;
        int blackListFlag;
        int sentMinutesAgo;
        int refCode;  // as passed; the row holds 900
        QVariant deliveryCount;
        const char* endFollowUp;  // nullptr: the follow-up goes on
    };
    // The blacklist in time, at the limit and late, without a blacklist line, a plain answer,
    // another message's reference, a first poll, the end of the follow-up.
    const std::vector<Answer> answers = {
        {11, 1, 23 * 60, 900, 4, nullptr},
        {11, 1, 24 * 60, 900, 4, nullptr},
        {11, 1, 25 * 60, 900, 4, nullptr},
        {11, 0, 60, 900, 4, nullptr},
        {3, 1, 60, 900, 4, nullptr},
        {3, 0, 60, 901, 4, nullptr},
        {7, 0, 5, 900, QVariant(), nullptr},
        {2, 0, 60, 900, 2, "ended"},
    };
    QList<DeliveryUpdate> batch;
    QList<DeliveryUpdate> single;
    // Three more than the width, so the second statement carries a partial group.
    for (int n = 0; n < SmsStore::DeliveryBatchWidth + 3; ++n) {
        // The index wraps around the table; for example, n = 9 picks answers[1], the blacklist
        // answer at exactly 24 hours.
        const Answer& a = answers[size_t(n) % answers.size()];
        const QDateTime sent = minutesAgo(a.sentMinutesAgo);
        const QVariantMap row {{"Send_FeedBack", 2}, {"Send_RefCode", 900}, {"TryNo", 1}, {"Comment", "sent"},
            {"SendDate", sent}, {"DeliveryCount", a.deliveryCount}, {"DeliveryDate", minutesAgo(30)},
            {"AutoSendDate", sent}, {"DeliveryFlag", 1}};
        // Without the blacklist flag, an empty string is passed rather than a null one.
        DeliveryUpdate u {addSms(row), a.refCode, a.code, sent, a.blackListFlag ? blackList : QString(""),
            a.blackListFlag, a.endFollowUp ? QString::fromLatin1(a.endFollowUp) : QString()};
        batch << u;
        // The same update on a second row made from the same values, so each batch row has an
        // identical twin for the one-by-one path.
        u.Sms_Id = addSms(row);
        single << u;
    }
    // This row is in neither list, so any write that spills past the batch ids would change its
    // comment.
    const int untouched = addSms({{"Send_FeedBack", 2}, {"Send_RefCode", 900}, {"Comment", "not polled"}});

    // The counter is read before the call, so only this call's executions are counted.
    const int executions = store.Statements().cmUpdateDeliveryBatch->Executions;
    store.WriteDeliveries(batch);
    EXPECT_EQ(store.Statements().cmUpdateDeliveryBatch->Executions - executions, 2) << "one statement per ten answers";
    for (const DeliveryUpdate& u : single) {
        // A null EndFollowUp means the follow-up goes on, so updDelivery runs only for the last
        // answer of the table.
        if (!u.EndFollowUp.isNull()) {
            sms.updDelivery->ParamByName("DeliveryFlag").setValue(0);
            sms.updDelivery->ParamByName("DeliveryDesc").setValue(u.EndFollowUp);
            sms.updDelivery->ParamByName("SMS_Id").setValue(u.Sms_Id);
            sms.updDelivery->ExecSQL();
        }
        store.WriteDelivery(u);
    }

    expectSameRows(idsOf(batch), idsOf(single), kColumns);
    // Read back: requeued over the blacklist line, kept late, delivered, followed up no more.
    EXPECT_EQ(smsValue(int(batch[0].Sms_Id), "Send_FeedBack").toInt(), 0);
    EXPECT_EQ(smsValue(int(batch[0].Sms_Id), "SMSNumber").toString(), blackList.left(20));
    // batch[2] came 25 hours after sending, so the answer code is kept instead of requeueing.
    EXPECT_EQ(smsValue(int(batch[2].Sms_Id), "Send_FeedBack").toInt(), 11);
    EXPECT_EQ(smsValue(int(batch[4].Sms_Id), "Send_FeedBack").toInt(), 3);
    // The delivered row's count goes from 4 to 5.
    EXPECT_EQ(smsValue(int(batch[4].Sms_Id), "DeliveryCount").toInt(), 5);
    EXPECT_EQ(smsValue(int(batch[5].Sms_Id), "Send_FeedBack").toInt(), 2) << "another message's reference";
    // batch[6] started with a null count, and its first poll counts as 1.
    EXPECT_EQ(smsValue(int(batch[6].Sms_Id), "DeliveryCount").toInt(), 1);
    EXPECT_EQ(smsValue(int(batch[7].Sms_Id), "DeliveryFlag").toInt(), 0);
    EXPECT_EQ(smsValue(int(batch[7].Sms_Id), "DeliveryDesc").toString(), "ended");
    // Rows without an end keep the follow-up open.
    EXPECT_EQ(smsValue(int(batch[1].Sms_Id), "DeliveryFlag").toInt(), 1);
    EXPECT_EQ(smsValue(untouched, "Comment").toString(), "not polled");
}

TEST_F(SmsStoreTest, ARefusedDeliveryBatchKeepsTheAnswersBeforeTheRefusedOne)
{
    SmsStore store(dm);
    QList<DeliveryUpdate> batch;
    for (int n = 0; n < SmsStore::DeliveryBatchWidth; ++n) {
        // Each row gets its own reference code, so each answer matches only its row.
        const int id = addSms({{"Send_FeedBack", 2}, {"Send_RefCode", 800 + n}, {"SendDate", minutesAgo(5)}});
        batch << DeliveryUpdate {id, 800 + n, 3, minutesAgo(5), QString(""), 0, QString()};
    }
    const int refused = 6;
    // The trigger aborts only the update of the one refused row.
    db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Sms_Sms WHEN old.Sms_Id = %1 "
                           "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
                .arg(batch[refused].Sms_Id));
    try {
        store.WriteDeliveries(batch);
        // Reaching this line means WriteDeliveries returned without throwing.
        ADD_FAILURE() << "the answers were written";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().contains("cmUpdateDeliveryBatch")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("refused by the test")) << e.text().toStdString();
    }
    // Rows before the refused one hold the written code 3. The refused row and those after it
    // still hold 2.
    for (int n = 0; n < batch.size(); ++n)
        EXPECT_EQ(smsValue(int(batch[n].Sms_Id), "Send_FeedBack").toInt(), n < refused ? 3 : 2) << n;
}
