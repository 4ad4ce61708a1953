#include "data/StatementTable.h"
#include "data/SmsStore.h"
#include "util/Errors.h"
#include <QRegularExpression>
#include <string>

// Columns of vwStudentList that the receipt query hands to the report, read from alias v.
#define STUDENT_COLUMNS                                                                                                \
    "v.Student_Id, v.Class_ref, v.Reshte_Id, v.Shakhe_Id, v.Center_Id, v.Paye_Id, v.PrintKart, "                       \
    "v.IDIO, v.WantService, v.ChapDast, v.Code, v.Name, v.Family, v.FatherName, v.ModerName, "                         \
    "v.KartNumber, v.KartCode39, v.Section_Ref, v.CodePosti, v.Ident, v.MelliCode, v.BirthDate, "                      \
    "v.InputDate, v.OutPutDate, v.Password, v.Tel1, v.Tel2, v.Mobile, v.FatherJobTel, "                                \
    "v.FatherMobile, v.ModerJobTel, v.ModerMobile, v.Address, v.Description, v.FatherJobAddress, "                     \
    "v.ModerJobAddress, v.VIP1, v.VIP2, v.VIP3, v.FatherJobName_Ref, v.ModerJobName_Ref, "                             \
    "v.ShiftName_Ref, v.ClassName, v.PayeName, v.ReshteName, v.ShakheName, v.CenterName, "                             \
    "v.GroupName, v.Email, v.EmailSend, v.IOSend, v.ActiveYet, v.PersonType, v.Sex, v.DocHealth"

#define STUDENT_COLUMN_TYPES                                                                                           \
    "Student_Id int, Class_ref int, Reshte_Id int, Shakhe_Id int, Center_Id int, Paye_Id int, "                        \
    "PrintKart int, IDIO int, WantService int, ChapDast int, Code float, Name text(50), "                              \
    "Family text(50), FatherName text(50), ModerName text(50), KartNumber text(50), "                                  \
    "KartCode39 text(50), Section_Ref text(50), CodePosti text(10), Ident text(13), "                                  \
    "MelliCode text(13), BirthDate datetime, InputDate datetime, OutPutDate datetime, "                                \
    "Password text(255), Tel1 text(20), Tel2 text(20), Mobile text(20), FatherJobTel text(20), "                       \
    "FatherMobile text(20), ModerJobTel text(20), ModerMobile text(20), Address text(300), "                           \
    "Description text(300), FatherJobAddress text(300), ModerJobAddress text(300), VIP1 text(50), "                    \
    "VIP2 text(50), VIP3 text(50), FatherJobName_Ref text(50), ModerJobName_Ref text(50), "                            \
    "ShiftName_Ref text(50), ClassName text(50), PayeName text(50), ReshteName text(50), "                             \
    "ShakheName text(50), CenterName text(50), GroupName text(50), Email text(100), EmailSend int, "                   \
    "IOSend int, ActiveYet int, PersonType int, Sex int, DocHealth text"

// The embedded dialect's test that every date-time column of a message row can be read; a
// listing leaves out a row that fails it (the row is reported by qrUnreadableDates).
#define READABLE_DATES(A)                                                                                              \
    "IsReadableDate(" A ".AutoSendDate) AND IsReadableDate(" A ".SendDate) AND IsReadableDate(" A ".Send_FeedDate) "   \
    "AND IsReadableDate(" A ".DeliveryDate)"

// The Persian weekday name of f.FishDate by weekday number, Sunday = 1; N is the prefix of
// a wide text literal and W the weekday unit, as each dialect writes them.
#define ROOZ_CASE(N, W)                                                                                                \
    "CASE DATEPART(" W ", f.FishDate) WHEN 1 THEN " N "'يکشنبه' WHEN 2 THEN " N "'دوشنبه' "                      \
    "WHEN 3 THEN " N "'سه شنبه' WHEN 4 THEN " N "'چهارشنبه' WHEN 5 THEN " N "'پنج شنبه' "                       \
    "WHEN 6 THEN " N "'جمعه' WHEN 7 THEN " N "'شنبه' END AS rooz"

