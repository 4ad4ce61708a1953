// What the charts count: each send state code in its place, and each row in its hour and day.
#include "status/StatusView.h"
#include <gtest/gtest.h>

// A row is classed by its code and by whether it has a reference; only code 6 is classed
// differently with and without one, and codes outside 1 to 12 (13, -1) count nowhere, even with a
// reference.
TEST(StatusView, EverySendStateCodeCountsWhereItBelongs)
{
    using S = SendOutcomeClass;
    using D = DeliveryClass;
    const struct {
        int code;
        bool hasRef;
        S send;
        D delivery;
    } cases[] = {
        {1, false, S::Refused, D::None},
        {2, true, S::Accepted, D::Pending},
        {3, true, S::Accepted, D::Delivered},
        {4, true, S::Accepted, D::Failed},
        {5, true, S::Accepted, D::Pending},
        {6, true, S::Accepted, D::Failed},  // failed at the telecommunication centre
        {6, false, S::Failed, D::None},  // the provider never received it
        {7, true, S::Accepted, D::Pending},
        {8, true, S::Accepted, D::Failed},
        {9, true, S::Accepted, D::Failed},
        {10, false, S::Failed, D::None},
        {11, true, S::Accepted, D::Failed},
        {12, true, S::Accepted, D::Failed},
        {13, true, S::None, D::None},
        {-1, false, S::None, D::None},
    };
    for (const auto& c : cases) {
        const RowClass k = ClassifySentRow(c.code, c.hasRef);
        EXPECT_EQ(k.send, c.send) << c.code << (c.hasRef ? " with ID" : "");
        EXPECT_EQ(k.delivery, c.delivery) << c.code << (c.hasRef ? " with ID" : "");
    }
}

TEST(StatusView, RowsFallInTheirHourAndDayFromTheDatabaseTime)
{
    StoreFigures store;
    store.databaseUp = true;
    // "now" is 10:20 on 15 May, so the latest hour starts at 10:00 and the 24 hours reach back to
    // 11:00 on 14 May, with index 22 being 09:00 on the 15th.
    const QDateTime now(QDate(2024, 5, 15), QTime(10, 20));
    store.serverNow = now;
    const auto hour = [](int day, int h) { return QDateTime(QDate(2024, 5, day), QTime(h, 0)); };
    store.sent = {
        {hour(15, 10), 3, true, 4},  // this hour
        {hour(15, 9), 1, false, 2},
        {hour(14, 11), 10, false, 1},  // within 24 hours, yesterday
        {hour(14, 10), 2, true, 5},  // 24 hours back: out of the hours, in yesterday
        {hour(1, 8), 6, false, 7},  // 15 days back
        {hour(15, 9), 4, true, 1},
    };
    store.queued = {{hour(15, 10), 3}, {hour(16, 8), 2}};  // the second is due tomorrow
    // The view is built from the database time; FiguresSnapshot and ProcessFigures are passed
    // empty.
    const StatusView v = BuildStatusView(QStringLiteral("5.22.0"), now, FiguresSnapshot(), store, ProcessFigures());
    ASSERT_EQ(v.hours.size(), kStatusHours);
    ASSERT_EQ(v.days.size(), kStatusDays);
    EXPECT_EQ(v.hours.last().start, hour(15, 10));
    EXPECT_EQ(v.hours.first().start, hour(14, 11));
    // Code 3 with a reference counts 4 as accepted and delivered in the latest hour, and the queue
    // row due at 10:00 adds 3 queued.
    EXPECT_EQ(v.hours.last().accepted, 4);
    EXPECT_EQ(v.hours.last().delivered, 4);
    EXPECT_EQ(v.hours.last().queued, 3);
    // The 09:00 rows: code 1 without a reference gives 2 refused, and code 4 with one gives 1
    // accepted with a failed delivery.
    EXPECT_EQ(v.hours[22].refused, 2);
    EXPECT_EQ(v.hours[22].accepted, 1);
    EXPECT_EQ(v.hours[22].deliveryFailed, 1);
    EXPECT_EQ(v.hours.first().failed, 1);
    qint64 pendingInHours = 0;
    for (const ChartBucket& b : v.hours)
        pendingInHours += b.pending;
    // The only pending row, code 2 at 10:00 on 14 May, is exactly 24 hours back, so it falls
    // outside the hours.
    EXPECT_EQ(pendingInHours, 0);
    EXPECT_EQ(v.days.last().start, QDateTime(QDate(2024, 5, 15), QTime(0, 0)));
    // Today's accepted are 4 + 1 from codes 3 and 4; the 2 refused are not part of that count, and
    // the queue row due on the 16th is not queued today.
    EXPECT_EQ(v.days.last().accepted, 5);
    EXPECT_EQ(v.days.last().queued, 3);
    // Index 28 is 14 May, holding the code 2 row of 5 and the code 10 row of 1; index 15 is 1 May,
    // with code 6 without a reference counted as failed.
    EXPECT_EQ(v.days[28].pending, 5);
    EXPECT_EQ(v.days[28].failed, 1);
    EXPECT_EQ(v.days[15].failed, 7);
    // Both queue rows, 3 + 2, whatever their due time, count under code 0, and the 1 May row of
    // code 6 gives the 7 under code 6.
    EXPECT_EQ(v.queueByCode.value(0), 5);
    EXPECT_EQ(v.queueByCode.value(6), 7);
    EXPECT_EQ(QueuedNow(v), 5);
}
