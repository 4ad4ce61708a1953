// The window while a provider call keeps the program's thread waiting: it repaints, its tray
// menu and message boxes answer, so the operator can still end the program; its own controls
// and the credit item take no input until the call is over (their actions would run in the
// middle of the pass that waits).
#include "app/TFrmMain.h"
#include "util/WaitPump.h"
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

namespace {
constexpr int kPumpMs = 20;

bool isOperatorInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}
}

void TFrmMain::AnswerOperatorWhileWaiting()
{
    const bool creditOffered = N4->isEnabled();
    N4->setEnabled(false);
    QCoreApplication::processEvents(QEventLoop::AllEvents, kPumpMs);
    N4->setEnabled(creditOffered);
}

bool TFrmMain::InputHeldDuringCall(QObject* watched, QEvent* event) const
{
    if (!InsideWaitPump() || !isOperatorInput(event->type()))
        return false;
    if (auto* w = qobject_cast<QWidget*>(watched))
        return w->window() == this;
    if (auto* window = qobject_cast<QWindow*>(watched))
        return window == windowHandle();
    return false;
}
