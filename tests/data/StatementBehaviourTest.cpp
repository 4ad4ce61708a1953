// What every statement does: parameters, fields, navigation, NULLs and failures.
#include "SmsStoreFixture.h"
#include "util/Errors.h"

namespace {
// A default QVariant, which is invalid. The row maps below use it to write NULL into a column; the
// IsNull checks later rely on that.
const QVariant Null;

// Runs f and returns the text of the DatabaseError it throws. An exception of any other type
// escapes and fails the test in gtest.
template<typename F>
QString errorOf(F&& f)
{
    try {
        f();
    } catch (const DatabaseError& e) {
        return e.text();
    }
    // Returned when f finishes without throwing. It contains none of the names the tests look for,
    // so a call that wrongly succeeds fails their contains() checks instead of passing.
    return QStringLiteral("<no DatabaseError>");
}
}

TEST_F(SmsStoreTest, ParametersAndFieldsByName)
{
    // Both lookups must give the same parameter object, at the same address. Lookup ignores letter
    // case and the leading '@'.
    EXPECT_EQ(&sms.Sp_Sms_AnalyzSMS->ParamByName("@Msg"), &sms.Sp_Sms_AnalyzSMS->ParamByName("msg"));
    // The returned Name keeps the spelling from the declaration, not the spelling used in the
    // lookup.
    EXPECT_EQ(sms.cmUpdSms->ParamByName("AR_SMS_REF").Name, "Ar_Sms_Ref");
    // An unknown parameter name throws, and the error text repeats that name.
    EXPECT_TRUE(errorOf([&] { sms.cmUpdSms->ParamByName("Ar_Nothing"); }).contains("Ar_Nothing"));

    // Adds the line row that qrSMSNumber reads. The field name below is given in lower case and
    // still resolves.
    addLine("30001234", "demo", "demo");
    sms.qrSMSNumber->Open();
    EXPECT_EQ(sms.qrSMSNumber->FieldByName("smsnumber").AsString(), "30001234");
    // A column the statement does not return is an error whose text names both the statement and
    // the column.
    const QString e = errorOf([&] { sms.qrSMSNumber->FieldByName("Phone"); });
    EXPECT_TRUE(e.contains("qrSMSNumber") && e.contains("Phone")) << e.toStdString();
}

TEST_F(SmsStoreTest, NavigationAndReopening)
{
    // Rows carry SMSGroup_Ref 0, 1 and 2. The checks below expect qrSmsList to return them in that
    // order.
    for (int i = 0; i < 3; ++i)
        addSms({{"SMSGroup_Ref", i}});
    int afterOpen = 0;
    TStatement* q = dm.CreateStatement("qrSmsList");
    // Counts opens of this statement. After the reopen below the count must be 2.
    q->AfterOpen = [&] { ++afterOpen; };
    // Before Open the statement reports inactive, and RecordCount gives 0 rather than failing.
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(q->RecordCount(), 0);
    q->Open();
    EXPECT_TRUE(q->Active());
    // An open result starts on its first row, so Bof is set and Eof is not.
    EXPECT_TRUE(q->Bof());
    EXPECT_FALSE(q->Eof());
    // Two steps from row 0 reach row 2, the last row. Eof stays false there; it is set only by a
    // step past the end.
    q->Next();
    q->Next();
    EXPECT_EQ(q->FieldByName("SMSGroup_Ref").AsInteger(), 2);
    EXPECT_FALSE(q->Eof());
    q->Next();
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(q->FieldByName("SMSGroup_Ref").AsInteger(), 2);  // stays on the last row
    // Prior after running past the end clears Eof and gives row 1. It steps back from the last
    // row, not from a position beyond it.
    q->Prior();
    EXPECT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByName("SMSGroup_Ref").AsInteger(), 1);
    q->First();
    EXPECT_EQ(q->FieldByName("SMSGroup_Ref").AsInteger(), 0);

    // A fourth row is added while the statement is still open.
    addSms({});
    q->Open();  // open again: closes first and reads the current rows
    // The 3 earlier rows plus the new one: the reopen read the table again.
    EXPECT_EQ(q->RecordCount(), 4);
    EXPECT_EQ(afterOpen, 2);
    // After Close, Eof reads true and any field access throws an error mentioning "closed".
    q->Close();
    EXPECT_FALSE(q->Active());
    EXPECT_TRUE(q->Eof());
    EXPECT_TRUE(errorOf([&] { q->FieldByName("Sms_Id"); }).contains("closed"));
}