// The 89 ID parameters (SmsStore::BatchIdWidth) of qrLocateSMSBatch and cmMarkSmsBatch:
// Ar_SMS_ID1 .. Ar_SMS_ID89.
#define LOCATE_ID(n) ":Ar_SMS_ID" #n
#define LOCATE_IDS_9(d)                                                                                                \
    LOCATE_ID(d##1) ", " LOCATE_ID(d##2) ", " LOCATE_ID(d##3) ", " LOCATE_ID(d##4) ", " LOCATE_ID(d##5) ", "           \
    LOCATE_ID(d##6) ", " LOCATE_ID(d##7) ", " LOCATE_ID(d##8) ", " LOCATE_ID(d##9)
#define LOCATE_IDS_10(d) LOCATE_ID(d##0) ", " LOCATE_IDS_9(d)
#define LOCATE_BATCH_IDS                                                                                               \
    LOCATE_ID(1) ", " LOCATE_ID(2) ", " LOCATE_ID(3) ", " LOCATE_ID(4) ", " LOCATE_ID(5) ", " LOCATE_ID(6) ", "        \
    LOCATE_ID(7) ", " LOCATE_ID(8) ", " LOCATE_ID(9) ", " LOCATE_IDS_10(1) ", " LOCATE_IDS_10(2) ", "                  \
    LOCATE_IDS_10(3) ", " LOCATE_IDS_10(4) ", " LOCATE_IDS_10(5) ", " LOCATE_IDS_10(6) ", " LOCATE_IDS_10(7) ", "      \
    LOCATE_IDS_10(8)
#define LOCATE_PARAM(n) "Ar_SMS_ID" #n " int"
#define LOCATE_PARAMS_9(d)                                                                                             \
    LOCATE_PARAM(d##1) ", " LOCATE_PARAM(d##2) ", " LOCATE_PARAM(d##3) ", " LOCATE_PARAM(d##4) ", "                    \
    LOCATE_PARAM(d##5) ", " LOCATE_PARAM(d##6) ", " LOCATE_PARAM(d##7) ", " LOCATE_PARAM(d##8) ", " LOCATE_PARAM(d##9)
#define LOCATE_PARAMS_10(d) LOCATE_PARAM(d##0) ", " LOCATE_PARAMS_9(d)
#define LOCATE_BATCH_PARAMS                                                                                            \
    LOCATE_PARAM(1) ", " LOCATE_PARAM(2) ", " LOCATE_PARAM(3) ", " LOCATE_PARAM(4) ", " LOCATE_PARAM(5) ", "           \
    LOCATE_PARAM(6) ", " LOCATE_PARAM(7) ", " LOCATE_PARAM(8) ", " LOCATE_PARAM(9) ", " LOCATE_PARAMS_10(1) ", "       \
    LOCATE_PARAMS_10(2) ", " LOCATE_PARAMS_10(3) ", " LOCATE_PARAMS_10(4) ", " LOCATE_PARAMS_10(5) ", "                \
    LOCATE_PARAMS_10(6) ", " LOCATE_PARAMS_10(7) ", " LOCATE_PARAMS_10(8)

// The mark of a batch: its date, code, reference and comment; the tries stay as they are.
#define MARK_SET                                                                                                       \
    "SET SendDate = :Ar_SendDate, Send_FeedBack = :Ar_Send_FeedBack, Send_RefCode = :Ar_Send_RefCode, "              \
    "Comment = :Ar_Comment"

// The lease row as a fence finds it held: this holder, the epoch it took, not expired.
#define LEASE_HELD_TSQL "Id = 1 AND Holder = :Ar_Holder AND Epoch = :Ar_Epoch AND Expiry >= GETDATE()"
#define LEASE_HELD_SQLITE                                                                                              \
    "Id = 1 AND Holder = :Ar_Holder AND Epoch = :Ar_Epoch AND julianday(Expiry) >= julianday(GETDATE())"

namespace {
using K = TStatement;

// `item` once for each of the numbers 1 .. count, '#' standing for the number.
std::string numbered(const std::string& item, const char* separator, int count = SmsStore::BatchIdWidth)
{
    std::string out;
    for (int n = 1; n <= count; ++n) {
        if (n > 1)
            out += separator;
        for (char c : item)
            out += c == '#' ? std::to_string(n) : std::string(1, c);
    }
    return out;
}

// The outcomes of up to 89 messages written with one statement: a row of values per message
// (an unused row is NULL and matches no message), the same five columns cmUpdSms writes.
const std::string kOutcomeParams = numbered(
    "Ar_Sms_Ref# int, Ar_SendDate# datetime, Ar_TryNo# int, Ar_Send_FeedBack# int, Ar_Send_RefCode# int, "
    "Ar_Comment# text",
    ", ");
const std::string kOutcomeRows = numbered(
    "(:Ar_Sms_Ref#, :Ar_SendDate#, :Ar_TryNo#, :Ar_Send_FeedBack#, :Ar_Send_RefCode#, :Ar_Comment#)", ",\n    ");
const std::string kOutcomeIds = numbered(":Ar_Sms_Ref#", ", ");
const std::string kOutcomeUpdateTsql =
    "UPDATE s\n"
    "SET SendDate = COALESCE(v.SendDate, GETDATE()), TryNo = v.TryNo, Send_FeedBack = v.Send_FeedBack,\n"
    "    Send_RefCode = v.Send_RefCode, Comment = v.Comment\n"
    "FROM Sms_Sms AS s\n"
    "INNER JOIN (VALUES\n    " +
    kOutcomeRows + ") AS v (Sms_Id, SendDate, TryNo, Send_FeedBack, Send_RefCode, Comment) ON s.Sms_Id = v.Sms_Id;\n";
const std::string kOutcomeUpdateSqlite =
    "UPDATE Sms_Sms AS s\n"
    "SET SendDate = COALESCE(v.column2, GETDATE()), TryNo = v.column3, Send_FeedBack = v.column4,\n"
    "    Send_RefCode = v.column5, Comment = v.column6\n"
    "FROM (VALUES\n    " +
    kOutcomeRows + ") AS v\nWHERE s.Sms_Id = v.column1";
const std::string kClearRetry = "DELETE FROM Tessaly_SmsRetry WHERE Sms_Id IN (" + kOutcomeIds + ")";
// On SQL Server the statement is its own transaction: no round trips for the client's.
const std::string kTsqlBegin = "SET NOCOUNT ON;\nSET XACT_ABORT ON;\nBEGIN TRANSACTION;\n";
const std::string kTsqlCommit = "COMMIT TRANSACTION";
const std::string kUpdSmsBatchTsql = kTsqlBegin + kOutcomeUpdateTsql + kTsqlCommit;
const std::string kUpdSmsBatchClearRetryTsql = kTsqlBegin + kOutcomeUpdateTsql + kClearRetry + ";\n" + kTsqlCommit;
const std::string kUpdSmsBatchClearRetrySqlite = kOutcomeUpdateSqlite + ";\n" + kClearRetry;

// The write of delivery answers from a list of values, one row per message: (SMS_ID,
// Send_RefCode, Send_FeedBack, SendDate, SMSNumberBlackList, BlackListSendWithPublicNumber
// [, EndDesc]). `rows` 0 is the statement of one message, its parameters unnumbered.
struct DeliveryWrite {
    std::string tsql;
    std::string sqlite;
};
DeliveryWrite deliveryWrite(int rows, bool endsFollowUp)
{
    std::string item = "(:Ar_SMS_ID#, :Ar_Send_RefCode#, :Ar_Send_FeedBack#, :Ar_SendDate#, :SMSNumberBlackList#, "
                       ":BlackListSendWithPublicNumber#";
    item += endsFollowUp ? ", :Ar_EndDesc#)" : ")";
    std::string values;
    if (rows == 0) {
        for (char c : item)
            if (c != '#')
                values += c;
    } else {
        values = numbered(item, ",\n    ", rows);
    }
    const std::string columns = endsFollowUp ? "(SMS_ID, Send_RefCode, Send_FeedBack, SendDate, BlackListLine, BlackList, EndDesc)"
                                             : "(SMS_ID, Send_RefCode, Send_FeedBack, SendDate, BlackListLine, BlackList)";
    const std::string tsqlFrom = "FROM SMS_SMS AS s\nINNER JOIN (VALUES\n    " + values + ") AS v " + columns;
    const std::string tsqlOn = "\n  ON s.Send_RefCode = v.Send_RefCode AND s.SMS_ID = v.SMS_ID\n";
    const std::string tsqlBlackList = "CASE WHEN v.BlackList = 1 AND v.Send_FeedBack = 11 THEN 1 ELSE 0 END";
    const std::string tsqlInTime = "CASE WHEN @Now <= DATEADD(hour, 24, v.SendDate) THEN 1 ELSE 0 END";
    DeliveryWrite w;
    w.tsql = "SET NOCOUNT ON;\nSET XACT_ABORT ON;\nBEGIN TRANSACTION;\nDECLARE @Now datetime = GETDATE();\n";
    if (endsFollowUp)
        w.tsql += "UPDATE s\nSET DeliveryFlag = 0, DeliveryDesc = v.EndDesc\n" + tsqlFrom +
            "\n  ON s.SMS_Id = v.SMS_ID\nWHERE v.EndDesc IS NOT NULL;\n";
    w.tsql += "UPDATE s\nSET Send_FeedBack = 0, Comment = N'ارسال مجدد بلک ليست', TryNo = 0, AutoSendDate = @Now,\n"
              "    SMSNumber = LEFT(v.BlackListLine, 20)\n" + tsqlFrom + tsqlOn + "WHERE " + tsqlBlackList +
        " = 1 AND " + tsqlInTime + " = 1;\n";
    w.tsql += "UPDATE s\nSET Send_FeedBack = 11, DeliveryDate = @Now, DeliveryCount = ISNULL(s.DeliveryCount, 0) + 1,\n"
              "    Comment = N'گذشت زمان ارسال سرخط آزاد'\n" + tsqlFrom + tsqlOn + "WHERE " + tsqlBlackList + " = 1 AND " + tsqlInTime +
        " = 0;\n";
    w.tsql += "UPDATE s\nSET Send_FeedBack = v.Send_FeedBack, DeliveryDate = @Now, DeliveryCount = ISNULL(s.DeliveryCount, 0) + 1\n" +
        tsqlFrom + tsqlOn + "WHERE " + tsqlBlackList + " = 0;\nCOMMIT TRANSACTION";

    const std::string liteFrom = "FROM (VALUES\n    " + values + ") AS v\n";
    const std::string liteOn = "WHERE s.Send_RefCode = v.column2 AND s.SMS_ID = v.column1\n";
    const std::string liteBlackList = "CASE WHEN v.column6 = 1 AND v.column3 = 11 THEN 1 ELSE 0 END";
    const std::string liteInTime = "CASE WHEN GETDATE() <= DATEADD('hour', 24, v.column4) THEN 1 ELSE 0 END";
    if (endsFollowUp)
        w.sqlite += "UPDATE SMS_SMS AS s\nSET DeliveryFlag = 0, DeliveryDesc = v.column7\n" + liteFrom +
            "WHERE s.SMS_Id = v.column1 AND v.column7 IS NOT NULL;\n";
    w.sqlite += "UPDATE SMS_SMS AS s\nSET Send_FeedBack = 0, Comment = 'ارسال مجدد بلک ليست', TryNo = 0, AutoSendDate = GETDATE(),\n"
                "    SMSNumber = substr(v.column5, 1, 20)\n" + liteFrom + liteOn + "  AND " + liteBlackList + " = 1 AND " +
        liteInTime + " = 1;\n";
    w.sqlite += "UPDATE SMS_SMS AS s\nSET Send_FeedBack = 11, DeliveryDate = GETDATE(), DeliveryCount = IFNULL(s.DeliveryCount, 0) + 1,\n"
                "    Comment = 'گذشت زمان ارسال سرخط آزاد'\n" + liteFrom + liteOn + "  AND " + liteBlackList + " = 1 AND " + liteInTime +
        " = 0;\n";
    w.sqlite += "UPDATE SMS_SMS AS s\nSET Send_FeedBack = v.column3, DeliveryDate = GETDATE(), DeliveryCount = IFNULL(s.DeliveryCount, 0) + 1\n" +
        liteFrom + liteOn + "  AND " + liteBlackList + " = 0";
    return w;
}
const DeliveryWrite kUpdateDelivery = deliveryWrite(0, false);
const std::string& kUpdateDeliveryTsql = kUpdateDelivery.tsql;
const std::string& kUpdateDeliverySqlite = kUpdateDelivery.sqlite;
const DeliveryWrite kUpdateDeliveryBatch = deliveryWrite(SmsStore::DeliveryBatchWidth, true);
const std::string& kUpdateDeliveryBatchTsql = kUpdateDeliveryBatch.tsql;
const std::string& kUpdateDeliveryBatchSqlite = kUpdateDeliveryBatch.sqlite;
const std::string kDeliveryBatchParams = numbered("Ar_SMS_ID# int, Ar_Send_RefCode# int, Ar_Send_FeedBack# int, "
    "Ar_SendDate# datetime, SMSNumberBlackList# text, BlackListSendWithPublicNumber# int, Ar_EndDesc# text",
    ", ", SmsStore::DeliveryBatchWidth);

// The statements, both dialects side by side; laid out by hand.
// clang-format off
const std::vector<StatementDef> kStatements = {
// ------------------------------------------------------------------ connection module
{"QrDate", K::Query, "", "DateServer datetime",
 R"sql(SELECT GETDATE() AS DateServer)sql",
 SameText},

{"QrFindUserSys", K::Query, "Ar_StationCode text",
 "System_Id int, BplPath text(255), RepPath text(255), ImagePath text(255), User_Ref int, "
 "StationCode text(50), PatientPicPath text(255), PicPath1 text(50), PicPath2 text(300), "
 "EmpName text(50), EmpFamily text(50)",
 R"sql(SELECT System_Id, BplPath, RepPath, ImagePath, User_Ref, StationCode, PatientPicPath, PicPath1, PicPath2,
       EmpName, EmpFamily
FROM Str_System
INNER JOIN Lev_StationStat ON System_Id = System_Ref
INNER JOIN Lev_User ON User_Ref = User_Id
INNER JOIN Prs_Employment ON Employment_Id = Employment_Ref
WHERE StationCode = :Ar_StationCode)sql",
 SameText},

{"SPGetNextID", K::StoredProc, "@TableName text, @MaxId int out", "",
 R"sql(EXEC GetNextId @TableName = :TableName, @MaxId = :MaxId OUTPUT)sql",
 R"sql(GetNextId)sql"},

// ------------------------------------------------------------------ lines
{"qrSMSNumber", K::Query, "",
 "SMSNumber text(50), UserName text(50), Password text(50), SMSNumber_BlackList text(50)",
 R"sql(SELECT SMSNumber, UserName, Password, SMSNumber_BlackList FROM Sms_SmsNumber)sql",
 SameText},

// ------------------------------------------------------------------ outgoing queue
{"cm_SetNumber", K::Command, "", "",
 R"sql(UPDATE Sms_Sms SET SMSNumber = (SELECT TOP 1 SMSNumber FROM Sms_SmsNumber)
WHERE SMSNumber IS NULL OR SMSNumber = '')sql",
 R"sql(UPDATE Sms_Sms SET SMSNumber = (SELECT SMSNumber FROM Sms_SmsNumber LIMIT 1)
WHERE SMSNumber IS NULL OR SMSNumber = '')sql"},

// On SQLite the server time is read in a subquery, which runs once per execution instead of
// once on every row (within an execution GETDATE() answers one time anyway).
{"qrSmsList", K::Query, "",
 "Student_Ref int, Name text(50), Phone text(50), Sms_Id int, GrpSmsName_Ref text(50), SendDate datetime, "
 "Comment text(300), IsArchive int, Msg text, Send_RefCode int, Send_FeedBack int, Send_FeedDate datetime, "
 "SendPriority int, DeliveryDate datetime, TryNo int, TryMax int, AutoSendDate datetime, IsNeedDelivery int, "
 "IsValid int, Flg int, LenSms text, CountSms text(1), FE text(1), User_Ref int, UserName text(50), "
 "Password text(50), SMSNumberOnly text(20), SMSNumber text(20), Flash int, SMSGroup_Ref int",
 R"sql(SELECT s.Student_Ref, st.Name, s.Phone, s.Sms_Id, s.GrpSmsName_Ref, s.SendDate, s.Comment, s.IsArchive, s.Msg,
       s.Send_RefCode, s.Send_FeedBack, s.Send_FeedDate, s.SendPriority, s.DeliveryDate, s.TryNo, s.TryMax,
       s.AutoSendDate, s.IsNeedDelivery, s.IsValid, ISNULL(s.Flg, 0) AS Flg, s.LenSms,
       LEFT(s.LenSms, 1) AS CountSms, RIGHT(s.LenSms, 1) AS FE, s.User_Ref,
       n.UserName, n.Password, n.SMSNumber AS SMSNumberOnly, s.SMSNumber, s.Flash, s.SMSGroup_Ref
FROM Sms_Sms s
LEFT JOIN Ans_Student st ON st.Student_Id = s.Student_Ref
LEFT JOIN (SELECT TOP 1 UserName, Password, SMSNumber FROM Sms_SmsNumber) n ON 1 = 1
WHERE s.Send_FeedBack = 0
  AND ISNULL(s.TryNo, 0) < s.TryMax
  AND s.AutoSendDate IS NOT NULL
  AND s.AutoSendDate <= GETDATE()
  AND ABS(DATEDIFF(day, s.AutoSendDate, GETDATE())) <= 1
  AND ISNULL(s.IsValid, 0) <> 1
ORDER BY s.SMSGroup_Ref)sql",
 R"sql(SELECT s.Student_Ref, st.Name, s.Phone, s.Sms_Id, s.GrpSmsName_Ref, s.SendDate, s.Comment, s.IsArchive, s.Msg,
       s.Send_RefCode, s.Send_FeedBack, s.Send_FeedDate, s.SendPriority, s.DeliveryDate, s.TryNo, s.TryMax,
       s.AutoSendDate, s.IsNeedDelivery, s.IsValid, IFNULL(s.Flg, 0) AS Flg, s.LenSms,
       substr(s.LenSms, 1, 1) AS CountSms, substr(s.LenSms, -1, 1) AS FE, s.User_Ref,
       n.UserName, n.Password, n.SMSNumber AS SMSNumberOnly, s.SMSNumber, s.Flash, s.SMSGroup_Ref
FROM Sms_Sms s
LEFT JOIN Ans_Student st ON st.Student_Id = s.Student_Ref
LEFT JOIN (SELECT UserName, Password, SMSNumber FROM Sms_SmsNumber LIMIT 1) n ON 1 = 1
WHERE s.Send_FeedBack = 0
  AND IFNULL(s.TryNo, 0) < s.TryMax
  AND s.AutoSendDate IS NOT NULL
  AND CASE WHEN )sql" READABLE_DATES("s") R"sql(
      THEN s.AutoSendDate <= (SELECT GETDATE())
       AND ABS(DATEDIFF('day', s.AutoSendDate, (SELECT GETDATE()))) <= 1 ELSE 0 END
  AND IFNULL(s.IsValid, 0) <> 1
ORDER BY s.SMSGroup_Ref)sql"},

{"qrLocateSMS", K::Query, "Ar_SMS_ID int", "TryNo int, TryMax int, Phone text(50)",
 R"sql(SELECT TryNo, TryMax, Phone FROM Sms_Sms WHERE SMS_ID = :Ar_SMS_ID)sql",
 SameText},

// The tries of up to 89 messages (one dispatch batch) in one read, and the server's time in a
// row of its own (SMS_ID NULL); an unused ID stays NULL and matches no row.
{"qrLocateSMSBatch", K::Query, LOCATE_BATCH_PARAMS,
 "DateServer datetime, SMS_ID int, TryNo int, TryMax int, Phone text(50)",
 "SELECT GETDATE() AS DateServer, NULL AS SMS_ID, NULL AS TryNo, NULL AS TryMax, NULL AS Phone\nUNION ALL\n"
 "SELECT NULL, SMS_ID, TryNo, TryMax, Phone FROM Sms_Sms WHERE SMS_ID IN (" LOCATE_BATCH_IDS ")",
 SameText},

{"cmUpdSms", K::Command,
 "Ar_SendDate datetime, Ar_TryNo int, Ar_Send_FeedBack int, Ar_Send_RefCode int, Ar_Comment text, Ar_Sms_Ref int", "",
 R"sql(UPDATE Sms_Sms
SET SendDate = :Ar_SendDate, TryNo = :Ar_TryNo, Send_FeedBack = :Ar_Send_FeedBack,
    Send_RefCode = :Ar_Send_RefCode, Comment = :Ar_Comment
WHERE Sms_Id = :Ar_Sms_Ref)sql",
 SameText},

// The mark of a batch that is about to go out, written to all its rows at once; the tries
// stay as they are.
{"cmMarkSmsBatch", K::Command,
 "Ar_SendDate datetime, Ar_Send_FeedBack int, Ar_Send_RefCode int, Ar_Comment text, " LOCATE_BATCH_PARAMS, "",
 "UPDATE Sms_Sms\n" MARK_SET "\nWHERE Sms_Id IN (" LOCATE_BATCH_IDS ")",
 SameText},

// The same mark under the lease: the lease is renewed for its holder under the epoch it took,
// and the rows are marked only while it holds (Held 1); otherwise nothing is written (Held 0).
{"cmMarkSmsBatchFenced", K::Query,
 "Ar_SendDate datetime, Ar_Send_FeedBack int, Ar_Send_RefCode int, Ar_Comment text, " LOCATE_BATCH_PARAMS
 ", Ar_Holder text, Ar_Epoch int, Ar_LeaseSec int", "Held int",
 "SET NOCOUNT ON;\nSET XACT_ABORT ON;\nBEGIN TRANSACTION;\n"
 "UPDATE Tessaly_Lease SET Expiry = DATEADD(second, :Ar_LeaseSec, GETDATE()) WHERE " LEASE_HELD_TSQL ";\n"
 "DECLARE @Held int = CASE WHEN EXISTS (SELECT 1 FROM Tessaly_Lease WHERE " LEASE_HELD_TSQL ") THEN 1 ELSE 0 END;\n"
 "UPDATE Sms_Sms\n" MARK_SET "\nWHERE @Held = 1 AND Sms_Id IN (" LOCATE_BATCH_IDS ");\n"
 "COMMIT TRANSACTION;\n"
 "SELECT @Held AS Held",
 "UPDATE Tessaly_Lease SET Expiry = DATEADD('second', :Ar_LeaseSec, GETDATE()) WHERE " LEASE_HELD_SQLITE ";\n"
 "UPDATE Sms_Sms\n" MARK_SET "\nWHERE Sms_Id IN (" LOCATE_BATCH_IDS ")\n"
 "  AND EXISTS (SELECT 1 FROM Tessaly_Lease WHERE " LEASE_HELD_SQLITE ");\n"
 "SELECT CASE WHEN EXISTS (SELECT 1 FROM Tessaly_Lease WHERE " LEASE_HELD_SQLITE ") THEN 1 ELSE 0 END AS Held"},

// The outcomes of up to 89 messages, one statement: each row's five columns as cmUpdSms writes
// them, a row without a date dated with the server's time. The second form also takes the
// messages out of the retry table.
{"cmUpdSmsBatch", K::Command, kOutcomeParams.c_str(), "", kUpdSmsBatchTsql.c_str(), kOutcomeUpdateSqlite.c_str()},
{"cmUpdSmsBatchClearRetry", K::Command, kOutcomeParams.c_str(), "", kUpdSmsBatchClearRetryTsql.c_str(),
 kUpdSmsBatchClearRetrySqlite.c_str()},

// ------------------------------------------------------------------ delivery
{"qrListForDelivery", K::Query, "",
 "SMS_ID int, Send_RefCode int, UserName text(50), Password text(50), SMSNumber text(20), Send_FeedBack int, "
 "DeliveryCount int, DeliveryDate datetime, Phone text, SendDate datetime",
 R"sql(SELECT TOP 10 s.SMS_ID, s.Send_RefCode, n.UserName, n.Password, n.SMSNumber, s.Send_FeedBack,
       ISNULL(s.DeliveryCount, 0) AS DeliveryCount, s.DeliveryDate, s.Phone, s.SendDate
FROM SMS_SMS s
LEFT JOIN (SELECT TOP 1 UserName, Password, SMSNumber FROM Sms_SmsNumber) n ON 1 = 1
WHERE s.Send_FeedBack IN (2, 5, 7)
  AND GETDATE() BETWEEN DATEADD(month, -1, s.SendDate) AND DATEADD(month, 1, s.SendDate)
  AND (s.DeliveryDate IS NULL OR s.DeliveryDate = '19000101'
       OR DATEDIFF(second, s.DeliveryDate, GETDATE()) > 20)
ORDER BY s.SendDate DESC, ISNULL(s.DeliveryCount, 0))sql",
 R"sql(SELECT s.SMS_ID, s.Send_RefCode, n.UserName, n.Password, n.SMSNumber, s.Send_FeedBack,
       IFNULL(s.DeliveryCount, 0) AS DeliveryCount, s.DeliveryDate, s.Phone, s.SendDate
FROM SMS_SMS s
LEFT JOIN (SELECT UserName, Password, SMSNumber FROM Sms_SmsNumber LIMIT 1) n ON 1 = 1
WHERE s.Send_FeedBack IN (2, 5, 7)
  AND CASE WHEN )sql" READABLE_DATES("s") R"sql(
      THEN GETDATE() BETWEEN DATEADD('month', -1, s.SendDate) AND DATEADD('month', 1, s.SendDate)
       AND (s.DeliveryDate IS NULL OR julianday(s.DeliveryDate) = julianday('1900-01-01')
            OR DATEDIFF('second', s.DeliveryDate, GETDATE()) > 20) ELSE 0 END
ORDER BY s.SendDate DESC, IFNULL(s.DeliveryCount, 0)
LIMIT 10)sql"},

// Blacklisted number (code 11 with a blacklist line): within 24 hours of the send the message
// is queued again over the blacklist line, later it keeps code 11; any other answer is written
// and the poll counted. Only the row with both the reference code and the ID is touched.
{"cmUpdateDelivery", K::Command,
 "Ar_Send_FeedBack int, Ar_Send_RefCode int, Ar_SMS_ID int, Ar_SendDate datetime, SMSNumberBlackList text, "
 "BlackListSendWithPublicNumber int", "",
 kUpdateDeliveryTsql.c_str(), kUpdateDeliverySqlite.c_str()},

// The same for the answers of one poll call, up to 10 messages in one statement, each row with
// its own values; a row with an EndDesc first ends the message's follow-up (DeliveryFlag 0).
{"cmUpdateDeliveryBatch", K::Command, kDeliveryBatchParams.c_str(), "", kUpdateDeliveryBatchTsql.c_str(),
 kUpdateDeliveryBatchSqlite.c_str()},

{"updDelivery", K::Command, "DeliveryFlag int, DeliveryDesc text, SMS_Id int", "",
 R"sql(UPDATE SMS_SMS SET DeliveryFlag = :DeliveryFlag, DeliveryDesc = :DeliveryDesc WHERE SMS_Id = :SMS_Id)sql",
 SameText},

// Messages whose send call got no answer, up to 20 a pass, the newest first, each asked about
// with the account of the first line (the one every batch is sent with), whatever line the
// message names and whether or not it asks for delivery follow-up. This listing serves a
// database without the retry table: a message is listed once the provider's "never received"
// can be trusted (Ar_SettleSec after its mark).
{"qrListTimeOut", K::Query, "Ar_SettleSec int",
 "SMS_ID int, Send_RefCode int, UserName text(50), Password text(50), SMSNumber text(20), Send_FeedBack int, "
 "COLUMN1 int, DeliveryDate datetime, Phone text(20), SendDate datetime, AutoSendDate datetime",
 R"sql(SELECT TOP 20 s.SMS_ID, s.Send_RefCode, n.UserName, n.Password, s.SMSNumber, s.Send_FeedBack,
       ISNULL(s.DeliveryCount, 0) AS COLUMN1, s.DeliveryDate, s.Phone, s.SendDate, s.AutoSendDate
FROM SMS_SMS s
INNER JOIN (SELECT TOP 1 UserName, Password FROM Sms_SmsNumber) n ON 1 = 1
WHERE s.Send_FeedBack = 10
  AND GETDATE() BETWEEN DATEADD(month, -1, s.SendDate) AND DATEADD(month, 1, s.SendDate)
  AND (s.DeliveryDate IS NULL OR s.DeliveryDate = '19000101'
       OR DATEDIFF(minute, s.DeliveryDate, GETDATE()) > 3)
  AND DATEDIFF(second, s.SendDate, GETDATE()) >= :Ar_SettleSec
ORDER BY s.SendDate DESC, ISNULL(s.DeliveryCount, 0))sql",
 R"sql(SELECT s.SMS_ID, s.Send_RefCode, n.UserName, n.Password, s.SMSNumber, s.Send_FeedBack,
       IFNULL(s.DeliveryCount, 0) AS COLUMN1, s.DeliveryDate, s.Phone, s.SendDate, s.AutoSendDate
FROM SMS_SMS s
INNER JOIN (SELECT UserName, Password FROM Sms_SmsNumber LIMIT 1) n ON 1 = 1
WHERE s.Send_FeedBack = 10
  AND CASE WHEN )sql" READABLE_DATES("s") R"sql(
      THEN GETDATE() BETWEEN DATEADD('month', -1, s.SendDate) AND DATEADD('month', 1, s.SendDate)
       AND (s.DeliveryDate IS NULL OR julianday(s.DeliveryDate) = julianday('1900-01-01')
            OR DATEDIFF('minute', s.DeliveryDate, GETDATE()) > 3)
       AND DATEDIFF('second', s.SendDate, GETDATE()) >= :Ar_SettleSec ELSE 0 END
ORDER BY s.SendDate DESC, IFNULL(s.DeliveryCount, 0)
LIMIT 20)sql"},

