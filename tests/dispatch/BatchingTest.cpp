// How one pass cuts the queue into provider calls, and what each call carries.
#include "common/DispatchFixture.h"
#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

using namespace Dispatch;

namespace {
struct BatchCase {
    const char* name;
    // Groups of the due rows in the order they are queued (0 stands for no group).
    std::vector<std::pair<int, int>> runs;  // (group, number of rows)
    bool noCreditAtStart;
    std::vector<int> callSizes;
    int ungroupedFirst;  // how many calls at the start carry the rows without a group
};

void PrintTo(const BatchCase& c, std::ostream* os)
{
    *os << c.name;
}

struct QueuedRow {
    QString phone, msg, number;
    QVariant flash;
};
}

class Batching : public ::testing::TestWithParam<BatchCase> { };

TEST_P(Batching, CallsFollowGroupsAndTheBatchLimit)
{
    const BatchCase c = GetParam();
    EngineGateway g;
    AddLine(g);
    QMap<qint64, QueuedRow> rows;
    QSet<qint64> ungrouped;
    int n = 0;
    for (const auto& [group, count] : c.runs)
        for (int k = 0; k < count; ++k, ++n) {
            // Rows of one group differ in text, type and line, so the call shows whose it took.
            QueuedRow r {QStringLiteral("0912%1").arg(n, 7, 10, QLatin1Char('0')), QStringLiteral("text %1").arg(n),
                QStringLiteral("300%1").arg(n % 3), n % 2 ? QVariant(n % 3) : QVariant()};
            const int id = AddDue(g, r.phone, group ? QVariant(group) : QVariant(),
                {{"Msg", r.msg}, {"SMSNumber", r.number}, {"Flash", r.flash}});
            rows.insert(id, r);
            if (!group)
                ungrouped.insert(id);
        }
    Ready(g);
    g.engine->NoCredit = c.noCreditAtStart;

    g.engine->SendPendingMessages();

    const QList<SentCall> calls = SentCalls(g);
    std::vector<int> sizes;
    for (const SentCall& call : calls)
        sizes.push_back(int(call.mobiles.size()));
    EXPECT_EQ(sizes, c.callSizes);

    qint64 nextId = 1000;  // the simulator's first message ID
    for (int i = 0; i < calls.size(); ++i) {
        const SentCall& call = calls[i];
        ASSERT_EQ(call.checking.size(), call.mobiles.size());
        ASSERT_TRUE(rows.contains(call.checking.last()));
        const QueuedRow& last = rows[call.checking.last()];
        EXPECT_EQ(call.username, QStringLiteral("school"));
        EXPECT_EQ(call.number, last.number) << "call " << i;
        EXPECT_EQ(call.message, last.msg) << "call " << i;
        EXPECT_EQ(call.type, last.flash.isNull() ? QString() : last.flash.toString()) << "call " << i;
        for (int k = 0; k < call.checking.size(); ++k) {
            EXPECT_EQ(call.mobiles[k], rows[call.checking[k]].phone);
            EXPECT_EQ(ungrouped.contains(call.checking[k]), i < c.ungroupedFirst) << "call " << i;
            const SmsRow row = ReadRow(g, int(call.checking[k]));
            EXPECT_EQ(row.feedBack, 2);
            EXPECT_EQ(row.refCode, QVariant(nextId++));
        }
    }
    EXPECT_FALSE(g.engine->NoCredit) << "an accepted message ends the credit-exhausted mode";
    EXPECT_EQ(g.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack = 0")).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Queue, Batching,
    ::testing::Values(BatchCase {"OneGroupOf200", {{7, 200}}, false, {89, 89, 22}, 0},
        BatchCase {"UngroupedBeforeGrouped", {{5, 2}, {0, 3}}, false, {1, 1, 1, 2}, 3},
        BatchCase {"GroupOf3ThenGroupOf2", {{3, 3}, {9, 2}}, false, {3, 2}, 0},
        BatchCase {"NoCreditAtStartSendsOneByOne", {{4, 5}}, true, {1, 1, 1, 1, 1}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Batching, RowsWithoutALineGetTheSchoolLineFirst)
{
    EngineGateway g;
    AddLine(g);
    const int id = AddDue(g, QStringLiteral("09120000001"), QVariant(), {{"SMSNumber", QVariant()}});
    Ready(g);
    g.engine->cbSendClick(true);  // even a paused pass sets the line
    g.engine->SendPendingMessages();
    EXPECT_EQ(g.db.scalar(QStringLiteral("SELECT SMSNumber FROM Sms_Sms WHERE Sms_Id = ?"), {id}).toString(),
        QStringLiteral("3000"));
    EXPECT_TRUE(SentCalls(g).isEmpty());
}
