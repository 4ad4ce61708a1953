// Delivery tracking: qrListForDelivery, cmUpdateDelivery, updDelivery, qrListTimeOut.
#include "SmsStoreFixture.h"

namespace {
const QVariant Null;
const QString kResendComment = QStringLiteral("ارسال مجدد بلک ليست");
const QString kLateComment = QStringLiteral("گذشت زمان ارسال سرخط آزاد");
}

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
        if (!cols.contains("SendDate"))
            cols.insert("SendDate", n.addSecs(-3600));
        addSms(cols);
        if (c.listed)
            expected << QString::fromLatin1(c.tag);
    }
    sms.qrListForDelivery->Open();
    QStringList listed = column(sms.qrListForDelivery, "Phone");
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
    auto listedIds = [&] {
        sms.qrListForDelivery->Close();
        sms.qrListForDelivery->Open();
        QList<int> out;
        for (const QString& s : column(sms.qrListForDelivery, "SMS_ID"))
            out << s.toInt();
        return out;
    };
    EXPECT_EQ(listedIds(), ids.mid(0, 10));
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
    EXPECT_EQ(listedIds(), ids.mid(10, 2));
    db.setNow(now().addSecs(20));
    EXPECT_EQ(listedIds(), ids.mid(10, 2));
    db.setNow(now().addSecs(1));
    EXPECT_EQ(listedIds(), ids.mid(0, 10));
    EXPECT_EQ(column(sms.qrListForDelivery, "DeliveryCount"), QStringList(10, "1"));
}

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
        EXPECT_EQ(smsValue(id, "AutoSendDate").toString(), DbText(c.autoSendNow ? now() : sent));
        EXPECT_EQ(smsValue(id, "DeliveryCount"), c.deliveryCount);
        EXPECT_EQ(smsValue(id, "DeliveryDate").toString(), DbText(c.deliveryDateNow ? now() : polledBefore));
    }
}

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

TEST_F(SmsStoreTest, TimeOutListSelection)
{
    addLine("30001234", "demo", "demo-pass");
    // now: 15 May 2024 10:00:00
    struct Case {
        const char* tag;
        QVariantMap columns;  // over: code 10, follow-up asked, own dedicated line, sent an hour ago
        bool listed;
    };
    const std::vector<Case> cases = {
        {"timed out", {}, true},
        {"flag NULL counts as open", {{"DeliveryFlag", Null}}, true},
        {"follow-up ended", {{"DeliveryFlag", 0}}, false},
        // Whether or not delivery is followed, an unanswered send is settled by its checking ID.
        {"no delivery asked", {{"IsNeedDelivery", 0}}, true},
        {"delivery asked NULL", {{"IsNeedDelivery", Null}}, true},
        {"not a dedicated line", {{"SMSNumber", "30005555"}}, false},
        {"no phone", {{"Phone", Null}}, false},
        {"phone 'a'", {{"Phone", "a"}}, false},
        {"checked 3 minute boundaries ago", {{"DeliveryDate", QDateTime(QDate(2024, 5, 15), QTime(9, 57, 0))}}, false},
        {"checked 4 minute boundaries ago", {{"DeliveryDate", QDateTime(QDate(2024, 5, 15), QTime(9, 56, 59))}}, true},
        {"checked on the zero date", {{"DeliveryDate", QDateTime(QDate(1900, 1, 1), QTime(0, 0))}}, true},
        {"sent 32 days ago", {{"SendDate", now().addDays(-32)}}, false},
        {"accepted", {{"Send_FeedBack", 2}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        db.exec("DELETE FROM Sms_Sms");
        QVariantMap cols = c.columns;
        for (const auto& [k, v] : std::initializer_list<std::pair<const char*, QVariant>> {
                 {"Send_FeedBack", 10}, {"IsNeedDelivery", 1}, {"SendDate", minutesAgo(60)}, {"DeliveryCount", 2}})
            if (!cols.contains(k))
                cols.insert(k, v);
        const int id = addSms(cols);
        sms.qrListTimeOut->Close();
        sms.qrListTimeOut->Open();
        ASSERT_EQ(sms.qrListTimeOut->RecordCount(), c.listed ? 1 : 0);
        if (c.listed) {
            EXPECT_EQ(sms.qrListTimeOut->FieldByName("SMS_ID").AsInteger(), id);
            EXPECT_EQ(sms.qrListTimeOut->FieldByName("COLUMN1").AsInteger(), 2);
            EXPECT_EQ(sms.qrListTimeOut->FieldByName("Password").AsString(), "demo-pass");
        }
    }
}

TEST_F(SmsStoreTest, TimeOutListTakesNewestFirstEachOnItsOwnLine)
{
    addLine("30001111", "first", "p1");
    addLine("30002222", "second", "p2");
    const int older = addSms({{"Send_FeedBack", 10}, {"SendDate", minutesAgo(30)}, {"SMSNumber", "30001111"}});
    const int newest = addSms(
        {{"Send_FeedBack", 10}, {"SendDate", minutesAgo(10)}, {"SMSNumber", "30002222"}, {"DeliveryCount", Null}});
    sms.qrListTimeOut->Open();
    ASSERT_EQ(sms.qrListTimeOut->RecordCount(), 2);
    EXPECT_EQ(sms.qrListTimeOut->FieldByName("SMS_ID").AsInteger(), newest);
    EXPECT_EQ(sms.qrListTimeOut->FieldByName("UserName").AsString(), "second");
    EXPECT_EQ(sms.qrListTimeOut->FieldByName("SMSNumber").AsString(), "30002222");
    EXPECT_EQ(sms.qrListTimeOut->FieldByName("COLUMN1").AsInteger(), 0);
    sms.qrListTimeOut->Next();
    EXPECT_EQ(sms.qrListTimeOut->FieldByName("SMS_ID").AsInteger(), older);
    EXPECT_EQ(sms.qrListTimeOut->FieldByName("UserName").AsString(), "first");
}

TEST_F(SmsStoreTest, TimeOutListTakesTwentyAPass)
{
    addLine("30001111", "first", "p1");
    QList<int> ids;
    for (int i = 0; i < 25; ++i)
        ids << addSms({{"Send_FeedBack", 10}, {"SendDate", minutesAgo(30 + i)}, {"SMSNumber", "30001111"}});
    sms.qrListTimeOut->Open();
    ASSERT_EQ(sms.qrListTimeOut->RecordCount(), 20);
    EXPECT_EQ(sms.qrListTimeOut->FieldByName("SMS_ID").AsInteger(), ids.first()) << "the newest first";
}

TEST_F(SmsStoreTest, TimeOutListEmptyWithoutLines)
{
    addSms({{"Send_FeedBack", 10}, {"SendDate", minutesAgo(10)}});
    sms.qrListTimeOut->Open();
    EXPECT_TRUE(sms.qrListTimeOut->IsEmpty());
    EXPECT_TRUE(sms.qrListTimeOut->Eof());
}
