#pragma once
// The gateway's engine without a window, on an embedded database with one line and the
// simulator as its provider, prepared for its start and connected to the database.
#include "common/EngineGateway.h"
#include <gtest/gtest.h>

struct Headless : EngineGateway {
    explicit Headless(const QJsonObject& scenario = QJsonObject(), ReceiptOutput* output = nullptr)
        : EngineGateway(scenario, false, EmbeddedDb::DefaultNow(), output)
    {
        db.exec(QStringLiteral(
            "INSERT INTO Sms_SmsNumber (SMSNumber, UserName, Password) VALUES ('3000', 'school', 'secret')"));
        engine->PrepareStartUp();
        EXPECT_TRUE(engine->OpenDatabase());
    }
    int AddDue(const QString& phone)
    {
        return db.insertSms(
            {{"Phone", phone}, {"Msg", QStringLiteral("msg ") + phone}, {"SMSNumber", "3000"}, {"Send_FeedBack", 0},
                {"TryNo", 0}, {"TryMax", 3}, {"AutoSendDate", DbText(db.now())}, {"IsNeedDelivery", 1}});
    }
    int FeedBack(int id)
    {
        return db.scalar(QStringLiteral("SELECT Send_FeedBack FROM Sms_Sms WHERE Sms_Id = ?"), {id}).toInt();
    }
};
