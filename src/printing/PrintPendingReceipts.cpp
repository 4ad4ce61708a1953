#include "app/TFrmMain.h"

void TFrmMain::PrintPendingReceipts()
{
}
