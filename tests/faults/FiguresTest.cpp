// The fault suite's own reckoning: how a message's fate is counted from the provider's log and
// the database row, and a queued wave as the gateway lists it.
#include "Figures.h"
#include "SchoolDb.h"
#include "common/EmbeddedDb.h"
#include "data/SmsStore.h"
#include "data/ConnectDatabase.h"
#include "data/TDMMain.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// A SendMessage log entry that accepted these checking IDs with these message IDs.
QJsonObject sendAccepting(const QList<std::pair<qint64, qint64>>& taken)
{
    // Each pair becomes one accepted entry that pairs a checking ID with the message ID the
    // provider issued for it.
    QJsonArray accepted;
    for (const auto& [checking, id] : taken)
        accepted.append(QJsonObject {{"checking", checking}, {"id", id}});
    // The shape of a SendMessage log entry as Tally reads it.
    return QJsonObject {{"operation", "SendMessage"}, {"accepted", accepted}};
}

// tryMax is fixed at 5. The comment defaults to non-blank text, because a blank comment turns a
// given-up row from gaveUp into lost in the table below.
MessageRow row(qint64 id, const QVariant& code, int tryNo, const QVariant& refCode, const QString& comment = "note")
{
    MessageRow r;
    r.comment = comment;
    r.smsId = id;
    r.code = code;
    r.tryNo = tryNo;
    r.tryMax = 5;
    r.refCode = refCode;
    return r;
}

// One message's fate: its database row, the IDs the provider accepted for it, and the count it
// must add to each of the five buckets.
struct Fate {
    const char* what;
    MessageRow row;
    QList<qint64> acceptedIds;  // message IDs the provider issued for this message's checking ID
    int duplicates, lost, gaveUp, unsettled, mismatch;
};

TEST(FaultFigures, EachFateCountsWhereItBelongs)
{
    const QVariant null;
    // In this table, code 6 at try 4 with a reason counts as gaveUp, while code 6 at try 0 or with
    // a blank comment counts as lost. Two acceptances count one duplicate, and still one unsettled
    // if the row stays at code 0. A row at code 6, or one whose refCode is not among the accepted
    // IDs, is a mismatch. Codes 10, 2, 0 and null are unsettled.
    const std::vector<Fate> fates = {
        {"accepted once, delivered", row(1, 3, 1, 501), {501}, 0, 0, 0, 0, 0},
        {"accepted twice, delivered under the second ID", row(1, 3, 2, 502), {501, 502}, 1, 0, 0, 0, 0},
        {"accepted twice, still at 0", row(1, 0, 1, null), {501, 502}, 1, 0, 0, 1, 0},
        {"never accepted, given up with tries left", row(1, 6, 0, null), {}, 0, 1, 0, 0, 0},
        {"never accepted, given up after the last try", row(1, 6, 4, null), {}, 0, 0, 1, 0, 0},
        {"never accepted, rejected at the last try", row(1, 1, 5, null), {}, 0, 0, 1, 0, 0},
        {"never accepted, given up without a reason", row(1, 6, 4, null, " "), {}, 0, 1, 0, 0, 0},
        {"accepted, recorded as not received", row(1, 6, 0, null), {501}, 0, 0, 0, 0, 1},
        {"accepted, recorded under another ID", row(1, 3, 1, 777), {501}, 0, 0, 0, 0, 1},
        {"time-out unsettled", row(1, 10, 0, null), {501}, 0, 0, 0, 1, 0},
        {"accepted, delivery open", row(1, 2, 1, 501), {501}, 0, 0, 0, 1, 0},
        {"never accepted, due", row(1, 0, 0, null), {}, 0, 0, 0, 1, 0},
        {"no code at all", row(1, null, 0, null), {}, 0, 0, 0, 1, 0},
    };
    for (const Fate& c : fates) {
        QList<QJsonObject> sends;
        for (qint64 id : c.acceptedIds)
            sends.append(sendAccepting({{c.row.smsId, id}, {99, 900 + id}}));  // 99: not a message here
        // A failed SendMessage entry carries no accepted array and must add nothing.
        sends.append(QJsonObject {{"operation", "SendMessage"}, {"outcome", "http500"}});
        Figures f;
        // Tally with its default giving-up mode; the next test passes GivingUp::Never.
        Tally(f, {c.row}, sends);
        EXPECT_EQ(f.messages, 1) << c.what;
        EXPECT_EQ(f.accepted, c.acceptedIds.size()) << c.what;
        EXPECT_EQ(f.duplicates, c.duplicates) << c.what;
        EXPECT_EQ(f.lost, c.lost) << c.what;
        EXPECT_EQ(f.gaveUp, c.gaveUp) << c.what;
        EXPECT_EQ(f.unsettled, c.unsettled) << c.what;
        EXPECT_EQ(f.mismatch, c.mismatch) << c.what;
        // With integrity set to "ok", Passed here turns only on the five counts.
        f.integrity = "ok";
        EXPECT_EQ(f.Passed(), c.duplicates + c.lost + c.gaveUp + c.unsettled + c.mismatch == 0) << c.what;
    }
}

