// What the SMS store's writes count in the gateway's figures, the credit history the store
// keeps, and the status page's grouped reads on their own read-only connection.
#include "SmsStoreFixture.h"
#include "data/SmsStore.h"
#include "data/StatusStore.h"
#include "util/Errors.h"
#include "util/GatewayFigures.h"
#include <QRandomGenerator>
#include <algorithm>
#include <thread>
#include <tuple>

namespace {
// Reads one send-result counter from a snapshot of the shared figures. Tests read it before and
// after and compare the differences.
qint64 sent(SentResult r)
{
    return Figures().Snapshot().sent.value(r);
}
}

TEST_F(SmsStoreTest, SendOutcomesCountPerMessageOnceWritten)
{
    // Message d was sent five minutes ago with code 10, so it can be settled by the re-check
    // below.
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
    // Only message a's answer counts as accepted.
    EXPECT_EQ(sent(SentResult::Accepted), accepted + 1);
    // Both the wrong number and the no-credit answer count as refused: +2.
    EXPECT_EQ(sent(SentResult::Refused), refused + 2);
    // The re-check: sent again (due again, not a result), then never received (failed).
    store.SettleTimedOut(d, SendOutcome {d, now(), 0, 0, {}, QString()}, std::nullopt, false);
    // Refused is still +2, so the first settle counted nothing.
    EXPECT_EQ(sent(SentResult::Refused), refused + 2);
    store.SettleTimedOut(d, SendOutcome {d, now(), 1, 6, {}, QStringLiteral("TimeOut Status")}, std::nullopt, false);
    // The settle carrying "TimeOut Status" adds one Failed.
    EXPECT_EQ(sent(SentResult::Failed), failed + 1);
    // A write that fails counts nothing.
    db.exec("CREATE TRIGGER refuse BEFORE UPDATE ON Sms_Sms BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(store.WriteSendOutcomes({{a, now(), 2, 2, 502, QString()}}), DatabaseError);
    // Accepted is unchanged because the figures are counted only after a successful write.
    EXPECT_EQ(sent(SentResult::Accepted), accepted + 1);
}

TEST_F(SmsStoreTest, ADeliveryCountsWhenItChangesTheMessagesState)
{
    SmsStore store(dm);
    addLine("30001234", "user", "pass");
    const int id = addSms({{"Send_FeedBack", 2}, {"Send_RefCode", 701}, {"SendDate", minutesAgo(5)}});
    // Deliveries are counted per state value. The test reads states 3 and 7 under the names used
    // here.
    const auto delivered = [] { return Figures().Snapshot().deliveries.value(3); };
    const auto pending = [] { return Figures().Snapshot().deliveries.value(7); };
    const qint64 d0 = delivered();
    const qint64 p0 = pending();
    // Lists the one sent message that has a reference. Its SendDate is passed back with each
    // answer.
    const QList<DeliveryCandidate> listed = store.MessagesForDelivery();
    ASSERT_EQ(listed.size(), 1);
    store.WriteDelivery({id, 701, 7, listed[0].SendDate, QString(), 0});
    store.WriteDelivery({id, 701, 7, listed[0].SendDate, QString(), 0});  // the same answer again
    store.WriteDelivery({id, 701, 3, listed[0].SendDate, QString(), 0});
    // State 7 is counted once even though it was written twice: the repeated answer leaves the
    // state unchanged.
    EXPECT_EQ(pending(), p0 + 1);
    EXPECT_EQ(delivered(), d0 + 1);
    const FiguresSnapshot f = Figures().Snapshot();
    ASSERT_FALSE(f.events.isEmpty());
    // The delivery also adds an event, and it is the newest one.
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
    // Counts the stored history rows after each record.
    const auto rows = [&] { return db.scalar("SELECT COUNT(*) FROM Tessaly_CreditHistory").toInt(); };
    const QDateTime start = now();
    record(1000);
    EXPECT_EQ(rows(), 1);
    // Moves the time the fixture's database reports as now, so the 10-minute and 400-day rules are
    // tested without waiting.
    db.setNow(start.addSecs(5 * 60));
    record(900);  // changed, but within 10 minutes
    EXPECT_EQ(rows(), 1);
    db.setNow(start.addSecs(11 * 60));
    record(1000);  // 10 minutes on, the same as the newest row
    EXPECT_EQ(rows(), 1);
    // At minute 11 the credit 900 differs from the newest row (1000), and 10 minutes have passed,
    // so a second row is added.
    record(900);
    EXPECT_EQ(rows(), 2);
    // 401 days on, both earlier rows are past 400 days. They are removed, and the new 800 row is
    // the one left.
    db.setNow(start.addDays(401));
    record(800);  // the rows older than 400 days go
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(db.scalar("SELECT Credit FROM Tessaly_CreditHistory").toDouble(), 800);
}

TEST_F(SmsStoreTest, ACreditAnswerThatIsANumberIsTheCreditFigure)
{
    SmsStore store(dm);
    store.WriteCharge(QStringLiteral("123456"));
    // value_or(-1) makes an unset credit fail the check instead of comparing as 0.
    EXPECT_EQ(Figures().Snapshot().credit.value_or(-1), 123456);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Tessaly_CreditHistory").toInt(), 1);
    // Text that is not a number leaves the credit figure at its last value.
    store.WriteCharge(QStringLiteral("خطا"));
    EXPECT_EQ(Figures().Snapshot().credit.value_or(-1), 123456);
}

TEST_F(SmsStoreTest, StatusReadsGroupPerHourOnAReadOnlyConnection)
{
    SmsStore store(dm);
    ASSERT_TRUE(store.CreditHistoryReady());
    // A history row 90 minutes old for the credit read below.
    db.exec("INSERT INTO Tessaly_CreditHistory (At, Credit) VALUES (?, 5000)", {DbText(minutesAgo(90))});
    addSms({{"Send_FeedBack", 3}, {"Send_RefCode", 1}, {"SendDate", minutesAgo(1)}});
    addSms({{"Send_FeedBack", 3}, {"Send_RefCode", 2}, {"SendDate", minutesAgo(2)}});
    addSms({{"Send_FeedBack", 6}, {"SendDate", now().addDays(-3)}});
    // Of these rows, only the two code-3 rows and the code-6 row fall in the 30-day window with a
    // sent code. The 40-day row drops out, and the code-0 row is counted as queued.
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

// Yesterday's and today's counts are read at every call; an older day's change shows once its
// turn comes, within the window's days less two calls; a day that left the window is gone.
TEST_F(SmsStoreTest, StatusReadsCountTheLastTwoDaysEveryTimeAndOlderDaysInTurn)
{
    const int today = addSms({{"Send_FeedBack", 2}, {"Send_RefCode", 1}, {"SendDate", minutesAgo(5)}});
    const int older = addSms({{"Send_FeedBack", 2}, {"Send_RefCode", 2}, {"SendDate", now().addDays(-5)}});
    addSms({{"Send_FeedBack", 2}, {"Send_RefCode", 3}, {"SendDate", now().addDays(-29)}});
    // Sums the counts for one code on one day across its hours and both reference flags.
    const auto count = [](const StoreFigures& f, int code, const QDate& day) {
        qint64 n = 0;
        for (const SentCount& c : f.sent)
            if (c.code == code && c.hour.date() == day)
                n += c.count;
        return n;
    };
    const QDate d0 = now().date();
    const QDate d5 = d0.addDays(-5);
    const QDate d29 = d0.addDays(-29);
    {
        // A single StatusStore is kept across all reads below, because it keeps per-day counts
        // between calls.
        StatusStore store;
        const StoreFigures first = store.Read(30);
        ASSERT_TRUE(first.databaseUp) << first.databaseError.toStdString();
        EXPECT_EQ(count(first, 2, d0), 1);
        EXPECT_EQ(count(first, 2, d5), 1);
        EXPECT_EQ(count(first, 2, d29), 1);

        db.exec("UPDATE Sms_Sms SET Send_FeedBack = 3 WHERE Sms_Id IN (?, ?)", {today, older});
        addSms({{"Send_FeedBack", 1}, {"SendDate", minutesAgo(1)}});
        const StoreFigures next = store.Read(30);
        EXPECT_EQ(count(next, 3, d0), 1) << "today's change shows at once";
        EXPECT_EQ(count(next, 1, d0), 1);
        int calls = 1;
        // The loop starts at 1 for the read already made. A 30-day window whose last two days are
        // read every time leaves 28 older days taking turns, so the day-5 change must show within
        // 28 calls.
        for (StoreFigures f = next; count(f, 3, d5) == 0 && calls <= 28; ++calls)
            f = store.Read(30);
        EXPECT_LE(calls, 28) << "the older day's change showed after " << calls << " calls";

        // One day on, d29 is 30 days back and outside the window, and d0 has become yesterday.
        db.setNow(now().addDays(1));
        const StoreFigures dayOn = store.Read(30);
        EXPECT_EQ(count(dayOn, 2, d29), 0) << "the day left the window";
        EXPECT_EQ(count(dayOn, 3, d0), 1) << "now yesterday, still read";
    }
}

// However the rows change, once every day had its turn the kept counts are what a fresh read
// counts.
TEST_F(SmsStoreTest, StatusCountsKeptPerDayAgreeWithAFreshReadOnceEveryDayHadItsTurn)
{
    // Seed 7 makes the same rows every run.
    QRandomGenerator random(7);
    QList<int> ids;
    // 400 rows with codes 1 to 7, about half with a reference, sent within the last 35 days. Some
    // of them fall outside the 30-day window.
    for (int i = 0; i < 400; ++i)
        ids << addSms({{"Send_FeedBack", int(1 + random.bounded(7))}, {"Send_RefCode", random.bounded(2) ? QVariant(i) : QVariant()},
            {"SendDate", now().addSecs(-qint64(random.bounded(35 * 24 * 3600)))}});
    // Orders the groups by hour, code and reference flag, then prints them as text. The comparison
    // then ignores read order and a mismatch shows readably.
    const auto sorted = [](QList<SentCount> l) {
        std::sort(l.begin(), l.end(), [](const SentCount& a, const SentCount& b) {
            return std::tuple(a.hour, a.code, a.hasRef) < std::tuple(b.hour, b.code, b.hasRef);
        });
        QStringList out;
        for (const SentCount& c : l)
            out << QStringLiteral("%1 %2 %3 %4").arg(c.hour.toString(Qt::ISODate)).arg(c.code).arg(c.hasRef).arg(c.count);
        return out;
    };
    StatusStore kept;
    ASSERT_TRUE(kept.Read(30).databaseUp);
    // 60 random code changes, some possibly on the same row, after the kept store has counted.
    for (int i = 0; i < 60; ++i)
        db.exec("UPDATE Sms_Sms SET Send_FeedBack = ? WHERE Sms_Id = ?", {int(1 + random.bounded(7)), ids[random.bounded(ids.size())]});
    StoreFigures last;
    // 28 reads give each older day of the window its turn.
    for (int call = 0; call < 28; ++call)
        last = kept.Read(30);
    // A new StatusStore counts everything from the rows, with nothing kept.
    const StoreFigures fresh = StatusStore().Read(30);
    ASSERT_TRUE(fresh.databaseUp);
    EXPECT_EQ(sorted(last.sent), sorted(fresh.sent));
}