// The same messages with their retry state, where the retry table holds it: a message whose
// next check lies ahead is left out (resting after an answer that settled nothing, or waiting
// for its next try).
{"qrListTimeOutRested", K::Query, "",
 "SMS_ID int, Send_RefCode int, UserName text(50), Password text(50), SMSNumber text(20), Send_FeedBack int, "
 "COLUMN1 int, DeliveryDate datetime, Phone text(20), SendDate datetime, AutoSendDate datetime, HasRetry int, "
 "FirstMark datetime, Calls int, SendAgain int",
 R"sql(SELECT TOP 20 s.SMS_ID, s.Send_RefCode, n.UserName, n.Password, s.SMSNumber, s.Send_FeedBack,
       ISNULL(s.DeliveryCount, 0) AS COLUMN1, s.DeliveryDate, s.Phone, s.SendDate, s.AutoSendDate,
       CASE WHEN r.Sms_Id IS NULL THEN 0 ELSE 1 END AS HasRetry, r.FirstMark, ISNULL(r.Calls, 0) AS Calls,
       ISNULL(r.SendAgain, 0) AS SendAgain
FROM SMS_SMS s
INNER JOIN (SELECT TOP 1 UserName, Password FROM Sms_SmsNumber) n ON 1 = 1
LEFT JOIN Tessaly_SmsRetry r ON r.Sms_Id = s.SMS_ID
WHERE s.Send_FeedBack = 10
  AND GETDATE() BETWEEN DATEADD(month, -1, s.SendDate) AND DATEADD(month, 1, s.SendDate)
  AND (r.NextCheck IS NULL OR r.NextCheck <= GETDATE())
ORDER BY s.SendDate DESC, ISNULL(s.DeliveryCount, 0))sql",
 R"sql(SELECT s.SMS_ID, s.Send_RefCode, n.UserName, n.Password, s.SMSNumber, s.Send_FeedBack,
       IFNULL(s.DeliveryCount, 0) AS COLUMN1, s.DeliveryDate, s.Phone, s.SendDate, s.AutoSendDate,
       CASE WHEN r.Sms_Id IS NULL THEN 0 ELSE 1 END AS HasRetry, r.FirstMark, IFNULL(r.Calls, 0) AS Calls,
       IFNULL(r.SendAgain, 0) AS SendAgain
