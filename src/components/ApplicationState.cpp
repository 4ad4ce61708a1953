/*
 * Keeps state for the whole process in function-local statics: the main form, whether it is shown,
 * and the application title. It also ends the event loop. The form is held by a QPointer, so
 * MainForm() reads null once that form has been destroyed.
 */
#include "components/ApplicationState.h"
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {
QPointer<QWidget>& mainForm()
{
    static QPointer<QWidget> form;
    return form;
}

bool& showMainForm()
{
    // True by default, so the form is shown unless SetShowMainForm(false) is called first.
    static bool show = true;
    return show;
}
}

void SetMainForm(QWidget* form)
{
    mainForm() = form;
}

QWidget* MainForm()
{
    return mainForm();
}

bool ShowMainForm()
{
    return showMainForm();
}

void SetShowMainForm(bool show)
{
    showMainForm() = show;
}

void TerminateApplication()
{
    // quit() only ends a loop that runs; a posted one also ends a loop that starts later.
    QCoreApplication::quit();
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

namespace {
QString& applicationTitle()
{
    static QString title;
    return title;
}
}

void SetApplicationTitle(const QString& title)
{
    applicationTitle() = title;
}

QString ApplicationTitle()
{
    // An empty title falls back to Qt's application display name.
    return applicationTitle().isEmpty() ? QGuiApplication::applicationDisplayName() : applicationTitle();
}
