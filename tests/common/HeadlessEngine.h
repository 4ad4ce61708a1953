#pragma once
// The gateway's engine without a window, on an embedded database with one line and the
// simulator as its provider, told by a recording operator. Receipts print through the fake
// output `receipts`, or through the output a test hands in.
#include "common/EmbeddedDb.h"
#include "common/FakeOperator.h"
#include "common/ProviderSim.h"
#include "engine/GatewayEngine.h"
#include "util/IniFile.h"
#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>

struct Headless {
    explicit Headless(const QJsonObject& scenario = QJsonObject(), ReceiptOutput* output = nullptr) : sim(scenario)
    {
        IniFile(db.folder() + QStringLiteral("InitPrg.ini"))
            .WriteString(QStringLiteral("Provider"), QStringLiteral("Host"), sim.Host());
        engine = std::make_unique<GatewayEngine>(op, output ? *output : receipts);
        op.onInboxIntervalChanged = [this](const QString& t) { engine->EdtReadSecChange(t); };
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
    QString Config(const QString& key)
    {
        return db.scalar(QStringLiteral("SELECT xDescription FROM Str_Config WHERE xValue = ?"), {key}).toString();
    }

    EmbeddedDb db;
    ProviderSim sim;
    FakeOperator op;
    FakeReceiptOutput receipts;
    std::unique_ptr<GatewayEngine> engine;
};