FROM SMS_SMS s
INNER JOIN (SELECT UserName, Password FROM Sms_SmsNumber LIMIT 1) n ON 1 = 1
LEFT JOIN Tessaly_SmsRetry r ON r.Sms_Id = s.SMS_ID
WHERE s.Send_FeedBack = 10
  AND CASE WHEN )sql" READABLE_DATES("s") R"sql(
      THEN GETDATE() BETWEEN DATEADD('month', -1, s.SendDate) AND DATEADD('month', 1, s.SendDate) ELSE 0 END
  AND (r.NextCheck IS NULL OR julianday(r.NextCheck) <= julianday(GETDATE()))
ORDER BY s.SendDate DESC, IFNULL(s.DeliveryCount, 0)
LIMIT 20)sql"},

// ------------------------------------------------------------------ the gateway's own tables
// The retry state of messages whose send call got no answer: when the first unanswered call of
// the message's current run went out, how many calls the provider confirmed it never received,
// until when the re-check leaves it alone, and whether it then goes out again unasked.
{"cmCreateSmsRetry", K::Command, "", "",
 R"sql(IF OBJECT_ID(N'Tessaly_SmsRetry', N'U') IS NULL
CREATE TABLE Tessaly_SmsRetry (
    Sms_Id int NOT NULL PRIMARY KEY,
    FirstMark datetime NULL,
    Calls int NOT NULL DEFAULT 0,
    NextCheck datetime NULL,
    SendAgain int NOT NULL DEFAULT 0
))sql",
 R"sql(CREATE TABLE IF NOT EXISTS Tessaly_SmsRetry (
    Sms_Id INTEGER NOT NULL PRIMARY KEY,
    FirstMark TEXT,
    Calls INTEGER NOT NULL DEFAULT 0,
    NextCheck TEXT,
    SendAgain INTEGER NOT NULL DEFAULT 0
))sql"},

