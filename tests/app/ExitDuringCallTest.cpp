// The exit menu while a provider call never gets an answer: the window keeps answering its tray
// menu, the confirmed exit ends the call and then the program the way it always ends, and
// nothing else of the window or the work cycle runs in the middle of the waiting pass.
#include "app/TFrmMain.h"
#include "common/Gateway.h"
#include "common/RecordedDialogs.h"
#include "components/Dialogs.h"
#include "util/StopRequest.h"
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// A press and release of the left button at `at` in `w` (its middle by default), delivered as the
// window system would deliver them (through the application's event filters).
void clickAsTheOperator(QWidget* w, QPointF at = QPointF(-1, -1))
{
    if (at.x() < 0)
        at = QPointF(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
}
}

TEST(ExitDuringACall, TheExitMenuEndsACallThatNeverAnswers)
{
    WithdrawStopRequest();  // an exit of an earlier test in this process
    // The send call gets its answer after 20 s: well beyond the 5 s the exit may take.
    Gateway g(QJsonObject {{"operations", QJsonObject {{"SendMessage", QJsonObject {{"delay_ms", 20000}}}}}});
    g.db.exec(QStringLiteral(
        "INSERT INTO Sms_SmsNumber (SMSNumber, UserName, Password) VALUES ('3000', 'school', 'secret')"));
    const int id = g.db.insertSms({{"Phone", "09120000001"}, {"Msg", "due"}, {"SMSNumber", "3000"},
        {"Send_FeedBack", 0}, {"TryNo", 0}, {"TryMax", 3}, {"AutoSendDate", DbText(g.db.now())}});
    g.Connect();
    g.form->show();
    // An inbox tick every 100 ms would start a second call in the middle of the first.
    g.form->TimerRecSms->SetInterval(100);
    g.form->TimerRecSms->SetEnabled(true);
    g.sim.ClearLog();

    bool disconnectTaken = true;
    QElapsedTimer sinceExit;
    QTimer::singleShot(400, g.form.get(), [&] {
        clickAsTheOperator(g.form->btnDisconnect);
        disconnectTaken = g.form->Engine().UserDisconnected;
    });
    // The operator opens the tray menu and clicks its exit item.
    QTimer::singleShot(600, g.form.get(), [&] { g.form->PopupMenu1->popup(QPoint(10, 10)); });
    QTimer::singleShot(700, g.form.get(), [&] {
        sinceExit.start();
        clickAsTheOperator(g.form->PopupMenu1, g.form->PopupMenu1->actionGeometry(g.form->N1).center());
    });
    g.form->TimerMainTimer();
    ASSERT_TRUE(sinceExit.isValid()) << "the exit menu was not answered while the call waited";

    // The exit runs once the call has returned; it must take effect within 5 seconds.
    while (g.platform.processEnd().codes.isEmpty() && sinceExit.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    WithdrawStopRequest();

    EXPECT_EQ(g.platform.processEnd().codes, QList<int> {0});
    EXPECT_FALSE(disconnectTaken) << "a click on the window's disconnect button ran in the middle of the pass";
    ASSERT_FALSE(RecordedDialogs().isEmpty());
    EXPECT_EQ(RecordedDialogs().last().text, QStringLiteral("آيا از سيستم خارج مي شويد ؟"));
    EXPECT_EQ(g.Config(QStringLiteral("SMS_Status")), QStringLiteral("0"));
    EXPECT_TRUE(g.form->Engine().UserDisconnected) << "the exit disconnects";
    QStringList calls;
    for (const QJsonObject& r : g.sim.Requests())
        if (r.value(QStringLiteral("operation")).toString() != QLatin1String("WSDL"))
            calls << r.value(QStringLiteral("operation")).toString();
    // An inbox tick may come before the send (the tick and the send confirmation let events
    // run); none may come while the send waits, nor after it in this tick.
    ASSERT_EQ(calls.count(QStringLiteral("SendMessage")), 1) << calls.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(calls.last(), QStringLiteral("SendMessage")) << "another call ran while the send waited: "
                                                         << calls.join(QLatin1Char(' ')).toStdString();
    EXPECT_NE(g.db.scalar(QStringLiteral("SELECT Send_FeedBack FROM Sms_Sms WHERE Sms_Id = ?"), {id}).toInt(), 2)
        << "the call never got an answer, so the message is not accepted";
}
