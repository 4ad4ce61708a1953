#include "app/TFrmMain.h"

void TFrmMain::N4Click()
{
}