{"cmSaveSmsRetry", K::Command,
 "Ar_Sms_Ref int, Ar_FirstMark datetime, Ar_Calls int, Ar_NextCheck datetime, Ar_SendAgain int", "",
 R"sql(SET NOCOUNT ON;
INSERT INTO Tessaly_SmsRetry (Sms_Id, Calls, SendAgain)
SELECT :Ar_Sms_Ref, 0, 0 WHERE NOT EXISTS (SELECT 1 FROM Tessaly_SmsRetry WHERE Sms_Id = :Ar_Sms_Ref);
UPDATE Tessaly_SmsRetry
SET FirstMark = :Ar_FirstMark, Calls = :Ar_Calls, NextCheck = :Ar_NextCheck, SendAgain = :Ar_SendAgain
WHERE Sms_Id = :Ar_Sms_Ref)sql",
 R"sql(INSERT INTO Tessaly_SmsRetry (Sms_Id, FirstMark, Calls, NextCheck, SendAgain)
VALUES (:Ar_Sms_Ref, :Ar_FirstMark, :Ar_Calls, :Ar_NextCheck, :Ar_SendAgain)
ON CONFLICT (Sms_Id) DO UPDATE SET FirstMark = excluded.FirstMark, Calls = excluded.Calls,
    NextCheck = excluded.NextCheck, SendAgain = excluded.SendAgain)sql"},