TEST_F(SmsStoreTest, NullColumnsReadAsEmptyValues)
{
    // Send_FeedBack 2 and a SendDate put this row in qrListForDelivery, which the test expects to
    // list exactly one row. The NULL columns test how empty values read back.
    const int id = addSms({{"TryNo", Null}, {"TryMax", Null}, {"Phone", Null}, {"Send_FeedBack", 2},
        {"SendDate", now()}, {"Send_RefCode", Null}});
    sms.qrLocateSMS->ParamByName("Ar_SMS_ID").setValue(id);
    sms.qrLocateSMS->Open();
    const TField tryNo = sms.qrLocateSMS->FieldByName("TryNo");
    // NULL is still reported by IsNull, while every numeric accessor below reads it as zero.
    EXPECT_TRUE(tryNo.IsNull());
    EXPECT_EQ(tryNo.AsInteger(), 0);
    EXPECT_EQ(tryNo.AsInt64(), 0);
    EXPECT_EQ(tryNo.AsFloat(), 0.0);
    // NULL text reads as an empty string.
    EXPECT_EQ(sms.qrLocateSMS->FieldByName("Phone").AsString(), "");

    sms.qrListForDelivery->Open();
    ASSERT_EQ(sms.qrListForDelivery->RecordCount(), 1);
    // DeliveryDate was never set, so it reads as an invalid QDateTime rather than throwing.
    EXPECT_FALSE(sms.qrListForDelivery->FieldByName("DeliveryDate").AsDateTime().isValid());
    // A NULL Send_RefCode reads as 0.
    EXPECT_EQ(sms.qrListForDelivery->FieldByName("Send_RefCode").AsInteger(), 0);
    // SendDate reads back equal to the time it was written with.
    EXPECT_EQ(sms.qrListForDelivery->FieldByName("SendDate").AsDateTime(), now());

    // An empty result reads NULL fields rather than failing.
    sms.qrLocateSMS->ParamByName("Ar_SMS_ID").setValue(-1);
    // Reopening with a new parameter value replaces the previous result. No row has id -1.
    sms.qrLocateSMS->Open();
    EXPECT_TRUE(sms.qrLocateSMS->FieldByName("TryMax").IsNull());
}

TEST_F(SmsStoreTest, ValuesAreBoundNeverSpliced)
{
    // The text holds a quote, a statement separator, a comment marker and a ":SMS_Id" that looks
    // like a parameter. Reading it back unchanged shows it travelled as a bound value.
    const QString hostile = QStringLiteral("x'); DROP TABLE Sms_Sms; -- :SMS_Id");
    const int id = addSms({});
    sms.updDelivery->ParamByName("DeliveryFlag").setValue(0);
    sms.updDelivery->ParamByName("DeliveryDesc").setValue(hostile);
    sms.updDelivery->ParamByName("SMS_Id").setValue(id);
    sms.updDelivery->ExecSQL();
    // smsValue reads the column straight from Sms_Sms, not through the statement.
    EXPECT_EQ(smsValue(id, "DeliveryDesc").toString(), hostile);
}

TEST_F(SmsStoreTest, TextThatIsNoNumberFailsAsInteger)
{
    // The key is the line number, and xDescription holds text that is not a number.
    db.exec("INSERT INTO Str_Config (xValue, xDescription) VALUES ('30001234', 'abc')");
    sms.qrMaxWebID->ParamByName("Ar_SMSNumber").setValue("30001234");
    sms.qrMaxWebID->Open();
    // Converting "abc" to an integer throws. The text names the column and quotes the value.
    const QString e = errorOf([&] { sms.qrMaxWebID->FieldByName("xDescription").AsInteger(); });
    EXPECT_TRUE(e.contains("xDescription") && e.contains("abc")) << e.toStdString();
}

