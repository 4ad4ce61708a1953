#include "app/TFrmMain.h"

void TFrmMain::UpdateChargeRecord()
{
}
