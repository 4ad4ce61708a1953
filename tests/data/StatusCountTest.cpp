// The status page's count of sent messages per hour, code and reference on the embedded
// database: the same groups as a plain count of every code but 0, read from the one index of
// the messages; and a database made with the earlier two indexes gets that index when a
// connection that may write opens it.
#include "SmsStoreFixture.h"
#include "data/StatusStore.h"
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <tuple>

namespace {
using Group = std::tuple<QString, QString, int, qint64>;  // hour, code as text, no reference, count

QList<Group> groups(QSqlQuery&& q)
{
    QList<Group> out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).isNull() ? QStringLiteral("NULL") : q.value(1).toString(),
            q.value(2).toInt(), q.value(3).toLongLong()});
    std::sort(out.begin(), out.end());
    return out;
}

QStringList indexesOfMessages(EmbeddedDb& db)
{
    QSqlQuery q(db.db());
    q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Sms_Sms' "
                          "AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}
}

TEST_F(SmsStoreTest, StatusCountEqualsAPlainCountForEveryCodeAndBoundary)
{
    // From 2026-03-10 00 to before 2026-03-11 00: the edges, codes that are rare or odd, rows
    // with and without a provider reference.
    struct Row {
        QVariant code;
        const char* sendDate;
        QVariant ref;
    };
    const Row rows[] = {
        {2, "2026-03-10 00:00:00", 501}, {2, "2026-03-10 00:59:59.999", 502}, {2, "2026-03-10 01:00:00", {}},
        {3, "2026-03-10 13:30:00", 503}, {6, "2026-03-10 13:31:00", {}}, {6, "2026-03-10 13:32:00", 504},
        {10, "2026-03-10 23:59:59.999", {}}, {10, "2026-03-10 23:00:00", {}}, {0, "2026-03-10 12:00:00", {}},
        {-1, "2026-03-10 12:00:00", {}}, {255, "2026-03-10 12:00:00", 505}, {QVariant(), "2026-03-10 12:00:00", {}},
        {2, "2026-03-09 23:59:59.999", 506}, {2, "2026-03-11 00:00:00", 507}, {3, "2025-03-10 12:00:00", 508},
        {7, "2026-03-10 08:15:00", 509}, {7, "2026-03-10 08:45:00", 510}, {5, "2026-03-10 08:30:00", {}}};
    for (const Row& r : rows)
        addSms({{"Send_FeedBack", r.code}, {"SendDate", QString::fromLatin1(r.sendDate)}, {"Send_RefCode", r.ref}});

    TStatement* count = dm.CreateStatement(QStringLiteral("qrStatusSent"));
    count->ParamByName(QStringLiteral("Ar_From")).setValue(QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
    count->ParamByName(QStringLiteral("Ar_To")).setValue(QDateTime(QDate(2026, 3, 11), QTime(0, 0)));
    count->Open();
    QList<Group> read;
    for (count->First(); !count->Eof(); count->Next())
        read.append({count->FieldByName(QStringLiteral("Hour")).AsString(),
            count->FieldByName(QStringLiteral("Send_FeedBack")).AsString(),
            count->FieldByName(QStringLiteral("NoRef")).AsInteger(), count->FieldByName(QStringLiteral("Cnt")).AsInt64()});
    std::sort(read.begin(), read.end());

    QSqlQuery plain(db.db());
    ASSERT_TRUE(plain.exec(QStringLiteral(
        "SELECT substr(SendDate, 1, 13), Send_FeedBack, Send_RefCode IS NULL, COUNT(*) FROM Sms_Sms "
        "WHERE substr(SendDate, 1, 13) >= '2026-03-10 00' AND substr(SendDate, 1, 13) < '2026-03-11 00' "
        "AND Send_FeedBack <> 0 GROUP BY 1, 2, 3")));
    const QList<Group> expected = groups(std::move(plain));
    EXPECT_EQ(read, expected);
    EXPECT_EQ(read.size(), 10);  // the rows above fall into ten groups
}

TEST_F(SmsStoreTest, StatusCountReadsTheIndexOfTheMessagesAlone)
{
    TStatement* count = dm.CreateStatement(QStringLiteral("qrStatusSent"));
    QSqlQuery plan(db.db());
    ASSERT_TRUE(plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + count->SqliteText()));
    plan.bindValue(QStringLiteral(":Ar_From"), QStringLiteral("2026-03-10 00:00:00"));
    plan.bindValue(QStringLiteral(":Ar_To"), QStringLiteral("2026-03-11 00:00:00"));
    ASSERT_TRUE(plan.exec()) << plan.lastError().text().toStdString();
    QStringList steps;
    while (plan.next())
        steps << plan.value(3).toString();
    ASSERT_FALSE(steps.isEmpty());
    // The range of each code's rows is read from the index (so the loop below has steps to check).
    EXPECT_TRUE(steps.filter(QStringLiteral("USING COVERING INDEX Sms_Sms_State (Send_FeedBack=? AND SendDate>? AND SendDate<?)")).size() == 1)
        << steps.join(QLatin1Char('\n')).toStdString();
    for (const QString& step : steps) {
        // Every look into the messages goes through the index, without the table's rows.
        if (step.contains(QStringLiteral("Sms_Sms")) || step.startsWith(QStringLiteral("SEARCH s")) ||
            step.startsWith(QStringLiteral("SCAN s")))
            EXPECT_TRUE(step.contains(QStringLiteral("USING COVERING INDEX Sms_Sms_State"))) << step.toStdString();
    }
}

TEST_F(SmsStoreTest, AnEarlierDatabaseGetsTheOneIndexOfTheMessagesWhenOpenedForWriting)
{
    dm.Close();
    db.exec("DROP INDEX Sms_Sms_State");
    db.exec("CREATE INDEX Sms_Sms_FeedBack ON Sms_Sms (Send_FeedBack)");
    db.exec("CREATE INDEX Sms_Sms_SendHour ON Sms_Sms (substr(SendDate, 1, 13), Send_FeedBack, Send_RefCode IS NULL)");
    addSms({{"Send_FeedBack", 2}, {"SendDate", DbText(minutesAgo(5))}, {"Send_RefCode", 1}});
    const QStringList earlier {QStringLiteral("Sms_Sms_FeedBack"), QStringLiteral("Sms_Sms_SendHour")};

    // The status page's read-only connection changes nothing.
    TDMMain reader;
    reader.ReadOnly = true;
    ASSERT_TRUE(ConnectDatabase(&reader, QStringLiteral("InitPrg.ini"), QStringLiteral("DataBase")));
    reader.Close();
    EXPECT_EQ(indexesOfMessages(db), earlier);

    ASSERT_TRUE(ConnectDatabase(&dm, QStringLiteral("InitPrg.ini"), QStringLiteral("DataBase")))
        << dm.LastConnectError.toStdString();
    EXPECT_EQ(indexesOfMessages(db), QStringList {QStringLiteral("Sms_Sms_State")});
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack = 2").toInt(), 1);

    // Opened again: nothing left to do.
    dm.Close();
    ASSERT_TRUE(ConnectDatabase(&dm, QStringLiteral("InitPrg.ini"), QStringLiteral("DataBase")));
    EXPECT_EQ(indexesOfMessages(db), QStringList {QStringLiteral("Sms_Sms_State")});
}
