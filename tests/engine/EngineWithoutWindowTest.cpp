// The work cycle run by the engine alone, with a recording operator: no window, no widget.
#include "common/DispatchTexts.h"
#include "common/EmbeddedDb.h"
#include "common/FakeOperator.h"
#include "common/HeadlessEngine.h"
#include "common/LogCapture.h"
#include "common/ProviderSim.h"
#include "common/ReadOnlyDb.h"
#include "engine/GatewayEngine.h"
#include "util/IniFile.h"
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

TEST(EngineWithoutWindow, AMainTickSendsPollsAndRecordsTheCredit)
{
    Headless h(QJsonObject {{"credit", QJsonObject {{"default", "125000"}}},
        {"delivery", QJsonObject {{"default", QJsonArray {QJsonObject {{"after_s", 0}, {"state", "SentToMobile"}}}}}}});
    const int a = h.AddDue(QStringLiteral("09121111111"));
    const int b = h.AddDue(QStringLiteral("09122222222"));
    h.engine->ConnectAtStartUp(nullptr);
    ASSERT_TRUE(h.op.connected);
    EXPECT_EQ(h.Config(QStringLiteral("SMS_Status")), "1");

    h.engine->TimerMainTimer();

    EXPECT_EQ(h.op.confirmations, QList<int> {2});
    EXPECT_EQ(h.FeedBack(a), 3) << "accepted, then reported delivered in the same tick";
    EXPECT_EQ(h.FeedBack(b), 3);
    EXPECT_EQ(h.Config(QStringLiteral("SMS_Charj")), "125000");
    EXPECT_TRUE(h.op.statusTexts.contains(QStringLiteral("بررسي کيت ها ...")));
    EXPECT_TRUE(h.engine->TimerMain.Enabled());
    EXPECT_EQ(h.engine->SendBusy, 0);
    EXPECT_TRUE(h.op.errorBoxes.isEmpty());
}

TEST(EngineWithoutWindow, ADeclinedConfirmationPausesSendingUntilTheResumeTimer)
{
    Headless h;
    const int a = h.AddDue(QStringLiteral("09121111111"));
    h.op.confirmAnswer = false;

    h.engine->SendPendingMessages();

    EXPECT_EQ(h.FeedBack(a), 0);
    EXPECT_TRUE(h.engine->SendPaused);
    EXPECT_TRUE(h.op.sendPaused) << "the operator is shown the pause";
    EXPECT_TRUE(h.engine->Timer_cbSend.Enabled());
    EXPECT_FALSE(h.engine->SendingGateOpen());

    h.engine->Timer_cbSendTimer();
    EXPECT_FALSE(h.engine->SendPaused);
    EXPECT_FALSE(h.op.sendPaused);
    EXPECT_FALSE(h.engine->Timer_cbSend.Enabled());
}

TEST(EngineWithoutWindow, AnErrorEscapingATickReachesTheOperatorsErrorBox)
{
    Headless h;
    h.db.exec(QStringLiteral("DROP TABLE Sms_SmsNumber"));
    h.engine->TimerMain.OnTimer = [&] { h.engine->SendPendingMessages(); };

    h.engine->TimerMain.Fire();

    ASSERT_EQ(h.op.errorBoxes.size(), 1);
    EXPECT_TRUE(h.op.errorBoxes.first().contains(QStringLiteral("cm_SetNumber")))
        << h.op.errorBoxes.first().toStdString();
}

TEST(EngineWithoutWindow, ReceiptsArePrintedAndCountedOnlyWithATemplate)
{
    Headless h;
    h.db.exec(
        QStringLiteral("INSERT INTO Ans_Student (Student_Id, Name, Family, Code) VALUES (1, 'Ali', 'Ahmadi', 101)"));
    h.db.exec(QStringLiteral("INSERT INTO Ans_BoofeFishes (student_id, FishDate, xDate, xPrint) VALUES (1, ?, ?, 0)"),
        {DbText(h.db.now()), DbText(h.db.now())});
    const int fish = h.db.scalar(QStringLiteral("SELECT MAX(fish_id) FROM Ans_BoofeFishes")).toInt();

    h.receipts.templatePresent = false;
    h.engine->PrintPendingReceipts();
    EXPECT_TRUE(h.receipts.printed.isEmpty());
    EXPECT_EQ(h.db.scalar(QStringLiteral("SELECT xPrint FROM Ans_BoofeFishes")).toInt(), 0);

    h.receipts.templatePresent = true;
    h.engine->PrintPendingReceipts();
    EXPECT_EQ(h.receipts.printed, QList<int> {fish});
    EXPECT_EQ(h.db.scalar(QStringLiteral("SELECT xPrint FROM Ans_BoofeFishes")).toInt(), 1);
}

