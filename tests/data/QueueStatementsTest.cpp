// The outgoing queue: cm_SetNumber, qrSmsList, qrLocateSMS, cmUpdSms.
#include "SmsStoreFixture.h"

namespace {
// A null QVariant; in the cases it makes a column SQL NULL instead of the fixture default.
const QVariant Null;

// One message to insert and whether qrSmsList is expected to return it.
struct QueueCase {
    const char* tag;
    QVariantMap columns;  // over the fixture's defaults (code 0, TryNo 0, TryMax 3, due now)
    // True when the message must be among the queue list's rows.
    bool listed;
};
}

// The cases pin the window: AutoSendDate from the start of yesterday up to now is due, while a
// later time today or two days back is not. A NULL TryNo counts as under TryMax, a NULL IsValid is
// still listed, and only code 0 is listed.
TEST_F(SmsStoreTest, QueueListsOnlyDueMessages)
{
    // now: Wednesday 15 May 2024 10:00:00
    const std::vector<QueueCase> cases = {
        {"due now", {}, true},
        {"code NULL", {{"Send_FeedBack", Null}}, false},
        {"code 2", {{"Send_FeedBack", 2}}, false},
        {"TryMax NULL", {{"TryMax", Null}}, false},
        {"tries used up", {{"TryNo", 3}, {"TryMax", 3}}, false},
        {"AutoSendDate NULL", {{"AutoSendDate", Null}}, false},
        {"two days back", {{"AutoSendDate", QDateTime(QDate(2024, 5, 13), QTime(23, 59, 59))}}, false},
        {"yesterday midnight", {{"AutoSendDate", QDateTime(QDate(2024, 5, 14), QTime(0, 0, 0))}}, true},
        {"later today", {{"AutoSendDate", QDateTime(QDate(2024, 5, 15), QTime(10, 0, 1))}}, false},
        {"withheld", {{"IsValid", 1}}, false},
        {"yesterday evening, TryNo NULL, TryMax 1, IsValid NULL",
            {{"TryNo", Null}, {"TryMax", 1}, {"IsValid", Null},
                {"AutoSendDate", QDateTime(QDate(2024, 5, 14), QTime(21, 0))}},
            true},
    };
    QStringList expected;
    for (const QueueCase& c : cases) {
        QVariantMap cols = c.columns;
        // The tag goes in as the message text so each listed row can be traced back to its case.
        cols.insert("Msg", QString::fromLatin1(c.tag));
        addSms(cols);
        if (c.listed)
            expected << QString::fromLatin1(c.tag);
    }
    sms.qrSmsList->Open();
    QStringList listed = column(sms.qrSmsList, "Msg");
    // Both lists are sorted because only which rows appear is checked here; the order has its own
    // test.
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);
}

// NULL groups sort first, then groups ascending; column() reads NULL as an empty text, hence the
// two "" at the front.
TEST_F(SmsStoreTest, QueueOrdersByGroupWithUngroupedFirst)
{
    addSms({{"Msg", "g2"}, {"SMSGroup_Ref", 2}});
    addSms({{"Msg", "none-a"}, {"SMSGroup_Ref", Null}});
    addSms({{"Msg", "g1"}, {"SMSGroup_Ref", 1}});
    addSms({{"Msg", "none-b"}, {"SMSGroup_Ref", Null}});
    sms.qrSmsList->Open();
    const QStringList groups = column(sms.qrSmsList, "SMSGroup_Ref");
    EXPECT_EQ(groups, QStringList({"", "", "1", "2"}));
}

// Long values come back cut: a 60-character name and 55-character phone to 50, and a 310-character
// comment to 300. LenSms "3F" yields CountSms "3" and FE "F", and a NULL Flg reads as 0.
TEST_F(SmsStoreTest, QueueRowCarriesStudentLineAndDerivedColumns)
{
    addLine("30001234", "demo", "secret");
    db.exec("INSERT INTO Ans_Student (Student_Id, Name) VALUES (7, ?)", {QString(60, QChar('N'))});
    addSms({{"Student_Ref", 7}, {"LenSms", "3F"}, {"Flg", Null}, {"Phone", QString(55, QChar('9'))},
        {"Comment", QString(310, QChar('c'))}, {"SMSNumber", "30009999"}});
    // Student 8 does not exist and LenSms is NULL, so the second row has NULL Name and CountSms.
    addSms({{"Student_Ref", 8}, {"LenSms", Null}});
    sms.qrSmsList->Open();
    ASSERT_EQ(sms.qrSmsList->RecordCount(), 2);
    TStatement* q = sms.qrSmsList;
    EXPECT_EQ(q->FieldByName("Name").AsString(), QString(50, QChar('N')));
    EXPECT_EQ(q->FieldByName("Phone").AsString().size(), 50);
    EXPECT_EQ(q->FieldByName("Comment").AsString().size(), 300);
    EXPECT_EQ(q->FieldByName("CountSms").AsString(), "3");
    EXPECT_EQ(q->FieldByName("FE").AsString(), "F");
    EXPECT_FALSE(q->FieldByName("Flg").IsNull());
    EXPECT_EQ(q->FieldByName("Flg").AsInteger(), 0);
    // The credentials and SMSNumberOnly come from the line table, while SMSNumber keeps the
    // message's own 30009999.
    EXPECT_EQ(q->FieldByName("UserName").AsString(), "demo");
    EXPECT_EQ(q->FieldByName("Password").AsString(), "secret");
    EXPECT_EQ(q->FieldByName("SMSNumberOnly").AsString(), "30001234");
    EXPECT_EQ(q->FieldByName("SMSNumber").AsString(), "30009999");
    EXPECT_EQ(q->FieldByName("AutoSendDate").AsDateTime(), now());
    q->Next();
    EXPECT_TRUE(q->FieldByName("Name").IsNull());  // no such student
    EXPECT_TRUE(q->FieldByName("CountSms").IsNull());
    // A NULL field reads as empty text, not an error.
    EXPECT_EQ(q->FieldByName("Name").AsString(), "");
}

