#include "app/TFrmMain.h"

void TFrmMain::CheckTimedOutMessages()
{
}
