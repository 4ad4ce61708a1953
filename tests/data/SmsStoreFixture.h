#pragma once
// Both data modules connected to a fresh embedded database through InitPrg.ini.
#include "common/EmbeddedDb.h"
#include "data/ConnectDatabase.h"
#include "data/TDMMain.h"
#include "data/TDMSmsServer.h"
#include <QStringList>
#include <gtest/gtest.h>

class SmsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ConnectDatabase(&dm, QStringLiteral("InitPrg.ini"), QStringLiteral("DataBase")))
            << dm.LastConnectError.toStdString();
    }

    QDateTime now() const { return db.now(); }
    QDateTime minutesAgo(int m) const { return db.now().addSecs(-60 * m); }

    // The values of one column over all rows of an open statement, as texts.
    static QStringList column(TStatement* s, const QString& name)
    {
        QStringList out;
        for (s->First(); !s->Eof(); s->Next())
            out << s->FieldByName(name).AsString();
        return out;
    }

    // A message row with sensible defaults, overridden by the given columns.
    int addSms(QVariantMap columns)
    {
        const QVariantMap defaults {{"Phone", "09120000001"}, {"Msg", "hello"}, {"SMSNumber", "30001234"},
            {"Send_FeedBack", 0}, {"TryNo", 0}, {"TryMax", 3}, {"AutoSendDate", db.now()}, {"IsValid", 0},
            {"IsNeedDelivery", 1}};
        for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it)
            if (!columns.contains(it.key()))
                columns.insert(it.key(), it.value());
        return db.insertSms(columns);
    }

    void addLine(const QString& number, const QString& user, const QString& password, const QVariant& blackList = {})
    {
        db.exec("INSERT INTO Sms_SmsNumber (SMSNumber, UserName, Password, SMSNumber_BlackList) VALUES (?, ?, ?, ?)",
            {number, user, password, blackList});
    }

    QVariant smsValue(int id, const QString& column)
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM Sms_Sms WHERE Sms_Id = ?").arg(column), {id});
    }

    // The message IDs of a list of rows (outcomes, delivery answers).
    template <typename Row>
    static QList<qint64> idsOf(const QList<Row>& rows)
    {
        QList<qint64> ids;
        for (const Row& r : rows)
            ids << r.Sms_Id;
        return ids;
    }

    // Each given column of the rows `a` holds what it holds in the rows `b`, place by place.
    void expectSameRows(const QList<qint64>& a, const QList<qint64>& b, const QStringList& columns)
    {
        ASSERT_EQ(a.size(), b.size());
        for (qsizetype i = 0; i < a.size(); ++i)
            for (const QString& c : columns) {
                SCOPED_TRACE(QStringLiteral("row %1, column %2").arg(i).arg(c).toStdString());
                const QVariant x = smsValue(int(a[i]), c);
                const QVariant y = smsValue(int(b[i]), c);
                EXPECT_EQ(x.isNull(), y.isNull());
                EXPECT_EQ(x.toString(), y.toString());
            }
    }

    EmbeddedDb db;
    TDMMain dm;
    TDMSmsServer sms {&dm};
};