// Without any line the message is still listed, once, with NULL credentials.
TEST_F(SmsStoreTest, QueueWithoutLineHasNullCredentials)
{
    addSms({});
    sms.qrSmsList->Open();
    ASSERT_EQ(sms.qrSmsList->RecordCount(), 1);
    for (const char* f : {"UserName", "Password", "SMSNumberOnly"})
        EXPECT_TRUE(sms.qrSmsList->FieldByName(f).IsNull()) << f;
}

// Every row takes the first added line's user and number, whichever line its own SMSNumber names.
TEST_F(SmsStoreTest, QueueWithTwoLinesCarriesFirstLineOnEveryRow)
{
    addLine("30001111", "first", "p1");
    addLine("30002222", "second", "p2");
    addSms({{"SMSNumber", "30001111"}});
    addSms({{"SMSNumber", "30002222"}});
    sms.qrSmsList->Open();
    EXPECT_EQ(column(sms.qrSmsList, "UserName"), QStringList({"first", "first"}));
    EXPECT_EQ(column(sms.qrSmsList, "SMSNumberOnly"), QStringList({"30001111", "30001111"}));
    QStringList own = column(sms.qrSmsList, "SMSNumber");
    own.sort();
    EXPECT_EQ(own, QStringList({"30001111", "30002222"}));
}

// cm_SetNumber gives the first line's number to messages whose SMSNumber is NULL or empty and
// leaves set numbers alone.
TEST_F(SmsStoreTest, SetNumberFillsEmptyLineNumbersFromFirstLine)
{
    const int nullNumber = addSms({{"SMSNumber", Null}});
    const int emptyNumber = addSms({{"SMSNumber", ""}});
    const int ownNumber = addSms({{"SMSNumber", "30007777"}});

    sms.cm_SetNumber->ExecSQL();  // no line yet: nothing to give
    EXPECT_TRUE(smsValue(nullNumber, "SMSNumber").isNull());

    addLine("30001234", "demo", "demo");
    sms.cm_SetNumber->ExecSQL();
    EXPECT_EQ(smsValue(nullNumber, "SMSNumber").toString(), "30001234");
    EXPECT_EQ(smsValue(emptyNumber, "SMSNumber").toString(), "30001234");
    EXPECT_EQ(smsValue(ownNumber, "SMSNumber").toString(), "30007777");
}

// qrLocateSMS reads one message by Ar_SMS_ID; cmUpdSms then writes one dispatch outcome to the
// message named by Ar_Sms_Ref.
TEST_F(SmsStoreTest, LocateAndUpdateOneMessage)
{
    const int id = addSms({{"TryNo", 1}, {"TryMax", 4}, {"Send_RefCode", 55}, {"Comment", "old"}});
    sms.qrLocateSMS->ParamByName("Ar_SMS_ID").setValue(id);
    sms.qrLocateSMS->Open();
    EXPECT_EQ(sms.qrLocateSMS->FieldByName("TryNo").AsInteger(), 1);
    EXPECT_EQ(sms.qrLocateSMS->FieldByName("TryMax").AsInteger(), 4);
    EXPECT_EQ(sms.qrLocateSMS->FieldByName("Phone").AsString(), "09120000001");

    // The milliseconds survive: SendDate is read back as text with three digits after the seconds.
    const QDateTime sent(QDate(2024, 5, 15), QTime(9, 59, 58, 250));
    TStatement* cm = sms.cmUpdSms;
    cm->ParamByName("Ar_SendDate").setValue(sent);
    cm->ParamByName("Ar_TryNo").setValue(2);
    cm->ParamByName("Ar_Send_FeedBack").setValue(6);
    // An empty QVariant stores NULL, clearing the earlier reference code 55.
    cm->ParamByName("Ar_Send_RefCode").setValue(QVariant());
    cm->ParamByName("Ar_Comment").setValue("TimeOut Status");
    cm->ParamByName("Ar_Sms_Ref").setValue(id);
    cm->ExecSQL();
    EXPECT_EQ(smsValue(id, "SendDate").toString(), "2024-05-15 09:59:58.250");
    EXPECT_EQ(smsValue(id, "TryNo").toInt(), 2);
    EXPECT_EQ(smsValue(id, "Send_FeedBack").toInt(), 6);
    EXPECT_TRUE(smsValue(id, "Send_RefCode").isNull());
    EXPECT_EQ(smsValue(id, "Comment").toString(), "TimeOut Status");
}

// OnPendingCount fires on each opening of either statement with the queue list's row count: 0
// while qrSmsList has not been opened, then 2, and 2 again.
TEST_F(SmsStoreTest, PendingCountFollowsQueueListOnBothOpenings)
{
    QList<int> seen;
    sms.OnPendingCount = [&](int n) { seen << n; };
    addSms({});
    addSms({});
    sms.qrListTimeOut->Open();  // queue list still closed
    sms.qrSmsList->Open();
    sms.qrListTimeOut->Open();
    EXPECT_EQ(seen, QList<int>({0, 2, 2}));
}
