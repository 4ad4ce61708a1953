#include "app/TFrmMain.h"

bool TFrmMain::SendPendingMessages()
{
    return true;
}
