#include "app/TFrmMain.h"

void TFrmMain::ReceiveInbox()
{
}