// Where the fault stays far within the gateway's time limit, no message may end unaccepted:
// a code 6 or 1 after the last try is lost, and so is a message still open and never accepted.
TEST(FaultFigures, WithoutGivingUpEveryUnacceptedMessageIsLost)
{
    const QVariant null;
    struct Case {
        const char* what;
        MessageRow row;
        QList<qint64> acceptedIds;
        int lost, unsettled, mismatch;
    };
    // With GivingUp::Never, a code 6 or 1 row never accepted is lost whether or not tries are
    // left. A never-accepted row still at 10 or 0 counts as both lost and unsettled. An accepted
    // row recorded at 6 stays a mismatch.
    const std::vector<Case> cases = {
        {"TimeOut Status after the last try", row(1, 6, 4, null, "TimeOut Status"), {}, 1, 0, 0},
        {"TimeOut Status with tries left", row(1, 6, 0, null, "TimeOut Status"), {}, 1, 0, 0},
        {"rejected at the last try", row(1, 1, 5, null), {}, 1, 0, 0},
        {"never accepted, still waiting at 10", row(1, 10, 0, null), {}, 1, 1, 0},
        {"never accepted, due again", row(1, 0, 0, null), {}, 1, 1, 0},
        {"accepted, waiting at 10", row(1, 10, 0, null), {501}, 0, 1, 0},
        {"accepted, delivered", row(1, 3, 1, 501), {501}, 0, 0, 0},
        {"accepted, recorded as TimeOut Status", row(1, 6, 0, null), {501}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        QList<QJsonObject> sends;
        for (qint64 id : c.acceptedIds)
            sends.append(sendAccepting({{c.row.smsId, id}}));
        Figures f;
        // gaveUp must stay 0 in this mode for every case.
        Tally(f, {c.row}, sends, GivingUp::Never);
        EXPECT_EQ(f.lost, c.lost) << c.what;
        EXPECT_EQ(f.gaveUp, 0) << c.what;
        EXPECT_EQ(f.unsettled, c.unsettled) << c.what;
        EXPECT_EQ(f.mismatch, c.mismatch) << c.what;
    }
}

TEST(FaultFigures, ResultLineKeepsEveryFigureAndSentence)
{
    Figures f;
    f.fault = "outage drop";
    f.messages = 128;
    f.accepted = 130;
    f.duplicates = 2;
    f.lost = 3;
    f.gaveUp = 4;
    f.unsettled = 5;
    f.mismatch = 6;
    f.integrity = "row 3 missing\tfrom index";
    f.seconds = 61;
    // Two problems, one containing blanks, must come back as a list of exactly two.
    f.problems = {"the gateway did not live through the outage", "second"};
    f.notes = {"final codes 3x120"};
    const Figures back = Figures::FromLine(f.ToLine());
    EXPECT_EQ(back.ToLine(), f.ToLine());
    EXPECT_EQ(back.problems, f.problems);
    EXPECT_EQ(back.integrity, "row 3 missing from index");
    // Fails because its counts are not zero.
    EXPECT_FALSE(back.Passed());
}

TEST(FaultFigures, QueuedWaveIsDueAndListedGroupByGroup)
{
    EmbeddedDb db(QDateTime::currentDateTime());
    SchoolDb suite(db.databaseFile());
    suite.AddLine("30001234", "fault", "suite");
    suite.Queue(Wave {{3, 2}, 2}, "30001234", 5);
    suite.Queue(Wave {{1}, 0}, "30001234", 5);

    TDMMain dm;
    // Connects through the gateway's own connection code, reading the DataBase section of
    // InitPrg.ini; on failure its last error is printed.
    ASSERT_TRUE(ConnectDatabase(&dm, QStringLiteral("InitPrg.ini"), QStringLiteral("DataBase")))
        << dm.LastConnectError.toStdString();
    SmsStore store(dm);
    QStringList groups;
    QSet<QString> phones;
    for (const QueuedMessage& m : store.DueMessages()) {
        groups << m.SMSGroup_Ref;
        phones.insert(m.Phone);
        EXPECT_EQ(m.SMSNumber, "30001234");
        EXPECT_EQ(m.UserName, "fault");
    }
    EXPECT_EQ(groups, QStringList({"", "", "1", "1", "1", "2", "2", "3"}));
    // Collected in a set, so a count of 8 proves no phone number repeats.
    EXPECT_EQ(phones.size(), 8) << "every message has a number of its own";
    // The database must still pass its integrity check after the gateway's read.
    EXPECT_EQ(suite.IntegrityCheck(), "ok");
}

// A received message is lost only when the resume point passed it unhandled; one handed twice
// is no loss; one not handed yet before the resume point is still to come.
TEST(FaultFigures, InboxFatesByResumePointAndProcedureCalls)
{
    struct Case {
        const char* name;
        QHash<qint64, int> handed;
        qint64 resumePoint;
        int accepted, lost, unsettled;
    };
    // Every case offers IDs 1 to 4, so f.messages is always 4.
    const QList<qint64> offered {1, 2, 3, 4};
    // "Handed twice" still counts 4 accepted and no duplicates. With a resume point of 2 and only
    // 1 and 2 handed, IDs 3 and 4 are unsettled. With a resume point of 4 and only 1 and 4 handed,
    // IDs 2 and 3 are lost.
    const Case cases[] = {
        {"all handed once", {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, 4, 4, 0, 0},
        {"handed twice after a kill", {{1, 2}, {2, 2}, {3, 1}, {4, 1}}, 4, 4, 0, 0},
        {"resume point before the rest", {{1, 1}, {2, 1}}, 2, 2, 0, 2},
        {"resume point passed unhandled ones", {{1, 1}, {4, 1}}, 4, 2, 2, 0},
        {"nothing yet", {}, 0, 0, 0, 4},
    };
    for (const Case& c : cases) {
        Figures f;
        f.integrity = "ok";
        // handed maps each message ID to the number of times it was handed to the procedure.
        TallyInbox(f, offered, c.handed, c.resumePoint);
        EXPECT_EQ(f.messages, 4) << c.name;
        EXPECT_EQ(f.accepted, c.accepted) << c.name;
        EXPECT_EQ(f.lost, c.lost) << c.name;
        EXPECT_EQ(f.unsettled, c.unsettled) << c.name;
        EXPECT_EQ(f.duplicates, 0) << c.name;
        // With integrity "ok", only lost or unsettled messages fail the result.
        EXPECT_EQ(f.Passed(), c.lost == 0 && c.unsettled == 0) << c.name;
    }
}

}  // namespace
