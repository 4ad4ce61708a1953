// Key/value upserts, the inbox procedure, settings, generator and receipts.
#include "SmsStoreFixture.h"
#include "util/Errors.h"
#include "util/ShamsiDate.h"

namespace {
// A default, invalid QVariant, used to pass NULL to a parameter.
const QVariant Null;
}

TEST_F(SmsStoreTest, KeyValueUpsertsCreateThenUpdateEveryRowOfTheKey)
{
    struct Case {
        const char* statement;
        const char* key;
        QVariantMap params;
        QString stored;
    };
    // Each statement writes the Str_Config row of its key. cmUpdateMaxWebID uses the line number
    // as key, and its integer 4711 is stored as the text "4711".
    const std::vector<Case> cases = {
        {"cmServer", "SMS_Status", {{"Ar_Active", 1}}, "1"},
        {"cmUpdateCharj", "SMS_Charj", {{"Ar_xValue", "125000"}}, "125000"},
        {"cmUpdateMaxWebID", "30001234", {{"Ar_SMSNumber", "30001234"}, {"Ar_Desc", 4711}}, "4711"},
    };
    const auto rowsOf = [&](const char* key) {
        return db.scalar("SELECT count(*) FROM Str_Config WHERE xValue = ?", {QString::fromLatin1(key)}).toInt();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        TStatement* cm = dm.CreateStatement(QString::fromLatin1(c.statement));
        for (auto it = c.params.constBegin(); it != c.params.constEnd(); ++it)
            cm->ParamByName(it.key()).setValue(it.value());
        cm->ExecSQL();
        // The first run finds no row for the key and adds one.
        EXPECT_EQ(rowsOf(c.key), 1);
        EXPECT_EQ(
            db.scalar("SELECT xDescription FROM Str_Config WHERE xValue = ?", {QString::fromLatin1(c.key)}).toString(),
            c.stored);
        // A second row that another program made: both take the next value, none is added.
        db.exec("INSERT INTO Str_Config (xValue, xDescription) VALUES (?, 'x')", {QString::fromLatin1(c.key)});
        // With two rows for the key, the run updates both and adds none. The result is 2 rows,
        // both holding the value.
        cm->ExecSQL();
        EXPECT_EQ(rowsOf(c.key), 2);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM Str_Config WHERE xValue = ? AND xDescription = ?",
                        {QString::fromLatin1(c.key), c.stored})
                      .toInt(),
            2);
    }
}

TEST_F(SmsStoreTest, LastInboxIdPerLine)
{
    sms.qrMaxWebID->ParamByName("Ar_SMSNumber").setValue("30001234");
    sms.qrMaxWebID->Open();
    // No value has been stored for this line yet, so the result is empty.
    EXPECT_TRUE(sms.qrMaxWebID->IsEmpty());

    sms.cmUpdateMaxWebID->ParamByName("Ar_SMSNumber").setValue("30001234");
    sms.cmUpdateMaxWebID->ParamByName("Ar_Desc").setValue(77);
    sms.cmUpdateMaxWebID->ExecSQL();
    sms.cmUpdateMaxWebID->ParamByName("Ar_Desc").setValue(78);
    // The second write updates the existing row, which leaves one row holding 78.
    sms.cmUpdateMaxWebID->ExecSQL();
    sms.qrMaxWebID->Open();
    ASSERT_EQ(sms.qrMaxWebID->RecordCount(), 1);
    EXPECT_EQ(sms.qrMaxWebID->FieldByName("xDescription").AsInteger(), 78);
}

