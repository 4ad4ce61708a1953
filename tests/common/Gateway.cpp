/*
 * Builds a real main window on the fake platform, with every scripted dialog answered OK. The
 * destructor undoes the static overrides the constructor made.
 */
#include "Gateway.h"
#include "app/TFrmMain.h"
#include "app/TFrmSmsPromptSend_New.h"
#include "common/RecordedDialogs.h"
#include "components/Dialogs.h"
#include <gtest/gtest.h>

Gateway::Gateway(const QJsonObject& scenario, bool withDemo, const QDateTime& now)
    : SchoolAndProvider(scenario, withDemo, now)
{
    qputenv("TESSALY_NO_ECHO", "1");
    RecordedDialogs().clear();
    DialogScript::setResponder([](const DialogRecord&) { return int(mrOk); });
    // A 5 ms tick makes the send confirmation's countdown end quickly; the destructor puts back
    // 1000 and clears OnShown.
    TFrmSmsPromptSend_New::TickIntervalMs = 5;
    TFrmSmsPromptSend_New::OnShown = nullptr;
    form = std::make_unique<TFrmMain>(platform);
}

Gateway::~Gateway()
{
    // The timers are stopped only when a window was made, and before it is destroyed.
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