{"cmDropSmsRetry", K::Command, "Ar_Sms_Ref int", "",
 R"sql(DELETE FROM Tessaly_SmsRetry WHERE Sms_Id = :Ar_Sms_Ref)sql",
 SameText},

// Messages whose send got its answer leave the retry table (up to 89 IDs; an unused one is
// NULL and matches no row).
{"cmClearSmsRetryBatch", K::Command, LOCATE_BATCH_PARAMS, "",
 "DELETE FROM Tessaly_SmsRetry WHERE Sms_Id IN (" LOCATE_BATCH_IDS ")",
 SameText},

// The lease of the database: which gateway sends (one row, Id 1, that a CHECK keeps alone).
// Holder names the process in words a person reads (host, process, program, start); Since is
// when it took the lease, Expiry when the lease ends unless renewed (the server's time), and
// Epoch grows at every change of holder: a batch is marked only under the epoch its gateway
// holds. The row is made with the table; two gateways making it at once make one.
{"cmCreateLease", K::Command, "", "",
 R"sql(SET NOCOUNT ON;
IF OBJECT_ID(N'Tessaly_Lease', N'U') IS NULL
CREATE TABLE Tessaly_Lease (
    Id int NOT NULL PRIMARY KEY CHECK (Id = 1),
    Holder nvarchar(200) NULL,
    Since datetime NULL,
    Expiry datetime NULL,
    Epoch int NOT NULL DEFAULT 0
);
IF NOT EXISTS (SELECT 1 FROM Tessaly_Lease WHERE Id = 1)
INSERT INTO Tessaly_Lease (Id, Epoch) VALUES (1, 0))sql",
 R"sql(CREATE TABLE IF NOT EXISTS Tessaly_Lease (
    Id INTEGER NOT NULL PRIMARY KEY CHECK (Id = 1),
    Holder TEXT,
    Since TEXT,
    Expiry TEXT,
    Epoch INTEGER NOT NULL DEFAULT 0
);
INSERT OR IGNORE INTO Tessaly_Lease (Id, Epoch) VALUES (1, 0))sql"},

// Takes the lease when it is free or has expired, or renews it for its holder: one statement
// under the row's own lock, so two gateways cannot both take it. A new holder starts a new
// epoch; its holder renewing keeps it.
{"cmTakeLease", K::Command, "Ar_Holder text, Ar_LeaseSec int", "",
 R"sql(UPDATE Tessaly_Lease
SET Epoch = CASE WHEN Holder = :Ar_Holder THEN Epoch ELSE Epoch + 1 END,
    Since = CASE WHEN Holder = :Ar_Holder THEN Since ELSE GETDATE() END,
    Holder = :Ar_Holder,
    Expiry = DATEADD(second, :Ar_LeaseSec, GETDATE())
WHERE Id = 1 AND (Holder IS NULL OR Expiry IS NULL OR Expiry < GETDATE() OR Holder = :Ar_Holder))sql",
 R"sql(UPDATE Tessaly_Lease
SET Epoch = CASE WHEN Holder = :Ar_Holder THEN Epoch ELSE Epoch + 1 END,
    Since = CASE WHEN Holder = :Ar_Holder THEN Since ELSE GETDATE() END,
    Holder = :Ar_Holder,
    Expiry = DATEADD('second', :Ar_LeaseSec, GETDATE())
WHERE Id = 1 AND (Holder IS NULL OR Expiry IS NULL OR julianday(Expiry) < julianday(GETDATE())
                  OR Holder = :Ar_Holder))sql"},

// A clean stop frees the lease at once; the holder's name stays to tell who had it.
{"cmReleaseLease", K::Command, "Ar_Holder text", "",
 R"sql(UPDATE Tessaly_Lease SET Expiry = NULL WHERE Id = 1 AND Holder = :Ar_Holder)sql",
 SameText},

{"qrLease", K::Query, "", "Holder text(200), Since datetime, Epoch int, Live int, Released int",
 R"sql(SELECT Holder, Since, Epoch,
       CASE WHEN Expiry IS NOT NULL AND Expiry >= GETDATE() THEN 1 ELSE 0 END AS Live,
       CASE WHEN Expiry IS NULL THEN 1 ELSE 0 END AS Released
FROM Tessaly_Lease WHERE Id = 1)sql",
 R"sql(SELECT Holder, Since, Epoch,
       CASE WHEN Expiry IS NOT NULL AND julianday(Expiry) >= julianday(GETDATE()) THEN 1 ELSE 0 END AS Live,
       CASE WHEN Expiry IS NULL THEN 1 ELSE 0 END AS Released
FROM Tessaly_Lease WHERE Id = 1)sql"},
// The credit over time, for the status page: at most one row per 10 minutes, only when the
// credit changed since the newest row; rows older than 400 days go.
{"cmCreateCreditHistory", K::Command, "", "",
 R"sql(IF OBJECT_ID(N'Tessaly_CreditHistory', N'U') IS NULL
CREATE TABLE Tessaly_CreditHistory (
    At datetime NOT NULL PRIMARY KEY,
    Credit float NOT NULL
))sql",
 R"sql(CREATE TABLE IF NOT EXISTS Tessaly_CreditHistory (
    At TEXT NOT NULL PRIMARY KEY,
    Credit REAL NOT NULL
))sql"},

{"cmAddCreditHistory", K::Command, "Ar_Credit float", "",
 R"sql(SET NOCOUNT ON;
DECLARE @Now datetime = GETDATE();
DECLARE @Credit float = :Ar_Credit;
INSERT INTO Tessaly_CreditHistory (At, Credit)
SELECT @Now, @Credit
WHERE NOT EXISTS (SELECT 1 FROM Tessaly_CreditHistory WHERE At > DATEADD(minute, -10, @Now))
  AND NOT EXISTS (SELECT 1 FROM Tessaly_CreditHistory
                  WHERE Credit = @Credit AND At = (SELECT MAX(At) FROM Tessaly_CreditHistory));
DELETE FROM Tessaly_CreditHistory WHERE At < DATEADD(day, -400, @Now))sql",
 R"sql(INSERT INTO Tessaly_CreditHistory (At, Credit)
