#include "components/TQlxSingleInstance.h"
#include "components/OperatorEcho.h"
#include "platform/SingleInstance.h"
#include "util/Environment.h"
#include <QApplication>
#include <QWidget>

TQlxSingleInstance::TQlxSingleInstance(SingleInstance& service, const QString& applicationTitle, QObject* parent)
    : QObject(parent), m_service(service)
{
    m_first = m_service.Claim(applicationTitle, [this] { emit activateRequested(); });
}

TQlxSingleInstance::~TQlxSingleInstance()
{
    m_service.Release();
}

bool TQlxSingleInstance::AskFirstInstanceToActivate() const
{
    return !m_first && m_service.AskFirstToActivate();
}

void TQlxSingleInstance::BringWindowForward(QWidget* window)
{
    if (!window)
        return;
    if (window->isMinimized() || !window->isVisible())
        window->showNormal();
    QWidget* target = window;
    if (QWidget* modal = QApplication::activeModalWidget();
        modal && modal != window && modal->isVisible() && modal->isEnabled())
        target = modal;
    if (DisplaylessRun())
        return;
    target->raise();
    target->activateWindow();
}
