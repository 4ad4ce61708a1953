/*
 * Takes the program's version as the newest one in the change history.
 */
#include "update/ProgramVersion.h"

#include "components/TFrmSMSHistory.h"
#include "updater/Version.h"

QString ProgramVersion()
{
    return NewestVersionInHistory(TFrmSMSHistory::HistoryText());
}
