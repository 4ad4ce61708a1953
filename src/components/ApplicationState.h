#pragma once
// What the components need of the application as a whole: its main form (the window that the
// program entry registers once it is built), whether that form is to be shown, and ending
// the message loop.
#include <QString>

class QWidget;

// The application's main form; null until the program entry registers it (so also while the
// main form itself is being built).
void SetMainForm(QWidget* form);
QWidget* MainForm();

// Whether the program entry shows the main form; true until someone says otherwise.
bool ShowMainForm();
void SetShowMainForm(bool show);

// Ends the message loop: at once when it runs, else as soon as it starts.
void TerminateApplication();

// The application's title: the name the desktop shows for it, and the caption of a message box
// that has none of its own. Kept apart from Qt's application display name, which Qt would add
// to every window's caption (the main window's "کوروان-5.22.0" would become
// "کوروان-5.22.0 — سامیلو" and no longer fit its title bar).
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();