SELECT GETDATE(), :Ar_Credit
WHERE NOT EXISTS (SELECT 1 FROM Tessaly_CreditHistory WHERE At > DATEADD('minute', -10, GETDATE()))
  AND NOT EXISTS (SELECT 1 FROM Tessaly_CreditHistory
                  WHERE Credit = :Ar_Credit AND At = (SELECT MAX(At) FROM Tessaly_CreditHistory));
DELETE FROM Tessaly_CreditHistory WHERE At < DATEADD('day', -400, GETDATE()))sql"},

// ------------------------------------------------------------------ status page (read only)
// Sent messages (every code but 0) from the hour of Ar_From to before the hour of Ar_To,
// counted per hour of SendDate,
// send state code and whether the row holds no provider message ID (code 6 is a delivery
// failure with one, a send the provider never received without). The embedded dialect reads
// the index Sms_Sms_State (Send_FeedBack, SendDate, Send_RefCode) alone: the codes other than 0
// are found one index step each (Codes), then each code's rows of the span are one range of the
// index. A text compares with the hour of Ar_From as its first 13 characters do.
{"qrStatusSent", K::Query, "Ar_From datetime, Ar_To datetime", "Hour text(13), Send_FeedBack int, NoRef int, Cnt int",
 R"sql(SELECT CONVERT(char(13), SendDate, 120) AS Hour, Send_FeedBack,
       CASE WHEN Send_RefCode IS NULL THEN 1 ELSE 0 END AS NoRef, COUNT(*) AS Cnt
FROM Sms_Sms
WHERE SendDate >= :Ar_From AND SendDate < :Ar_To AND Send_FeedBack <> 0
GROUP BY CONVERT(char(13), SendDate, 120), Send_FeedBack, CASE WHEN Send_RefCode IS NULL THEN 1 ELSE 0 END)sql",
 R"sql(WITH RECURSIVE Above(Code) AS (
    SELECT MIN(Send_FeedBack) FROM Sms_Sms WHERE Send_FeedBack > 0
    UNION ALL
    SELECT (SELECT MIN(Send_FeedBack) FROM Sms_Sms WHERE Send_FeedBack > Above.Code) FROM Above
    WHERE Above.Code IS NOT NULL),
Below(Code) AS (
    SELECT MAX(Send_FeedBack) FROM Sms_Sms WHERE Send_FeedBack < 0
    UNION ALL
    SELECT (SELECT MAX(Send_FeedBack) FROM Sms_Sms WHERE Send_FeedBack < Below.Code) FROM Below
    WHERE Below.Code IS NOT NULL),
Codes(Code) AS (
    SELECT Code FROM Above WHERE Code IS NOT NULL UNION ALL SELECT Code FROM Below WHERE Code IS NOT NULL)
SELECT substr(s.SendDate, 1, 13) AS Hour, s.Send_FeedBack, s.Send_RefCode IS NULL AS NoRef, COUNT(*) AS Cnt
FROM Codes CROSS JOIN Sms_Sms s
WHERE s.Send_FeedBack = Codes.Code
  AND s.SendDate >= substr(:Ar_From, 1, 13) AND s.SendDate < substr(:Ar_To, 1, 13)
GROUP BY substr(s.SendDate, 1, 13), s.Send_FeedBack, s.Send_RefCode IS NULL)sql", 15},

// Queued messages (code 0) whose send time lies from Ar_From on, counted per hour of AutoSendDate.
{"qrStatusQueued", K::Query, "Ar_From datetime", "Hour text(13), Cnt int",
 R"sql(SELECT CONVERT(char(13), AutoSendDate, 120) AS Hour, COUNT(*) AS Cnt
FROM Sms_Sms
WHERE Send_FeedBack = 0 AND AutoSendDate >= :Ar_From
GROUP BY CONVERT(char(13), AutoSendDate, 120))sql",
 R"sql(SELECT substr(AutoSendDate, 1, 13) AS Hour, COUNT(*) AS Cnt
FROM Sms_Sms
WHERE Send_FeedBack = 0 AND AutoSendDate >= :Ar_From
GROUP BY 1)sql", 15},

{"qrStatusCredit", K::Query, "Ar_From datetime", "At datetime, Credit float",
 R"sql(SELECT At, Credit FROM Tessaly_CreditHistory WHERE At >= :Ar_From ORDER BY At)sql",
 SameText, 15},

// Message rows of the working states whose date-time text cannot be read (only the embedded
// database can hold one: a SQL Server date-time column always holds a date).
{"qrUnreadableDates", K::Query, "", "Sms_Id int, ColumnName text(20), Value text(100)",
 R"sql(SELECT Sms_Id, CAST(NULL AS nvarchar(20)) AS ColumnName, CAST(NULL AS nvarchar(100)) AS Value
FROM SMS_SMS WHERE 1 = 0)sql",
 R"sql(SELECT Sms_Id, 'AutoSendDate' AS ColumnName, AutoSendDate AS Value FROM Sms_Sms
WHERE Send_FeedBack IN (0, 2, 5, 7, 10) AND IsReadableDate(AutoSendDate) = 0
UNION ALL
SELECT Sms_Id, 'SendDate', SendDate FROM Sms_Sms
WHERE Send_FeedBack IN (0, 2, 5, 7, 10) AND IsReadableDate(SendDate) = 0
UNION ALL
SELECT Sms_Id, 'Send_FeedDate', Send_FeedDate FROM Sms_Sms
WHERE Send_FeedBack IN (0, 2, 5, 7, 10) AND IsReadableDate(Send_FeedDate) = 0
UNION ALL
SELECT Sms_Id, 'DeliveryDate', DeliveryDate FROM Sms_Sms
WHERE Send_FeedBack IN (0, 2, 5, 7, 10) AND IsReadableDate(DeliveryDate) = 0
ORDER BY Sms_Id)sql"},

// ------------------------------------------------------------------ inbox
{"qrMaxWebID", K::Query, "Ar_SMSNumber text", "xDescription text(300)",
 R"sql(SELECT xDescription FROM Str_Config WHERE xValue = :Ar_SMSNumber)sql",
 SameText},

// Upsert of a line's last inbox ID: key and value are held as nvarchar(50).
{"cmUpdateMaxWebID", K::Command, "Ar_SMSNumber text, Ar_Desc text", "",
 R"sql(SET NOCOUNT ON;
DECLARE @Key nvarchar(50) = :Ar_SMSNumber;
DECLARE @Desc nvarchar(50) = :Ar_Desc;
INSERT INTO Str_Config (xValue, xDescription)
SELECT @Key, @Desc WHERE NOT EXISTS (SELECT 1 FROM Str_Config WHERE xValue = @Key);
UPDATE Str_Config SET xDescription = @Desc WHERE xValue = @Key)sql",
 R"sql(INSERT INTO Str_Config (xValue, xDescription)
SELECT substr(:Ar_SMSNumber, 1, 50), substr(:Ar_Desc, 1, 50)
WHERE NOT EXISTS (SELECT 1 FROM Str_Config WHERE xValue = substr(:Ar_SMSNumber, 1, 50));
UPDATE Str_Config SET xDescription = substr(:Ar_Desc, 1, 50) WHERE xValue = substr(:Ar_SMSNumber, 1, 50))sql"},

{"Sp_Sms_AnalyzSMS", K::StoredProc,
 "@Msg text, @Ar_Phone text, @Ar_RecKind int, @Ar_Time text, @Ar_CharCount int, @Ar_UnicodeMsg int, "
 "@Ar_Web_ID int, @Ar_SMSNumber text, @IdOut int out", "",
 R"sql(EXEC Sms_AnalyzSMS @Msg = :Msg, @Ar_Phone = :Ar_Phone, @Ar_RecKind = :Ar_RecKind, @Ar_Time = :Ar_Time,
     @Ar_CharCount = :Ar_CharCount, @Ar_UnicodeMsg = :Ar_UnicodeMsg, @Ar_Web_ID = :Ar_Web_ID,
     @Ar_SMSNumber = :Ar_SMSNumber, @IdOut = :IdOut OUTPUT)sql",
 R"sql(Sms_AnalyzSMS)sql"},

