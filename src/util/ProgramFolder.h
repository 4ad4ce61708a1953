#pragma once
#include <QString>

// The folder of the running executable, with a trailing separator. Settings, sounds,
// help pages, the animation and the receipt template are found relative to it.
QString ProgramFolder();
// Tests point the program folder at a scratch directory.
void SetProgramFolder(const QString& folder);
