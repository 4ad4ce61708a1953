#pragma once
#include <QString>

// Every status text, balloon, dialog and answer goes to the log (LogOperatorText). On a
// display-less run (Qt's offscreen platform) it is also echoed to standard error, one
// timestamped line each, so an unattended gateway can be followed.
void EchoOperatorText(const QString& kind, const QString& text);
bool OperatorEchoActive();

// True on a run without a display (Qt's offscreen or minimal platform): no window can be raised.
bool DisplaylessRun();