// ------------------------------------------------------------------ server status and credit
{"cmServer", K::Command, "Ar_Active int", "",
 R"sql(SET NOCOUNT ON;
INSERT INTO Str_Config (xValue, xDescription)
SELECT 'SMS_Status', '0' WHERE NOT EXISTS (SELECT 1 FROM Str_Config WHERE xValue = 'SMS_Status');
UPDATE Str_Config SET xDescription = :Ar_Active WHERE xValue = 'SMS_Status')sql",
 R"sql(INSERT INTO Str_Config (xValue, xDescription)
SELECT 'SMS_Status', '0' WHERE NOT EXISTS (SELECT 1 FROM Str_Config WHERE xValue = 'SMS_Status');
UPDATE Str_Config SET xDescription = CAST(:Ar_Active AS TEXT) WHERE xValue = 'SMS_Status')sql"},

// The credit text is held as varchar(50): a longer answer is stored cut to 50 characters.
{"cmUpdateCharj", K::Command, "Ar_xValue text", "",
 R"sql(SET NOCOUNT ON;
DECLARE @Value varchar(50) = :Ar_xValue;
INSERT INTO Str_Config (xValue, xDescription)
SELECT 'SMS_Charj', '0' WHERE NOT EXISTS (SELECT 1 FROM Str_Config WHERE xValue = 'SMS_Charj');
UPDATE Str_Config SET xDescription = @Value WHERE xValue = 'SMS_Charj')sql",
 R"sql(INSERT INTO Str_Config (xValue, xDescription)
SELECT 'SMS_Charj', '0' WHERE NOT EXISTS (SELECT 1 FROM Str_Config WHERE xValue = 'SMS_Charj');
UPDATE Str_Config SET xDescription = substr(CAST(:Ar_xValue AS TEXT), 1, 50) WHERE xValue = 'SMS_Charj')sql"},

// ------------------------------------------------------------------ settings and generator
{"tSmsSetup", K::Table, "",
 "Proxy_Use int, Proxy_IP text(20), Proxy_Port int, Proxy_UserName text(50), Proxy_Password text(50), "
 "Balance float, Farsi float, English float, LastSMSID float, FirstSms text(1000), EndSms text(1000), "
 "ActiveSmsServer int, ActiveIVRServer int, ActiveAutoSms int, StatusRecive int, ISOFF int",
 R"sql(SELECT * FROM Sms_Setup)sql",
 SameText},

{"spIOSMS", K::StoredProc, "", "",
 R"sql(EXEC IO_SMSGenerate)sql",
 R"sql(IO_SMSGenerate)sql", 1000},

// ------------------------------------------------------------------ receipts
{"qrFishBoofe", K::Query, "",
 "fish_id int, fishDate datetime, fishdate_shamsi text(10), xDate datetime, xDate_shamsi text(10), xPrint int, "
 "rooz text(8), " STUDENT_COLUMN_TYPES,
 "SELECT f.fish_id, f.FishDate AS fishDate, dbo.Str_MiladiToShamsiStr(f.FishDate) AS fishdate_shamsi,\n"
 "       f.xDate, dbo.Str_MiladiToShamsiStr(f.xDate) AS xDate_shamsi, f.xPrint,\n       " ROOZ_CASE("N", "weekday") ",\n       "
 STUDENT_COLUMNS "\n"
 "FROM Ans_BoofeFishes f\nINNER JOIN vwStudentList v ON v.Student_Id = f.student_id\nWHERE f.xPrint = 0",
 "SELECT f.fish_id, f.FishDate AS fishDate, Str_MiladiToShamsiStr(f.FishDate) AS fishdate_shamsi,\n"
 "       f.xDate, Str_MiladiToShamsiStr(f.xDate) AS xDate_shamsi, f.xPrint,\n       " ROOZ_CASE("", "'weekday'") ",\n       "
 STUDENT_COLUMNS "\n"
 "FROM Ans_BoofeFishes f\nINNER JOIN vwStudentList v ON v.Student_Id = f.student_id\nWHERE f.xPrint = 0"},

// Counts one print of the receipt, then selects the student's tokens of the receipt's day
// (produced for the server's own use; the gateway reads nothing back).
{"updateFish", K::Query, "ar_fishid int", "",
 R"sql(SET NOCOUNT ON;
UPDATE Ans_BoofeFishes SET xPrint = xPrint + 1 WHERE fish_id = :ar_fishid;
SELECT j.* FROM Ans_Jeton j
INNER JOIN Ans_BoofeFishes f ON f.student_id = j.Student_Id AND f.FishDate = j.jetondate
WHERE f.fish_id = :ar_fishid)sql",
 R"sql(UPDATE Ans_BoofeFishes SET xPrint = xPrint + 1 WHERE fish_id = :ar_fishid;
SELECT j.* FROM Ans_Jeton j
INNER JOIN Ans_BoofeFishes f ON f.student_id = j.Student_Id AND f.FishDate = j.jetondate
WHERE f.fish_id = :ar_fishid)sql"},
};
// clang-format on
}

const std::vector<StatementDef>& StatementTable()
{
    return kStatements;
}

const StatementDef& FindStatementDef(const QString& name)
{
    for (const StatementDef& d : kStatements)
        if (name.compare(QLatin1String(d.name), Qt::CaseInsensitive) == 0)
            return d;
    throw DatabaseError(QStringLiteral("no statement named %1").arg(name));
}

namespace {
// The type words of a declaration and what each is to a parameter and to a result column.
struct TypeWord {
    const char* word;
    QMetaType::Type parameter;
    TColumnDef::Type column;
};
constexpr TypeWord kTypeWords[] = {
    {"int", QMetaType::Int, TColumnDef::Int},
    {"float", QMetaType::Double, TColumnDef::Float},
    {"datetime", QMetaType::QDateTime, TColumnDef::DateTime},
    {"text", QMetaType::QString, TColumnDef::Text},
};

struct Decl {
    QString name;
    const TypeWord* type = nullptr;
    int width = 0;
    bool out = false;
};

const TypeWord* typeWordOf(const QString& word)
{
    for (const TypeWord& t : kTypeWords)
        if (word == QLatin1String(t.word))
            return &t;
    return nullptr;
}

std::vector<Decl> parseDecls(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(@?\\w+)\\s+(\\w+)(?:\\((\\d+)\\))?(\\s+out)?$"));
    std::vector<Decl> out;
    for (const QString& raw : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString item = raw.trimmed();
        if (item.isEmpty())
            continue;
        const QRegularExpressionMatch m = re.match(item);
        const TypeWord* type = m.hasMatch() ? typeWordOf(m.captured(2)) : nullptr;
        if (!type)
            throw DatabaseError(QStringLiteral("bad declaration '%1' in the statement table").arg(item));
        out.push_back({m.captured(1), type, m.captured(3).toInt(), m.hasCaptured(4)});
    }
    return out;
}
}

std::vector<TParameter> ParseParamDeclarations(const QString& text)
{
    std::vector<TParameter> out;
    for (const Decl& d : parseDecls(text)) {
        TParameter p;
        p.Name = d.name;
        p.Output = d.out;
        p.DataType = d.type->parameter;
        out.push_back(p);
    }
    return out;
}

std::vector<TColumnDef> ParseColumnDeclarations(const QString& text)
{
    std::vector<TColumnDef> out;
    for (const Decl& d : parseDecls(text)) {
        TColumnDef c;
        c.name = d.name;
        c.width = d.width;
        c.type = d.type->column;
        out.push_back(c);
    }
    return out;
}