TEST_F(SmsStoreTest, ReceivedMessageGoesToTheProcedure)
{
    TStatement* sp = sms.Sp_Sms_AnalyzSMS;
    // The semicolon and quote in the message must reach Sms_Received unchanged.
    sp->ParamByName("@Msg").setValue(QStringLiteral("salam; it's me"));
    sp->ParamByName("@Ar_Time").setValue("2024/05/15 09:58");
    // Named without '@', yet found, as parameter lookup allows.
    sp->ParamByName("Ar_Phone").setValue("09121111111");
    sp->ParamByName("@Ar_SMSNumber").setValue("30001234");
    sp->ParamByName("@Ar_Web_ID").setValue(501);
    // Null is written as NULL, which CharCount shows below.
    sp->ParamByName("@Ar_CharCount").setValue(Null);
    sp->ParamByName("@Ar_UnicodeMsg").setValue(1);
    sp->ParamByName("@Ar_RecKind").setValue(1);
    sp->ExecSQL();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Sms_Received").toInt(), 1);
    // All the columns are joined in one text for one comparison. ReceivedDate must be the
    // database's current time, formatted by DbText.
    EXPECT_EQ(db.scalar("SELECT Msg || '|' || Phone || '|' || RecTime || '|' || Web_ID || '|' || SMSNumber || '|' "
                        "|| UnicodeMsg || '|' || RecKind || '|' || ReceivedDate FROM Sms_Received")
                  .toString(),
        "salam; it's me|09121111111|2024/05/15 09:58|501|30001234|1|1|" + DbText(now()));
    EXPECT_TRUE(db.scalar("SELECT CharCount FROM Sms_Received").isNull());
}

TEST_F(SmsStoreTest, ProcedureFailuresAreDatabaseErrors)
{
    // Replaces the stored body of Sms_AnalyzSMS with two statements. The second one uses a table
    // that does not exist.
    db.exec("UPDATE Sys_Procedure SET Body = 'INSERT INTO Sms_Received (Msg) VALUES (:Msg); "
            "INSERT INTO No_Such_Table VALUES (1)' WHERE Name = 'Sms_AnalyzSMS'");
    sms.Sp_Sms_AnalyzSMS->ParamByName("Msg").setValue("first statement runs");
    try {
        sms.Sp_Sms_AnalyzSMS->ExecSQL();
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        // The error names the statement and the table the database could not find.
        EXPECT_TRUE(e.text().contains("Sp_Sms_AnalyzSMS")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("No_Such_Table")) << e.text().toStdString();
    }
    // No transaction around the batch: the first statement stays.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Sms_Received").toInt(), 1);

    // With the generator's body removed, running it is a DatabaseError.
    db.exec("DELETE FROM Sys_Procedure WHERE Name = 'IO_SMSGenerate'");
    EXPECT_THROW(sms.spIOSMS->ExecSQL(), DatabaseError);
}

TEST_F(SmsStoreTest, GeneratorRunsAndSettingsReadWhole)
{
    // Each statement carries its own command timeout, and these two differ.
    EXPECT_EQ(sms.spIOSMS->CommandTimeout, 1000);
    EXPECT_EQ(sms.qrSmsList->CommandTimeout, 500);
    EXPECT_NO_THROW(sms.spIOSMS->ExecSQL());

    db.exec("INSERT INTO Sms_Setup (Proxy_Use, Proxy_IP, Proxy_Port, Proxy_UserName, Proxy_Password) "
            "VALUES (1, '10.1.2.3', 8080, 'proxyuser', 'proxypass')");
    sms.tSmsSetup->Open();
    ASSERT_EQ(sms.tSmsSetup->RecordCount(), 1);
    EXPECT_EQ(sms.tSmsSetup->FieldByName("Proxy_Use").AsInteger(), 1);
    EXPECT_EQ(sms.tSmsSetup->FieldByName("Proxy_IP").AsString(), "10.1.2.3");
    EXPECT_EQ(sms.tSmsSetup->FieldByName("Proxy_Port").AsInteger(), 8080);
    // Field names match regardless of case.
    EXPECT_EQ(sms.tSmsSetup->FieldByName("proxy_password").AsString(), "proxypass");
    EXPECT_TRUE(sms.tSmsSetup->FieldByName("Balance").IsNull());
    // A NULL Balance reads 0.0 as a float, while IsNull still reports it.
    EXPECT_EQ(sms.tSmsSetup->FieldByName("Balance").AsFloat(), 0.0);

    // tSmsSetup needs the ISOFF column. Opening without it fails with an error naming the
    // statement and the column.
    db.exec("ALTER TABLE Sms_Setup DROP COLUMN ISOFF");
    try {
        sms.tSmsSetup->Open();
        FAIL() << "opened without ISOFF";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().contains("tSmsSetup") && e.text().contains("ISOFF")) << e.text().toStdString();
    }
    // A failed Open leaves the statement inactive.
    EXPECT_FALSE(sms.tSmsSetup->Active());
}

