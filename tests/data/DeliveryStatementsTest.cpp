// Delivery tracking: qrListForDelivery, cmUpdateDelivery, updDelivery, the re-check's listings and
// the retry table.
#include "SmsStoreFixture.h"

namespace {
// Runs the delivery statements of the fixture's sms set against rows built with addSms under the
// fixture's fixed clock, now(). The listing tests insert one tagged row per case, open the
// statement and compare which rows return. The write-back tests set each parameter by name, run
// ExecSQL and read columns back with smsValue. TimeOutListing runs one set of cases against both
// timeout listings and creates the retry table first, so the rested listing can read it. The last
// test saves, overwrites, drops and batch-clears retry rows.
const QVariant Null;
// The expected comment on a row requeued by a blacklist answer within 24 hours of sending,
// compared as the text stands.
const QString kResendComment = QStringLiteral("ارسال مجدد بلک ليست");
// The expected comment when the blacklist answer comes more than 24 hours after sending.
const QString kLateComment = QStringLiteral("گذشت زمان ارسال سرخط آزاد");
}

// The cases fix the limits of the listing. States 2, 5 and 7 are listed, 3 and 10 are not. A row
// sent exactly one month ago is listed, one sent a second earlier is not. A row polled 20 seconds
// ago still rests, one polled 21 seconds ago is listed again.
TEST_F(SmsStoreTest, DeliveryListSelection)
{
    // now: 15 May 2024 10:00:00
    struct Case {
        const char* tag;
        QVariantMap columns;
        bool listed;
    };
    const QDateTime n = now();
    const std::vector<Case> cases = {
        {"state 2", {{"Send_FeedBack", 2}}, true},
        {"state 5", {{"Send_FeedBack", 5}}, true},
        {"state 7", {{"Send_FeedBack", 7}}, true},
        {"state 3", {{"Send_FeedBack", 3}}, false},
        {"state 10", {{"Send_FeedBack", 10}}, false},
        {"state 5 sent 32 days ago", {{"Send_FeedBack", 5}, {"SendDate", n.addDays(-32)}}, false},
        {"state 5 sent 29 days ago", {{"Send_FeedBack", 5}, {"SendDate", n.addDays(-29)}}, true},
        {"sent a month ago to the second", {{"Send_FeedBack", 2}, {"SendDate", n.addMonths(-1)}}, true},
        {"sent a month and a second ago", {{"Send_FeedBack", 2}, {"SendDate", n.addMonths(-1).addSecs(-1)}}, false},
        {"never sent", {{"Send_FeedBack", 2}, {"SendDate", Null}}, false},
        {"polled on the zero date", {{"Send_FeedBack", 2}, {"DeliveryDate", QDateTime(QDate(1900, 1, 1), QTime(0, 0))}},
            true},
        {"polled 20 seconds ago", {{"Send_FeedBack", 2}, {"DeliveryDate", n.addSecs(-20)}}, false},
        {"polled 21 seconds ago", {{"Send_FeedBack", 2}, {"DeliveryDate", n.addSecs(-21)}}, true},
    };
    QStringList expected;
    for (const Case& c : cases) {
        QVariantMap cols = c.columns;
        cols.insert("Phone", QString::fromLatin1(c.tag));
        // The default send time is an hour ago, so only the cases that set SendDate test the age
        // limit.
        if (!cols.contains("SendDate"))
            cols.insert("SendDate", n.addSecs(-3600));
        addSms(cols);
        if (c.listed)
            expected << QString::fromLatin1(c.tag);
    }
    sms.qrListForDelivery->Open();
    QStringList listed = column(sms.qrListForDelivery, "Phone");
    // Both lists are sorted, because this test checks membership and not order.
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);
}

