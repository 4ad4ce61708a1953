#include "Gateway.h"
#include "app/TFrmMain.h"
#include "app/TFrmSmsPromptSend_New.h"
#include "common/RecordedDialogs.h"
#include "components/Dialogs.h"
#include "util/IniFile.h"
#include <QSqlQuery>
#include <gtest/gtest.h>

Gateway::Gateway(const QJsonObject& scenario, bool withDemo, const QDateTime& now) : db(now, withDemo), sim(scenario)
{
    qputenv("TESSALY_NO_ECHO", "1");
    IniFile(db.folder() + QStringLiteral("InitPrg.ini"))
        .WriteString(QStringLiteral("Provider"), QStringLiteral("Host"), sim.Host());
    RecordedDialogs().clear();
    DialogScript::setResponder([](const DialogRecord&) { return int(mrOk); });
    TFrmSmsPromptSend_New::TickIntervalMs = 5;
    TFrmSmsPromptSend_New::OnShown = nullptr;
    // A log of every value the server status is given, kept by the database itself.
    db.exec(QStringLiteral("CREATE TABLE test_status_log (n INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT)"));
    db.exec(QStringLiteral("CREATE TRIGGER test_status_upd AFTER UPDATE ON Str_Config WHEN NEW.xValue = 'SMS_Status' "
                           "BEGIN INSERT INTO test_status_log (v) VALUES (NEW.xDescription); END"));
    form = std::make_unique<TFrmMain>(platform);
}

Gateway::~Gateway()
{
    if (form)
        StopTimers();
    form.reset();
    DialogScript::clearResponder();
    TFrmSmsPromptSend_New::OnShown = nullptr;
    TFrmSmsPromptSend_New::TickIntervalMs = 1000;
}

void Gateway::Connect()
{
    ASSERT_TRUE(form->Engine().OpenDatabase());
}

void Gateway::Start()
{
    form->FormCreate();
}

void Gateway::StopTimers()
{
    for (TTimer* t : {form->TimerMain, form->TimerCheckWeb, form->TimerRecSms, form->Timer_cbSend})
        t->SetEnabled(false);
}

QString Gateway::Config(const QString& key)
{
    return db.scalar(QStringLiteral("SELECT xDescription FROM Str_Config WHERE xValue = ?"), {key}).toString();
}

QStringList Gateway::StatusHistory()
{
    QStringList values;
    QSqlQuery q(db.db());
    q.exec(QStringLiteral("SELECT v FROM test_status_log ORDER BY n"));
    while (q.next())
        values << q.value(0).toString();
    return values;
}
