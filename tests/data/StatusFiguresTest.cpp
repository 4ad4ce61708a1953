// What the SMS store's writes count in the gateway's figures, the credit history the store
// keeps, and the status page's grouped reads on their own read-only connection.
#include "SmsStoreFixture.h"
#include "data/SmsStore.h"
#include "data/StatusStore.h"
#include "util/Errors.h"
#include "util/GatewayFigures.h"
#include <thread>

namespace {
qint64 sent(SentResult r)
{
    return Figures().Snapshot().sent.value(r);
}
}

TEST_F(SmsStoreTest, SendOutcomesCountPerMessageOnceWritten)
{
    SmsStore store(dm);
    const int a = addSms({});
    const int b = addSms({});
    const int c = addSms({});
    const int d = addSms({{"Send_FeedBack", 10}, {"SendDate", minutesAgo(5)}});
    const qint64 accepted = sent(SentResult::Accepted);
    const qint64 refused = sent(SentResult::Refused);
    const qint64 failed = sent(SentResult::Failed);
    // Accepted, wrong number, "No Credit" (due again): one batch's answers.
    store.WriteSendOutcomes({{a, now(), 1, 2, 501, QString()}, {b, now(), 3, 1, {}, QStringLiteral("wrong")},
        {c, now(), 0, 0, {}, QStringLiteral("no credit")}});
    EXPECT_EQ(sent(SentResult::Accepted), accepted + 1);
    EXPECT_EQ(sent(SentResult::Refused), refused + 2);
    // The re-check: sent again (due again, not a result), then never received (failed).
    store.SettleTimedOut(d, SendOutcome {d, now(), 0, 0, {}, QString()}, std::nullopt, false);
    EXPECT_EQ(sent(SentResult::Refused), refused + 2);
    store.SettleTimedOut(d, SendOutcome {d, now(), 1, 6, {}, QStringLiteral("TimeOut Status")}, std::nullopt, false);
    EXPECT_EQ(sent(SentResult::Failed), failed + 1);
    // A write that fails counts nothing.
    db.exec("CREATE TRIGGER refuse BEFORE UPDATE ON Sms_Sms BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(store.WriteSendOutcomes({{a, now(), 2, 2, 502, QString()}}), DatabaseError);
    EXPECT_EQ(sent(SentResult::Accepted), accepted + 1);
}

TEST_F(SmsStoreTest, ADeliveryCountsWhenItChangesTheMessagesState)
{
    SmsStore store(dm);
    addLine("30001234", "user", "pass");
    const int id = addSms({{"Send_FeedBack", 2}, {"Send_RefCode", 701}, {"SendDate", minutesAgo(5)}});
    const auto delivered = [] { return Figures().Snapshot().deliveries.value(3); };
    const auto pending = [] { return Figures().Snapshot().deliveries.value(7); };
    const qint64 d0 = delivered();
    const qint64 p0 = pending();
    const QList<DeliveryCandidate> listed = store.MessagesForDelivery();
    ASSERT_EQ(listed.size(), 1);
    store.WriteDelivery({id, 701, 7, listed[0].SendDate, QString(), 0});
    store.WriteDelivery({id, 701, 7, listed[0].SendDate, QString(), 0});  // the same answer again
    store.WriteDelivery({id, 701, 3, listed[0].SendDate, QString(), 0});
    EXPECT_EQ(pending(), p0 + 1);
    EXPECT_EQ(delivered(), d0 + 1);
    const FiguresSnapshot f = Figures().Snapshot();
    ASSERT_FALSE(f.events.isEmpty());
    EXPECT_EQ(f.events.last().kind, EventKind::Delivery);
}

TEST_F(SmsStoreTest, CreditHistoryKeepsOneRowPerTenMinutesWhenTheCreditChanged)
{
    SmsStore store(dm);
    ASSERT_TRUE(store.CreditHistoryReady());
    TStatement* add = sms.cmAddCreditHistory;
    const auto record = [&](double credit) {
        add->ParamByName(QStringLiteral("Ar_Credit")).setValue(credit);
        add->ExecSQL();
    };
    const auto rows = [&] { return db.scalar("SELECT COUNT(*) FROM Tessaly_CreditHistory").toInt(); };
    const QDateTime start = now();
    record(1000);
    EXPECT_EQ(rows(), 1);
    db.setNow(start.addSecs(5 * 60));
    record(900);  // changed, but within 10 minutes
    EXPECT_EQ(rows(), 1);
    db.setNow(start.addSecs(11 * 60));
    record(1000);  // 10 minutes on, the same as the newest row
    EXPECT_EQ(rows(), 1);
    record(900);
    EXPECT_EQ(rows(), 2);
    db.setNow(start.addDays(401));
    record(800);  // the rows older than 400 days go
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(db.scalar("SELECT Credit FROM Tessaly_CreditHistory").toDouble(), 800);
}

TEST_F(SmsStoreTest, ACreditAnswerThatIsANumberIsTheCreditFigure)
{
    SmsStore store(dm);
    store.WriteCharge(QStringLiteral("123456"));
    EXPECT_EQ(Figures().Snapshot().credit.value_or(-1), 123456);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Tessaly_CreditHistory").toInt(), 1);
    store.WriteCharge(QStringLiteral("خطا"));
    EXPECT_EQ(Figures().Snapshot().credit.value_or(-1), 123456);
}

TEST_F(SmsStoreTest, StatusReadsGroupPerHourOnAReadOnlyConnection)
{
    SmsStore store(dm);
    ASSERT_TRUE(store.CreditHistoryReady());
    db.exec("INSERT INTO Tessaly_CreditHistory (At, Credit) VALUES (?, 5000)", {DbText(minutesAgo(90))});
    addSms({{"Send_FeedBack", 3}, {"Send_RefCode", 1}, {"SendDate", minutesAgo(1)}});
    addSms({{"Send_FeedBack", 3}, {"Send_RefCode", 2}, {"SendDate", minutesAgo(2)}});
    addSms({{"Send_FeedBack", 6}, {"SendDate", now().addDays(-3)}});
    addSms({{"Send_FeedBack", 1}, {"SendDate", now().addDays(-40)}});  // older than 30 days
    addSms({{"Send_FeedBack", 0}, {"AutoSendDate", minutesAgo(3)}});
    StoreFigures f;
    // On a thread of its own, as the status server reads.
    std::thread([&f] { f = StatusStore().Read(30); }).join();
    ASSERT_TRUE(f.databaseUp) << f.databaseError.toStdString();
    EXPECT_EQ(f.serverNow, now());
    ASSERT_EQ(f.sent.size(), 2);
    for (const SentCount& c : f.sent) {
        if (c.code == 3) {
            EXPECT_EQ(c.hour, QDateTime(now().date(), QTime(9, 0)));  // 09:58 and 09:59 of 10:00
            EXPECT_EQ(c.count, 2);
            EXPECT_TRUE(c.hasRef);
        } else {
            EXPECT_EQ(c.code, 6);
            EXPECT_FALSE(c.hasRef);
        }
    }
    ASSERT_EQ(f.queued.size(), 1);
    EXPECT_EQ(f.queued[0].count, 1);
    ASSERT_EQ(f.credit.size(), 1);
    EXPECT_EQ(f.credit[0].credit, 5000);
}