TEST_F(SmsStoreTest, DeliveryListTakesTenNewestThenTheRestingOnesLetOthersIn)
{
    addLine("30001111", "first", "p1");
    addLine("30002222", "second", "p2");
    QList<int> ids;  // newest first
    for (int i = 1; i <= 12; ++i)
        ids << addSms(
            {{"Send_FeedBack", 2}, {"Send_RefCode", 1000 + i}, {"SendDate", minutesAgo(i)}, {"SMSNumber", "30002222"}});
    // Closing and reopening reruns the query at the current clock.
    auto listedIds = [&] {
        sms.qrListForDelivery->Close();
        sms.qrListForDelivery->Open();
        QList<int> out;
        for (const QString& s : column(sms.qrListForDelivery, "SMS_ID"))
            out << s.toInt();
        return out;
    };
    // Twelve rows qualify, but only the ten newest come back.
    EXPECT_EQ(listedIds(), ids.mid(0, 10));
    // Each row was sent on the second line, yet each comes back with the first line's account and
    // number.
    EXPECT_EQ(column(sms.qrListForDelivery, "UserName"), QStringList(10, "first"));
    EXPECT_EQ(column(sms.qrListForDelivery, "SMSNumber"), QStringList(10, "30001111"));

    // Poll the ten: each gets DeliveryDate now and one more count.
    for (int i = 0; i < 10; ++i) {
        TStatement* cm = sms.cmUpdateDelivery;
        cm->ParamByName("Ar_Send_FeedBack").setValue(2);
        cm->ParamByName("Ar_Send_RefCode").setValue(1001 + i);
        cm->ParamByName("Ar_SMS_ID").setValue(ids[i]);
        cm->ParamByName("Ar_SendDate").setValue(minutesAgo(i + 1));
        cm->ParamByName("SMSNumberBlackList").setValue("");
        cm->ParamByName("BlackListSendWithPublicNumber").setValue(0);
        cm->ExecSQL();
    }
    // The ten just polled are resting, so only the two older rows remain.
    EXPECT_EQ(listedIds(), ids.mid(10, 2));
    // 20 seconds after the poll, the ten are still held back.
    db.setNow(now().addSecs(20));
    EXPECT_EQ(listedIds(), ids.mid(10, 2));
    // One more second reaches 21, and the ten newest return with a count of 1.
    db.setNow(now().addSecs(1));
    EXPECT_EQ(listedIds(), ids.mid(0, 10));
    EXPECT_EQ(column(sms.qrListForDelivery, "DeliveryCount"), QStringList(10, "1"));
}

