#pragma once
#include <QString>

// Every status text, balloon, dialog and answer goes to the log (LogOperatorText). On a
// display-less run (Qt's offscreen platform) it is also echoed to standard error, one
// timestamped line each, so an unattended gateway can be followed.
void EchoOperatorText(const QString& kind, const QString& text);
bool OperatorEchoActive();

// True on a run without a display (Qt's offscreen or minimal platform): no window can be raised.
bool DisplaylessRun();
// On a display-less platform a window cannot be raised; Qt still tries when it shows a modal
// dialog and warns that the platform cannot. Call once after the application object exists:
// that one warning is dropped there, every other message goes on as before.
void QuietDisplaylessRaise();
