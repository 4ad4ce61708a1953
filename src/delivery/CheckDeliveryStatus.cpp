#include "app/TFrmMain.h"

void TFrmMain::CheckDeliveryStatus()
{
}