// Each case starts from a fresh row: state 2, reference 900, TryNo 1, count 4, polled 30 minutes
// ago. A blacklist answer at up to 24 hours requeues the row: state 0, TryNo 0, the blacklist
// number, AutoSendDate now, count and poll date unchanged. At 25 hours it keeps code 11 as a
// counted poll. A reference mismatch changes nothing.
TEST_F(SmsStoreTest, DeliveryWriteBack)
{
    struct Case {
        const char* tag;
        int answer;
        int blackListFlag;
        int sentMinutesAgo;
        int refCode;  // as passed; the row holds 900
        // expected row
        int code;
        QVariant tryNo;
        QString smsNumber;
        QString comment;
        bool autoSendNow;
        QVariant deliveryCount;
        bool deliveryDateNow;
    };
    // Twenty-eight characters, of which the row keeps the first 20.
    const QString blackList = QStringLiteral("3000999988887777666655554444");  // 28 characters
    const std::vector<Case> cases = {
        {"blacklisted 23 h after sending", 11, 1, 23 * 60, 900, 0, 0, blackList.left(20), kResendComment, true, 4,
            false},
        {"blacklisted 24 h after sending", 11, 1, 24 * 60, 900, 0, 0, blackList.left(20), kResendComment, true, 4,
            false},
        {"blacklisted 25 h after sending", 11, 1, 25 * 60, 900, 11, 1, "30001234", kLateComment, false, 5, true},
        {"blacklisted without blacklist line", 11, 0, 60, 900, 11, 1, "30001234", "sent", false, 5, true},
        {"delivered", 3, 1, 60, 900, 3, 1, "30001234", "sent", false, 5, true},
        {"reference code of another message", 3, 0, 60, 901, 2, 1, "30001234", "sent", false, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const QDateTime sent = minutesAgo(c.sentMinutesAgo);
        const QDateTime polledBefore = minutesAgo(30);
        const int id = addSms({{"Send_FeedBack", 2}, {"Send_RefCode", 900}, {"TryNo", 1}, {"Comment", "sent"},
            {"SendDate", sent}, {"DeliveryCount", 4}, {"DeliveryDate", polledBefore}, {"AutoSendDate", sent}});
        TStatement* cm = sms.cmUpdateDelivery;
        // With the flag off, the blacklist text is empty, and an answer of 11 is stored like any
        // other.
        cm->ParamByName("SMSNumberBlackList").setValue(c.blackListFlag ? blackList : QString(""));
        cm->ParamByName("BlackListSendWithPublicNumber").setValue(c.blackListFlag);
        cm->ParamByName("Ar_Send_RefCode").setValue(c.refCode);
        cm->ParamByName("Ar_SMS_ID").setValue(id);
        cm->ParamByName("Ar_Send_FeedBack").setValue(c.answer);
        cm->ParamByName("Ar_SendDate").setValue(sent);
        cm->ExecSQL();
        EXPECT_EQ(smsValue(id, "Send_FeedBack").toInt(), c.code);
        EXPECT_EQ(smsValue(id, "TryNo"), c.tryNo);
        EXPECT_EQ(smsValue(id, "SMSNumber").toString(), c.smsNumber);
        EXPECT_EQ(smsValue(id, "Comment").toString(), c.comment);
        // Dates are compared as their stored text, so seconds and the text form must match.
        EXPECT_EQ(smsValue(id, "AutoSendDate").toString(), DbText(c.autoSendNow ? now() : sent));
        EXPECT_EQ(smsValue(id, "DeliveryCount"), c.deliveryCount);
        EXPECT_EQ(smsValue(id, "DeliveryDate").toString(), DbText(c.deliveryDateNow ? now() : polledBefore));
    }
}

// A null DeliveryCount must count the first poll as 1, not stay null.
TEST_F(SmsStoreTest, DeliveryWriteBackCountsFirstPollFromNull)
{
    const int id = addSms({{"Send_FeedBack", 7}, {"Send_RefCode", 5}, {"SendDate", minutesAgo(5)}});
    TStatement* cm = sms.cmUpdateDelivery;
    cm->ParamByName("SMSNumberBlackList").setValue("");
    cm->ParamByName("BlackListSendWithPublicNumber").setValue(0);
    cm->ParamByName("Ar_Send_RefCode").setValue(5);
    cm->ParamByName("Ar_SMS_ID").setValue(id);
    cm->ParamByName("Ar_Send_FeedBack").setValue(7);
    cm->ParamByName("Ar_SendDate").setValue(minutesAgo(5));
    cm->ExecSQL();
    EXPECT_EQ(smsValue(id, "DeliveryCount").toInt(), 1);
}

// updDelivery writes the given flag and description onto the row with the given id.
TEST_F(SmsStoreTest, EndDeliveryFollowUp)
{
    const int id = addSms({{"Send_FeedBack", 5}});
    sms.updDelivery->ParamByName("DeliveryFlag").setValue(0);
    sms.updDelivery->ParamByName("DeliveryDesc").setValue("ended");
    sms.updDelivery->ParamByName("SMS_Id").setValue(id);
    sms.updDelivery->ExecSQL();
    EXPECT_EQ(smsValue(id, "DeliveryFlag").toInt(), 0);
    EXPECT_EQ(smsValue(id, "DeliveryDesc").toString(), "ended");
}

// Both re-check listings: qrListTimeOut (no retry table; marks older than Ar_SettleSec) and
// qrListTimeOutRested (the retry table's rest and wait left out).
class TimeOutListing : public SmsStoreTest, public ::testing::WithParamInterface<bool> {
protected:
    // The retry table must exist before either listing runs, because the rested listing reads it.
    void SetUp() override
    {
        SmsStoreTest::SetUp();
        sms.cmCreateSmsRetry->ExecSQL();
    }
    // The parameter true picks qrListTimeOutRested, and false picks qrListTimeOut.
    bool rested() const { return GetParam(); }
    // The statement is reopened on every call, so it sees the rows as they are now. Only the plain
    // listing takes a settle time, here 180 seconds.
    TStatement* listing()
    {
        TStatement* s = rested() ? sms.qrListTimeOutRested : sms.qrListTimeOut;
        s->Close();
        if (!rested())
            s->ParamByName("Ar_SettleSec").setValue(180);
        s->Open();
        return s;
    }
};

TEST_P(TimeOutListing, Selection)
{
    addLine("30001234", "demo", "demo-pass");
    // now: 15 May 2024 10:00:00
    struct Case {
        const char* tag;
        QVariantMap columns;  // over: code 10, follow-up asked, own dedicated line, marked an hour ago
        bool listed;
    };
    // Among these cases, only a send older than a month or a state other than 10 keeps a row out.
    const std::vector<Case> cases = {
        {"timed out", {}, true},
        {"flag NULL counts as open", {{"DeliveryFlag", Null}}, true},
        // Every unanswered send is settled by its checking ID, whatever else the row says.
        {"follow-up ended", {{"DeliveryFlag", 0}}, true},
        {"no delivery asked", {{"IsNeedDelivery", 0}}, true},
        {"delivery asked NULL", {{"IsNeedDelivery", Null}}, true},
        {"a line that is no dedicated line (a blacklist line)", {{"SMSNumber", "30005555"}}, true},
        {"no line at all", {{"SMSNumber", Null}}, true},
        {"no phone", {{"Phone", Null}}, true},
        {"phone 'a'", {{"Phone", "a"}}, true},
        {"checked on the zero date", {{"DeliveryDate", QDateTime(QDate(1900, 1, 1), QTime(0, 0))}}, true},
        {"sent 32 days ago", {{"SendDate", now().addDays(-32)}}, false},
        {"accepted", {{"Send_FeedBack", 2}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // The table is emptied for each case, so the listing holds at most this case's row.
        db.exec("DELETE FROM Sms_Sms");
        QVariantMap cols = c.columns;
        // The defaults fill only keys the case leaves out, so a case's own value wins, Null
        // included.
        for (const auto& [k, v] : std::initializer_list<std::pair<const char*, QVariant>> {
                 {"Send_FeedBack", 10}, {"IsNeedDelivery", 1}, {"SendDate", minutesAgo(60)}, {"DeliveryCount", 2}})
            if (!cols.contains(k))
                cols.insert(k, v);
        const int id = addSms(cols);
        TStatement* s = listing();
        ASSERT_EQ(s->RecordCount(), c.listed ? 1 : 0);
        if (c.listed) {
            EXPECT_EQ(s->FieldByName("SMS_ID").AsInteger(), id);
            // COLUMN1 carries the delivery count of 2 set by the defaults.
            EXPECT_EQ(s->FieldByName("COLUMN1").AsInteger(), 2);
            EXPECT_EQ(s->FieldByName("UserName").AsString(), "demo");
            EXPECT_EQ(s->FieldByName("Password").AsString(), "demo-pass");
            EXPECT_EQ(s->FieldByName("SendDate").AsDateTime(), minutesAgo(60));
        }
    }
}

TEST_P(TimeOutListing, NewestFirstAllWithTheFirstLinesAccount)
{
    // Every batch goes out with the first line's account, so that is the account to ask with.
    addLine("30001111", "first", "p1");
    addLine("30002222", "second", "p2");
    const int older = addSms({{"Send_FeedBack", 10}, {"SendDate", minutesAgo(30)}, {"SMSNumber", "30001111"}});
    const int newest = addSms(
        {{"Send_FeedBack", 10}, {"SendDate", minutesAgo(10)}, {"SMSNumber", "30002222"}, {"DeliveryCount", Null}});
    TStatement* s = listing();
    ASSERT_EQ(s->RecordCount(), 2);
    EXPECT_EQ(s->FieldByName("SMS_ID").AsInteger(), newest);
    EXPECT_EQ(s->FieldByName("UserName").AsString(), "first");
    EXPECT_EQ(s->FieldByName("SMSNumber").AsString(), "30002222");
    // A null delivery count comes back as 0 in COLUMN1.
    EXPECT_EQ(s->FieldByName("COLUMN1").AsInteger(), 0);
    s->Next();
    EXPECT_EQ(s->FieldByName("SMS_ID").AsInteger(), older);
    EXPECT_EQ(s->FieldByName("UserName").AsString(), "first");
}

// Twenty-five rows qualify, but one pass lists 20, starting with the row sent 30 minutes ago.
TEST_P(TimeOutListing, TwentyAPass)
{
    addLine("30001111", "first", "p1");
    QList<int> ids;
    for (int i = 0; i < 25; ++i)
        ids << addSms({{"Send_FeedBack", 10}, {"SendDate", minutesAgo(30 + i)}, {"SMSNumber", "30001111"}});
    TStatement* s = listing();
    ASSERT_EQ(s->RecordCount(), 20);
    EXPECT_EQ(s->FieldByName("SMS_ID").AsInteger(), ids.first()) << "the newest first";
}

// With no line added, nothing is listed even though the row qualifies otherwise.
TEST_P(TimeOutListing, EmptyWithoutLines)
{
    addSms({{"Send_FeedBack", 10}, {"SendDate", minutesAgo(10)}});
    EXPECT_TRUE(listing()->IsEmpty());
}

// Names the two runs after the listing they test.
INSTANTIATE_TEST_SUITE_P(Listings, TimeOutListing, ::testing::Bool(),
    [](const auto& info) { return std::string(info.param ? "Rested" : "WithoutRetryTable"); });

// Where the rest lives: the listing without the retry table waits for the settle time and for
// the rest of an older gateway's stamp; the other reads the retry table only.
TEST_F(SmsStoreTest, TimeOutListingsRestDifferently)
{
    addLine("30001234", "demo", "demo-pass");
    sms.cmCreateSmsRetry->ExecSQL();
    struct Case {
        const char* tag;
        QVariantMap columns;
        QVariant nextCheck;  // invalid: no retry row
        bool plain, rested;
    };
    const QDateTime n = now();
    // With now at 10:00:00, the plain listing shows its rules. A mark 180 seconds old passes a
    // settle of 180 seconds, while 120 seconds does not. A stamp at 9:57:00 holds the row back,
    // while 9:56:59 lets it through. The plain listing ignores the retry table entirely. The
    // rested listing drops a row only while NextCheck lies after now.
    const std::vector<Case> cases = {
        {"marked 3 minutes ago", {{"SendDate", n.addSecs(-180)}}, {}, true, true},
        {"marked 2 minutes ago", {{"SendDate", n.addSecs(-120)}}, {}, false, true},
        {"stamped 3 minute boundaries ago", {{"DeliveryDate", QDateTime(QDate(2024, 5, 15), QTime(9, 57, 0))}}, {},
            false, true},
        {"stamped 4 minute boundaries ago", {{"DeliveryDate", QDateTime(QDate(2024, 5, 15), QTime(9, 56, 59))}}, {},
            true, true},
        {"resting a second more", {}, n.addSecs(1), true, false},
        {"rest over now", {}, n, true, true},
        {"retry row without a rest", {}, Null, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        db.exec("DELETE FROM Sms_Sms");
        db.exec("DELETE FROM Tessaly_SmsRetry");
        QVariantMap cols = c.columns;
        cols.insert("Send_FeedBack", 10);
        if (!cols.contains("SendDate"))
            cols.insert("SendDate", minutesAgo(60));
        const int id = addSms(cols);
        // A retry row is inserted only for cases whose nextCheck is valid.
        if (c.nextCheck.isValid())
            db.exec("INSERT INTO Tessaly_SmsRetry (Sms_Id, FirstMark, Calls, NextCheck, SendAgain) VALUES (?, ?, 2, ?, 1)",
                {id, minutesAgo(90), c.nextCheck});
        sms.qrListTimeOut->Close();
        sms.qrListTimeOut->ParamByName("Ar_SettleSec").setValue(180);
        sms.qrListTimeOut->Open();
        EXPECT_EQ(sms.qrListTimeOut->RecordCount(), c.plain ? 1 : 0);
        sms.qrListTimeOutRested->Close();
        sms.qrListTimeOutRested->Open();
        ASSERT_EQ(sms.qrListTimeOutRested->RecordCount(), c.rested ? 1 : 0);
        if (c.rested) {
            // With a retry row, the listing reports HasRetry 1, Calls 2 and SendAgain 1 from that
            // row. Without one, it reports 0 for each.
            EXPECT_EQ(sms.qrListTimeOutRested->FieldByName("HasRetry").AsInteger(), c.nextCheck.isValid() ? 1 : 0);
            EXPECT_EQ(sms.qrListTimeOutRested->FieldByName("Calls").AsInteger(), c.nextCheck.isValid() ? 2 : 0);
            EXPECT_EQ(sms.qrListTimeOutRested->FieldByName("SendAgain").AsInteger(), c.nextCheck.isValid() ? 1 : 0);
        }
    }
}

// The retry table's statements: created when missing (and again without harm), a state saved
// over itself, dropped, and cleared for a batch.
TEST_F(SmsStoreTest, RetryTableStatements)
{
    // Running the create twice must not fail.
    sms.cmCreateSmsRetry->ExecSQL();
    sms.cmCreateSmsRetry->ExecSQL();
    auto save = [&](int id, int calls, const QVariant& next) {
        sms.cmSaveSmsRetry->ParamByName("Ar_Sms_Ref").setValue(id);
        sms.cmSaveSmsRetry->ParamByName("Ar_FirstMark").setValue(minutesAgo(10));
        sms.cmSaveSmsRetry->ParamByName("Ar_Calls").setValue(calls);
        sms.cmSaveSmsRetry->ParamByName("Ar_NextCheck").setValue(next);
        sms.cmSaveSmsRetry->ParamByName("Ar_SendAgain").setValue(1);
        sms.cmSaveSmsRetry->ExecSQL();
    };
    save(7, 1, now());
    // Saving id 7 again replaces its row, so the count below is 3, not 4, and id 7 holds Calls 2
    // with a null NextCheck.
    save(7, 2, Null);
    save(8, 1, now());
    save(9, 1, now());
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Tessaly_SmsRetry").toInt(), 3);
    EXPECT_EQ(db.scalar("SELECT Calls FROM Tessaly_SmsRetry WHERE Sms_Id = 7").toInt(), 2);
    EXPECT_TRUE(db.scalar("SELECT NextCheck FROM Tessaly_SmsRetry WHERE Sms_Id = 7").isNull());
    sms.cmDropSmsRetry->ParamByName("Ar_Sms_Ref").setValue(7);
    sms.cmDropSmsRetry->ExecSQL();
    // The batch clear takes 89 id parameters. Here only the fifth holds an id (8), and the rest
    // are null.
    for (int i = 1; i <= 89; ++i)
        sms.cmClearSmsRetryBatch->ParamByName(QStringLiteral("Ar_SMS_ID%1").arg(i)).setValue(i == 5 ? QVariant(8) : Null);
    sms.cmClearSmsRetryBatch->ExecSQL();
    // Id 7 was dropped and id 8 cleared, so only 9 remains.
    EXPECT_EQ(db.scalar("SELECT group_concat(Sms_Id) FROM Tessaly_SmsRetry").toString(), "9");
}

