#pragma once
#include <QString>

// Writes one timestamped line "<time> [<kind>] <text>" to standard error, the text's line
// breaks folded into " / ", so an unattended gateway can be followed and logged.
void WriteOperatorLine(const QString& kind, const QString& text);