TEST(EngineWithoutWindow, ALockedDatabaseAtTheStartOfATickDoesNotStopTheCycleForGood)
{
    Headless h;
    h.engine->ConnectAtStartUp(nullptr);
    ASSERT_TRUE(h.engine->TimerMain.Enabled());
    // Another program holds the write lock longer than the gateway waits for it.
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-program"));
    other.setDatabaseName(h.db.databaseFile());
    ASSERT_TRUE(other.open());
    QSqlQuery(other).exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    ASSERT_TRUE(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));

    h.engine->TimerMain.Fire();  // its first write, the line assignment, cannot wait long enough
    EXPECT_EQ(h.op.errorBoxes.size(), 1);
    EXPECT_FALSE(h.op.loggedErrors.isEmpty());
    EXPECT_EQ(h.engine->SendBusy, 0);
    EXPECT_TRUE(h.engine->TimerMain.Enabled()) << "the next tick comes";
    EXPECT_TRUE(h.engine->TimerCheckWeb.Enabled());
    EXPECT_TRUE(h.engine->TimerRecSms.Enabled());

    h.engine->TimerMain.Fire();  // still locked: no second box
    EXPECT_EQ(h.op.errorBoxes.size(), 1);
    EXPECT_TRUE(h.engine->TimerMain.Enabled());

    QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other-program"));
    const int id = h.AddDue(QStringLiteral("09121111111"));
    h.engine->TimerMain.Fire();
    EXPECT_EQ(h.sim.Requests(QStringLiteral("SendMessage")).size(), 1);
    EXPECT_NE(h.FeedBack(id), 0) << "accepted";
    EXPECT_NE(h.FeedBack(id), 10);
}

// A row another program wrote with a date-time no reading accepts (possible in a database made
// before the schema refused them) is left out and reported once; the others still go out.
TEST(EngineWithoutWindow, AnUnreadableDateLeavesOnlyItsRowBehind)
{
    struct Case {
        const char* column;
        int feedBack;  // the bad row's state
    };
    const std::vector<Case> cases = {
        {"AutoSendDate", 0},
        {"SendDate", 0},
        {"DeliveryDate", 0},
        {"SendDate", 2},
        {"DeliveryDate", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " in state " + std::to_string(c.feedBack));
        Headless h(QJsonObject {{"delivery",
            QJsonObject {{"default", QJsonArray {QJsonObject {{"after_s", 0}, {"state", "SentToMobile"}}}}}}});
        h.db.exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        const int bad = h.AddDue(QStringLiteral("09120000000"));
        h.db.exec(QStringLiteral("UPDATE Sms_Sms SET %1 = '1403/02/31 10:00', Send_FeedBack = ? WHERE Sms_Id = ?")
                      .arg(QLatin1String(c.column)),
            {c.feedBack, bad});
        h.db.exec(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
        const int good = h.AddDue(QStringLiteral("09121111111"));
        h.engine->ConnectAtStartUp(nullptr);

        h.engine->TimerMainTimer();
        h.engine->TimerMainTimer();

        EXPECT_EQ(h.FeedBack(good), 3) << "sent and polled although another row cannot be read";
        EXPECT_EQ(h.FeedBack(bad), c.feedBack) << "the unreadable row is left as it is";
        const QString report = QStringLiteral("تاريخ نامعتبر در پيام شماره %1 (%2)").arg(bad).arg(c.column);
        EXPECT_EQ(h.op.statusTexts.count(report), 1) << "reported once, not on every tick";
        EXPECT_TRUE(h.op.errorBoxes.isEmpty());
        EXPECT_TRUE(h.engine->TimerMain.Enabled());
    }
}

TEST(EmbeddedSchema, RefusesADateTimeItCannotRead)
{
    EmbeddedDb db;
    struct Case {
        const char* value;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"2024-03-01 10:20:30", true},
        {"2024-03-01 10:20:30.125", true},
        {"2024-02-30 10:20:30", false},
        {"2024-03-01", false},
        {"2024-03-01T10:20:30", false},
        {"1403/02/31 10:00", false},
        {"2024-03-01 24:00:00", false},
        {"yesterday", false},
        {"", false},
        // Fields out of range, which SQLite cannot read at all (no date rather than another one).
        {"2024-13-01 10:20:30", false},
        {"2024-00-01 10:20:30", false},
        {"2024-03-00 10:20:30", false},
        {"2024-03-32 10:20:30", false},
        {"2024-03-01 25:20:30", false},
        {"2024-03-01 10:60:30", false},
        {"2024-03-01 10:20:60", false},
        {"2024-02-29 10:20:30", true},
        {"2023-02-29 10:20:30", false},
        {"2024-03-01 10:20:30.000", true},
        {"2024-03-01 10:20:30.5", false},
        {"2024-03-01 10:20:30Z", false},
        {"2024-03-01 10:20:30Z   ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        for (const char* column : {"SendDate", "Send_FeedDate", "AutoSendDate", "DeliveryDate"}) {
            QSqlQuery q(db.db());
            q.prepare(QStringLiteral("INSERT INTO Sms_Sms (Phone, %1) VALUES ('0912', ?)").arg(QLatin1String(column)));
            q.addBindValue(QString::fromLatin1(c.value));
            EXPECT_EQ(q.exec(), c.accepted) << column;
        }
    }
    QSqlQuery q(db.db());
    EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO Sms_Sms (Phone, SendDate) VALUES ('0912', NULL)")));
}

