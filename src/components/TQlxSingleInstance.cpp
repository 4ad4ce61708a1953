/*
 * Guards against a second copy of the program under one title. The constructor claims the title
 * from SingleInstance and routes requests from other copies to onRequest. Loaded() joins the copy
 * count when MultipleInstances is set, and handles a refused start: a copy that did not get the
 * claim asks the first copy to come forward or to quit, then ends itself through terminate(). A
 * copy that asked the first to quit retries the claim on a timer instead. The destructor gives
 * back the claim and the count membership only when they were taken.
 */
#include "components/TQlxSingleInstance.h"
#include "components/ApplicationState.h"
#include "components/Dialogs.h"
#include "components/OperatorEcho.h"
#include "platform/ProcessEnd.h"
#include "platform/SingleInstance.h"
#include "util/Log.h"
#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {
// How often a copy that told the first copy to quit tries to take the title over.
const int kTakeOverRetryMs = 100;
}

TQlxSingleInstance::TQlxSingleInstance(
    SingleInstance& service, ProcessEnd& processEnd, QObject* owner, const QString& applicationTitle)
    : QObject(owner),
      m_service(service),
      m_processEnd(processEnd),
      m_title(applicationTitle.isEmpty() ? ApplicationTitle() : applicationTitle)
{
    ActivatePrevious = true;
    claim();
}

TQlxSingleInstance::~TQlxSingleInstance()
{
    // Only a copy that holds the title releases it, and only a copy whose join succeeded leaves
    // the count.
    if (m_first)
        m_service.Release();
    if (m_joined)
        m_service.LeaveCount();
}

void TQlxSingleInstance::claim()
{
    // m_first is overwritten on each attempt, so the retry timer reads it again after every claim.
    m_first = m_service.Claim(m_title, [this](SingleInstance::Request r) { onRequest(int(r)); });
}

void TQlxSingleInstance::SetMultipleInstances(bool value)
{
    m_multipleInstances = value;
    // A copy that may run beside others must never make the first copy quit.
    if (value)
        ClosePrevious = false;
}

void TQlxSingleInstance::Loaded()
{
    // m_joined records whether joining worked, so InstanceCount and the destructor touch the count
    // only then.
    if (m_multipleInstances)
        m_joined = m_service.JoinCount(m_title);
    if (!m_first)
        refusedStart();
}

int TQlxSingleInstance::InstanceCount()
{
    // Without a successful join, this copy counts only itself.
    return m_joined ? m_service.CountCopies() : 1;
}

void TQlxSingleInstance::refusedStart()
{
    if (m_multipleInstances) {
        // With MultipleInstances and no handler, a further copy simply keeps running.
        if (!OnOtherInstance)
            return;
        bool terminateThis = true;
        // Example: three counted copies give the handler 2; terminateThis starts true, so a
        // handler that leaves it alone still ends this copy.
        OnOtherInstance(this, InstanceCount() - 1, terminateThis);
        if (!terminateThis)
            return;
    }
    if (!WarningText.isEmpty())
        PersianMessageBox(m_title, WarningText, mbOK, mtWarning);
    // With neither option set, the copy ends without contacting the first one.
    if (!ActivatePrevious && !ClosePrevious) {
        terminate();
        return;
    }
    if (ClosePrevious) {
        // If the first copy could not be told to quit, this copy ends instead of running beside
        // it.
        if (m_service.AskFirstToQuit()) {
            Log::Info(QStringLiteral("single instance: the running copy of \"%1\" was told to quit").arg(m_title));
            // No terminate here: this copy keeps running and waits to take the title over.
            takeOverWhenFreed();
        } else {
            terminate();
        }
        return;
    }
    // The copy ends whether or not a running copy answered; only a warning is logged.
    if (!m_service.AskFirstToActivate())
        Log::Warning(QStringLiteral("single instance: no running copy of \"%1\" answered").arg(m_title));
    terminate();
}

// The copy that told the first one to quit holds the title as soon as the first lets go of
// it, so that a later start meets this copy.
void TQlxSingleInstance::takeOverWhenFreed()
{
    // The timer is a child of this object and retries every 100 ms, with no limit on attempts,
    // until a claim succeeds.
    m_takeOver = new QTimer(this);
    m_takeOver->setInterval(kTakeOverRetryMs);
    connect(m_takeOver, &QTimer::timeout, this, [this] {
        claim();
        if (m_first)
            m_takeOver->stop();
    });
    m_takeOver->start();
}

void TQlxSingleInstance::terminate()
{
    switch (TerminateBy) {
    case atmAppTerminate:
        SetShowMainForm(false);
        TerminateApplication();
        break;
    case atmCloseMainForm:
        // Closing the main form ends the application, unless the form refuses to close.
        if (QWidget* form = MainForm(); form && form->close())
            TerminateApplication();
        break;
    case atmExitProcess: m_processEnd.EndOwnProcess(0); break;
    case atmHalt: m_processEnd.HaltOwnProcess(0); break;
    case atmTerminateProcess: m_processEnd.TerminateOwnProcess(0); break;
    }
}

QWidget* TQlxSingleInstance::windowToBringForward() const
{
    if (QWidget* form = MainForm())
        return form;
    // Without a main form, the top-level window of the nearest widget among the owner's ancestors
    // is used.
    for (QObject* o = parent(); o; o = o->parent())
        if (auto* w = qobject_cast<QWidget*>(o))
            return w->window();
    return nullptr;
}

void TQlxSingleInstance::onRequest(int request)
{
    // Any request other than Activate is handled as a request to quit.
    if (SingleInstance::Request(request) == SingleInstance::Request::Activate) {
        EchoOperatorText(QStringLiteral("window"), QStringLiteral("another copy asked this one to come forward"));
        emit activateRequested(BringWindowForward(windowToBringForward()));
        return;
    }
    Log::Info(QStringLiteral("single instance: a new copy of \"%1\" asked this one to quit").arg(m_title));
    emit quitRequested();
    QCoreApplication::quit();
}

QWidget* TQlxSingleInstance::BringWindowForward(QWidget* window)
{
    if (!window)
        return nullptr;
    if (window->isMinimized() || !window->isVisible())
        window->showNormal();
    QWidget* target = window;
    // A modal dialog goes in front only if it is visible, enabled and not the window itself.
    if (QWidget* modal = QApplication::activeModalWidget();
        modal && modal != window && modal->isVisible() && modal->isEnabled())
        target = modal;
    // Without a display, the window is only restored, not raised or activated.
    if (!DisplaylessRun()) {
        target->raise();
        target->activateWindow();
    }
    return target;
}