TEST_F(SmsStoreTest, ReceiptsListedWithShamsiDatesAndWeekdayNames)
{
    // Sunday 12 May 2024 to Saturday 18 May 2024.
    const QStringList names = {"يکشنبه", "دوشنبه", "سه شنبه", "چهارشنبه", "پنج شنبه", "جمعه", "شنبه"};
    // Code is not a whole number and DocHealth is NULL, so the float and NULL reads below are
    // checked.
    db.exec(
        "INSERT INTO Ans_Student (Student_Id, Name, Family, Code, DocHealth) VALUES (1, 'Ali', 'Ahmadi', 1001.5, NULL)");
    // One unprinted receipt per day from Sunday to Saturday, each issued at 07:30.
    for (int i = 0; i < 7; ++i)
        db.exec("INSERT INTO Ans_BoofeFishes (student_id, FishDate, xDate, xPrint) VALUES (1, ?, ?, 0)",
            {QDateTime(QDate(2024, 5, 12 + i), QTime(0, 0)), QDateTime(QDate(2024, 5, 12 + i), QTime(7, 30))});
    // A receipt already printed, and one for student 99, who has no Ans_Student row. The test
    // expects neither in the list.
    db.exec("INSERT INTO Ans_BoofeFishes (student_id, FishDate, xDate, xPrint) VALUES (1, ?, ?, 1)", {now(), now()});
    db.exec("INSERT INTO Ans_BoofeFishes (student_id, FishDate, xDate, xPrint) VALUES (99, ?, ?, 0)", {now(), now()});

    sms.qrFishBoofe->Open();
    // Only the seven receipts from the loop above remain.
    ASSERT_EQ(sms.qrFishBoofe->RecordCount(), 7);
    QStringList rooz;
    for (sms.qrFishBoofe->First(); !sms.qrFishBoofe->Eof(); sms.qrFishBoofe->Next()) {
        TStatement* q = sms.qrFishBoofe;
        const QDate d = q->FieldByName("fishDate").AsDateTime().date();
        rooz << q->FieldByName("rooz").AsString();
        // fishdate_shamsi must match ShamsiDateDigits of the same date.
        EXPECT_EQ(q->FieldByName("fishdate_shamsi").AsString(), ShamsiDateDigits(d));
        // xDate_shamsi must be a date written in exactly 10 characters.
        EXPECT_EQ(q->FieldByName("xDate_shamsi").AsString().size(), 10);
        EXPECT_EQ(q->FieldByName("Family").AsString(), "Ahmadi");
        EXPECT_DOUBLE_EQ(q->FieldByName("Code").AsFloat(), 1001.5);
        EXPECT_TRUE(q->FieldByName("DocHealth").IsNull());
        // BirthDate was not set, so it reads as a null QDateTime.
        EXPECT_TRUE(q->FieldByName("BirthDate").AsDateTime().isNull());
    }
    // rooz gives the weekday names in the order of the receipts, Sunday first.
    EXPECT_EQ(rooz, names);
}

TEST_F(SmsStoreTest, MarkingAReceiptCountsOnePrint)
{
    db.exec("INSERT INTO Ans_Student (Student_Id, Name) VALUES (1, 'Ali')");
    db.exec("INSERT INTO Ans_BoofeFishes (student_id, FishDate, xDate, xPrint) VALUES (1, ?, ?, 0)",
        {QDateTime(QDate(2024, 5, 15), QTime(0, 0)), now()});
    // An Ans_Jeton row on the receipt's day. The test expects the receipt to be listed with it.
    db.exec(
        "INSERT INTO Ans_Jeton (Student_Id, jetondate) VALUES (1, ?)", {QDateTime(QDate(2024, 5, 15), QTime(0, 0))});
    sms.qrFishBoofe->Open();
    ASSERT_EQ(sms.qrFishBoofe->RecordCount(), 1);
    const int fish = sms.qrFishBoofe->FieldByName("fish_id").AsInteger();

    sms.updateFish->ParamByName("ar_fishid").setValue(fish);
    // updateFish sets the receipt's xPrint from 0 to 1.
    sms.updateFish->ExecSQL();
    EXPECT_EQ(db.scalar("SELECT xPrint FROM Ans_BoofeFishes WHERE fish_id = ?", {fish}).toInt(), 1);
    sms.qrFishBoofe->Open();
    // Once printed, the receipt is no longer listed.
    EXPECT_TRUE(sms.qrFishBoofe->IsEmpty());
}