// The receipt pass with a print dialog: the dialog lets the event loop run, so a second pass
// may be asked for while it is open; it must not print the same receipt again. A cancelled
// dialog leaves the receipt pending for the next pass.
TEST(EngineWithoutWindow, ReceiptPassWithAPrintDialog)
{
    Headless h;
    h.db.exec(QStringLiteral("INSERT INTO Ans_Student (Student_Id, Name, Family) VALUES (1, 'Ali', 'Ahmadi')"));
    for (int i = 0; i < 2; ++i)
        h.db.exec(QStringLiteral("INSERT INTO Ans_BoofeFishes (student_id, FishDate, xDate, xPrint) VALUES (1, ?, ?, 0)"),
            {DbText(h.db.now()), DbText(h.db.now())});
    const auto prints = [&] {
        return h.db.scalar(QStringLiteral("SELECT group_concat(xPrint) FROM Ans_BoofeFishes ORDER BY fish_id")).toString();
    };

    h.receipts.onPrint = [&](const ReceiptRow&) { return false; };
    h.engine->PrintPendingReceipts();
    EXPECT_TRUE(h.receipts.printed.isEmpty());
    EXPECT_EQ(prints(), QStringLiteral("0,0")) << "cancelled: pending until the next pass";

    h.receipts.onPrint = [&](const ReceiptRow&) {
        h.engine->PrintPendingReceipts();  // a nested tick while the dialog is open
        return true;
    };
    h.engine->PrintPendingReceipts();
    EXPECT_EQ(h.receipts.printed.size(), 2);
    EXPECT_EQ(prints(), QStringLiteral("1,1")) << "each receipt printed and counted once";
}

namespace {
const QString kUnusableTemplate = QStringLiteral("قالب چاپ فيش قابل استفاده نيست: BoofeFish.fr3");
}

// A receipt template that cannot be used is told as a warning balloon, which stays in sight (the
// main tick writes status panel 1 over at once), and in the log: once per change of the file,
// not on every tick.
TEST(EngineWithoutWindow, AnUnusableReceiptTemplateIsToldOncePerChangeOfTheFile)
{
    LogCapture log(Log::Level::Info);
    Headless h;
    h.engine->ConnectAtStartUp(nullptr);
    ASSERT_TRUE(QDir().mkpath(h.db.folder() + QStringLiteral("pRep")));
    QFile file(h.db.folder() + QStringLiteral("pRep/BoofeFish.fr3"));
    int version = 0;
    const auto writeTemplate = [&] {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The same size each time: a new time alone tells the change.
        file.write(QByteArray("broken template, version ") + QByteArray::number(++version));
        file.flush();
        EXPECT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(version), QFileDevice::FileModificationTime));
        file.close();
    };
    const auto told = [&] {
        int n = 0;
        for (const FakeOperator::Balloon& b : h.op.balloons) {
            if (b.text != kUnusableTemplate)
                continue;
            ++n;
            EXPECT_EQ(b.title, QStringLiteral("Qalix SMS"));
            EXPECT_EQ(b.icon, bitWarning);
            EXPECT_EQ(b.seconds, 10);
        }
        return n;
    };
    const auto ticks = [&](int n) {
        for (int i = 0; i < n; ++i)
            h.engine->TimerMainTimer();
    };
    writeTemplate();
    h.receipts.loadError = QStringLiteral("the receipt template has no body");

    ticks(3);
    EXPECT_EQ(told(), 1);
    EXPECT_EQ(log.LinesWith(QStringLiteral("receipts are not printed and stay pending")).size(), 1);

    writeTemplate();  // changed, still unusable
    ticks(3);
    EXPECT_EQ(told(), 2);
    // The log holds the same warning within ten minutes once (its repeat is counted).
    EXPECT_EQ(log.LinesWith(QStringLiteral("receipts are not printed and stay pending")).size(), 1);

    // Usable for a tick, then unusable again without a change of the file: told again.
    h.receipts.loadError.clear();
    ticks(1);
    h.receipts.loadError = QStringLiteral("the receipt template has no body");
    ticks(2);
    EXPECT_EQ(told(), 3);
    EXPECT_TRUE(h.op.errorBoxes.isEmpty());
}