TEST_F(SmsStoreTest, StatementFailuresNameTheStatementAndTheCause)
{
    struct Case {
        const char* tag;
        // The setup steps run one after another on the same database, so the dropped column and
        // table stay gone for the later cases.
        const char* arrange;  // SQL run on the fixture's connection first
        // Takes the store's statements object and performs the step expected to fail.
        std::function<void(TDMSmsServer&)> run;
        QStringList mentions;
    };
    // The two "SELECT 1" entries change nothing. Those cases fail only because of what is asked:
    // opening a command and executing a table, as their tags say.
    const std::vector<Case> cases = {
        {"declared column missing", "ALTER TABLE Sms_SmsNumber DROP COLUMN SMSNumber_BlackList",
            [](TDMSmsServer& s) { s.qrSMSNumber->Open(); }, {"qrSMSNumber", "SMSNumber_BlackList"}},
        {"table missing", "DROP TABLE Ans_BoofeFishes", [](TDMSmsServer& s) { s.qrFishBoofe->Open(); },
            {"qrFishBoofe", "Ans_BoofeFishes"}},
        {"command opened", "SELECT 1", [](TDMSmsServer& s) { s.cmServer->Open(); }, {"cmServer"}},
        {"table executed", "SELECT 1", [](TDMSmsServer& s) { s.tSmsSetup->ExecSQL(); }, {"tSmsSetup"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        db.exec(QString::fromLatin1(c.arrange));
        int opened = 0;
        // The hook is set again for each case. Only the first case opens qrSMSNumber; there,
        // opened staying 0 shows that a failed Open does not run AfterOpen.
        sms.qrSMSNumber->AfterOpen = [&] { ++opened; };
        // If the step succeeds, errorOf returns its marker text, and the mentions below are not
        // found.
        const QString e = errorOf([&] { c.run(sms); });
        for (const QString& m : c.mentions)
            EXPECT_TRUE(e.contains(m)) << e.toStdString();
        EXPECT_EQ(opened, 0);
    }
}

TEST_F(SmsStoreTest, EveryStatementHasItsParameters)
{
    struct Case {
        TStatement* statement;
        QStringList params;
    };
    // Each list is compared whole, so both the order and the exact spelling of the declared names
    // count, including the '@' prefixes. An empty list means the statement declares no parameters.
    const std::vector<Case> cases = {
        {sms.qrLocateSMS, {"Ar_SMS_ID"}},
        {sms.cmUpdSms, {"Ar_SendDate", "Ar_TryNo", "Ar_Send_FeedBack", "Ar_Send_RefCode", "Ar_Comment", "Ar_Sms_Ref"}},
        {sms.cmUpdateDelivery,
            {"Ar_Send_FeedBack", "Ar_Send_RefCode", "Ar_SMS_ID", "Ar_SendDate", "SMSNumberBlackList",
                "BlackListSendWithPublicNumber"}},
        {sms.updDelivery, {"DeliveryFlag", "DeliveryDesc", "SMS_Id"}},
        {sms.qrMaxWebID, {"Ar_SMSNumber"}},
        {sms.cmUpdateMaxWebID, {"Ar_SMSNumber", "Ar_Desc"}},
        {sms.Sp_Sms_AnalyzSMS,
            {"@Msg", "@Ar_Phone", "@Ar_RecKind", "@Ar_Time", "@Ar_CharCount", "@Ar_UnicodeMsg", "@Ar_Web_ID",
                "@Ar_SMSNumber", "@IdOut"}},
        {sms.cmServer, {"Ar_Active"}},
        {sms.cmUpdateCharj, {"Ar_xValue"}},
        {sms.updateFish, {"ar_fishid"}},
        {sms.qrSmsList, {}},
        {sms.spIOSMS, {}},
    };
    for (const Case& c : cases) {
        QStringList names;
        // Params() yields the parameters in the order they were declared.
        for (const TParameter& p : c.statement->Params())
            names << p.Name;
        // Printing the statement name tells which case failed.
        EXPECT_EQ(names, c.params) << c.statement->Name.toStdString();
    }
}
