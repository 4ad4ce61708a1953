#pragma once
#include <QString>

// On a display-less run (Qt's offscreen platform) every status text, balloon and dialog is
// echoed to standard error, one timestamped line each, so an unattended gateway can be followed.
// Elsewhere this does nothing.
void EchoOperatorText(const QString& kind, const QString& text);
bool OperatorEchoActive();

// True on a run without a display (Qt's offscreen or minimal platform): no window can be raised.
bool DisplaylessRun();
