#pragma once
#include <QString>

// The program's own version: the newest version of the change history (TFrmSMSHistory).
QString ProgramVersion();
