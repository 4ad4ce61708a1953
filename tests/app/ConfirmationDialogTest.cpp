// The send confirmation of a pass: the countdown, the operator's keys and buttons, and what
// the pass makes of the dialog's Tag.
#include "DispatchWindow.h"
#include "app/TFrmMain.h"
#include "app/TFrmSmsPromptSend_New.h"
#include "app/TGradProgress.h"
#include "common/DispatchTexts.h"
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Dispatch;
using namespace DispatchTexts;

namespace {
// The operator's answers to the dialog; Nothing lets the countdown run out.
enum class Answer { Nothing, Esc, CancelButton, F2, TitleBarClose };

struct PromptCase {
    const char* name;
    Answer action;
    int tickMs;  // a long tick shows that the answer did not wait for the countdown
    int tag;
    bool sent;
};
// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const PromptCase& c, std::ostream* os)
{
    *os << c.name;
}

void act(TFrmSmsPromptSend_New& dlg, Answer action)
{
    // Sends the key press straight to the dialog, synchronously, as if it were typed.
    auto key = [&](int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(&dlg, &e);
    };
    switch (action) {
    case Answer::Nothing: break;
    case Answer::Esc: key(Qt::Key_Escape); break;
    case Answer::CancelButton: dlg.BtnCancel->click(); break;
    case Answer::F2: key(Qt::Key_F2); break;
    // close() sends the dialog the same close event as the title bar's button.
    case Answer::TitleBarClose: dlg.close(); break;
    }
}
}

class ConfirmationDialog : public ::testing::TestWithParam<PromptCase> { };

TEST_P(ConfirmationDialog, TagDecidesThePass)
{
    const PromptCase c = GetParam();
    Gateway g;
    AddLine(g);
    // 37 due messages give the count label a distinct value to check; the numbers run from
    // 09120000000 to 09120000036.
    for (int i = 0; i < 37; ++i)
        AddDue(g, QStringLiteral("0912%1").arg(i, 7, 10, QLatin1Char('0')), 1);
    Ready(g);
    // Set before the pass creates the dialog; 5 ms runs the whole six-tick countdown quickly.
    TFrmSmsPromptSend_New::TickIntervalMs = c.tickMs;

    int shown = 0;
    int tag = 99;
    QString count;
    QStringList captions;  // the send button's caption after each tick of the countdown
    // OnShown runs while the dialog is up, so connections made here see every tick and the close.
    TFrmSmsPromptSend_New::OnShown = [&](TFrmSmsPromptSend_New& dlg) {
        ++shown;
        count = dlg.lbCountSMS->text();
        QObject::connect(dlg.Timer1, &QTimer::timeout, &dlg, [&] { captions << dlg.BtnOk->text(); });
        // Tag is read at finished, while the dialog still exists; 99 stays if finished never
        // fires.
        QObject::connect(&dlg, &QDialog::finished, &dlg, [&] { tag = dlg.Tag; });
        act(dlg, c.action);
    };

    // By the time the pass returns, the dialog has been shown and closed, so every expectation
    // below sees its outcome.
    g.form->SendPendingMessages();

    EXPECT_EQ(shown, 1);
    EXPECT_EQ(count, QStringLiteral("37")) << "the list's row count";
    EXPECT_EQ(tag, c.tag);
    EXPECT_EQ(SentCalls(g).size(), c.sent ? 1 : 0);
    // A held-back pass ticks the pause box, while a sent one leaves it unticked.
    EXPECT_EQ(g.form->cbSend->isChecked(), !c.sent);
    EXPECT_EQ(g.form->Timer_cbSend->Enabled(), !c.sent) << "a cancel pauses sending for one resume interval";
    if (c.action == Answer::Nothing) {
        // Five captions counting down, then the sixth tick confirms.
        const QStringList countdown {kSendCaption + " 5", kSendCaption + " 4", kSendCaption + " 3", kSendCaption + " 2",
            kSendCaption + " 1", kSendCaption + " 1"};
        EXPECT_EQ(captions, countdown);
    } else {
        EXPECT_TRUE(captions.isEmpty()) << "answered before the first tick";
    }

    if (!c.sent) {
        EXPECT_EQ(g.form->Engine().SendBusy, 1);
        EXPECT_TRUE(g.form->TimerCheckWeb->Enabled());
        EXPECT_FALSE(g.form->TimerRecSms->Enabled());
        EXPECT_EQ(g.form->Gauge1->Position(), 0);
        EXPECT_EQ(g.form->Timer_cbSend->Interval(), 10000);
        // The resume timer's tick unticks the pause; the next pass asks again and sends.
        TFrmSmsPromptSend_New::OnShown = [&](TFrmSmsPromptSend_New&) { ++shown; };
        TFrmSmsPromptSend_New::TickIntervalMs = 1;
        // Fire() runs the resume tick at once instead of waiting out the 10 s interval.
        g.form->Timer_cbSend->Fire();
        EXPECT_FALSE(g.form->cbSend->isChecked());
        g.form->SendPendingMessages();
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(SentCalls(g).size(), 1);
    }
}

// The tags are 1 for a send, -1 for a hold-back and 0 for a title-bar close, which the pass still
// treats as a send; the last lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Operator, ConfirmationDialog,
    ::testing::Values(PromptCase {"NoAnswerConfirmsAfterCountdown", Answer::Nothing, 5, 1, true},
        PromptCase {"EscHoldsBack", Answer::Esc, 2000, -1, false},
        PromptCase {"CancelButtonHoldsBack", Answer::CancelButton, 2000, -1, false},
        PromptCase {"F2SendsAtOnce", Answer::F2, 2000, 1, true},
        PromptCase {"TitleBarCloseCountsAsSend", Answer::TitleBarClose, 2000, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfirmationDialogShown, CaptionsBeforeTheCountdown)
{
    Gateway g;
    Ready(g);
    TFrmSmsPromptSend_New dlg(g.form.get());
    EXPECT_EQ(dlg.BtnOk->text(), kSendCaption);
    // The initial Tag of 0 is also what a title-bar close ends with, and the pass sends on it.
    EXPECT_EQ(dlg.Tag, 0);
    EXPECT_EQ(dlg.size(), QSize(239, 119));
}