namespace {
// Queues one due message in the database file `file` through a connection of its own.
int queueIn(const QString& file, const QString& phone, const QDateTime& now)
{
    int id = 0;
    {
        QSqlDatabase w = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("backup-writer"));
        w.setDatabaseName(file);
        EXPECT_TRUE(w.open());
        QSqlQuery q(w);
        q.prepare(QStringLiteral("INSERT INTO Sms_Sms (Phone, Msg, SMSNumber, Send_FeedBack, TryNo, TryMax, "
                                 "AutoSendDate, IsNeedDelivery) VALUES (?, 'restored', '3000', 0, 0, 3, ?, 0)"));
        q.addBindValue(phone);
        q.addBindValue(DbText(now));
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        id = q.lastInsertId().toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("backup-writer"));
    return id;
}

// A copy of the database file `file` as another program would make it: everything committed.
void backUp(const QString& file, const QString& copy)
{
    {
        QSqlDatabase b = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("backup-maker"));
        b.setDatabaseName(file);
        EXPECT_TRUE(b.open());
        QSqlQuery q(b);
        EXPECT_TRUE(q.exec(QStringLiteral("VACUUM INTO '%1'").arg(copy))) << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("backup-maker"));
}

QString feedBackIn(const QString& file, int id)
{
    return ReadOnlyScalar(file, QStringLiteral("SELECT Send_FeedBack FROM Sms_Sms WHERE Sms_Id = %1").arg(id));
}

// Sent and accepted: neither due (0) nor without an answer (10); the delivery poll of the same
// tick may have moved it on.
bool acceptedIn(const QString& file, int id)
{
    const QString code = feedBackIn(file, id);
    return !code.isEmpty() && code != QLatin1String("0") && code != QLatin1String("10");
}
}

// The embedded database file moved away, restored from a backup, and replaced under the running
// gateway: it follows the file at its path, creates none, and sends what the new file queues.
TEST(EngineWithoutWindow, TheDatabaseFileAtItsPathIsFollowed)
{
    LogCapture log(Log::Level::Info);
    Headless h;
    h.engine->ConnectAtStartUp(nullptr);
    h.engine->TimerMain.Fire();
    ASSERT_TRUE(h.op.errorBoxes.isEmpty());
    const QString file = h.db.databaseFile();
    const QString backup = file + QStringLiteral(".backup");
    backUp(file, backup);
    const int restoredId = queueIn(backup, QStringLiteral("09121111111"), h.db.now());
    h.db.db().close();  // only the gateway has the file open from here on

    // Moved away: said in the log, tried again at every tick, and no file is created at the path.
    ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".moved")));
    h.engine->TimerMain.Fire();
    h.engine->TimerMain.Fire();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(log.LinesWith(QStringLiteral("is gone")).size(), 1);
    EXPECT_GE(log.LinesWith(QStringLiteral("the file does not exist")).size(), 2) << log.Text().toStdString();
    EXPECT_EQ(h.op.errorBoxes.size(), 1) << "one box for a failure that lasts";
    EXPECT_TRUE(h.engine->TimerMain.Enabled());
    EXPECT_TRUE(h.sim.Requests(QStringLiteral("SendMessage")).isEmpty());

    // The backup restored in its place: the next tick opens it and sends the message it queues.
    ASSERT_TRUE(QFile::rename(backup, file));
    h.engine->TimerMain.Fire();
    EXPECT_EQ(h.sim.Requests(QStringLiteral("SendMessage")).size(), 1);
    EXPECT_TRUE(acceptedIn(file, restoredId)) << feedBackIn(file, restoredId).toStdString();

    // Replaced by another file while open: closed, opened again, its queued message sent.
    const QString other = file + QStringLiteral(".other");
    backUp(file, other);
    const int otherId = queueIn(other, QStringLiteral("09122222222"), h.db.now());
    ASSERT_TRUE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()) == 0);
    h.engine->TimerMain.Fire();
    EXPECT_EQ(log.LinesWith(QStringLiteral("was replaced by another file")).size(), 1) << log.Text().toStdString();
    EXPECT_EQ(h.sim.Requests(QStringLiteral("SendMessage")).size(), 2) << log.Text().toStdString();
    EXPECT_TRUE(acceptedIn(file, otherId)) << feedBackIn(file, otherId).toStdString();
    EXPECT_EQ(log.LinesWith(QStringLiteral("database opened again")).size(), 1);
    // The old file's write-ahead log is kept aside, never read into the file that took the path.
    EXPECT_EQ(log.LinesWith(QStringLiteral("write-ahead log is kept as")).size(), 2) << log.Text().toStdString();
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList({QStringLiteral("*-wal.orphaned-*")}).size(), 2);
}
