#include "app/TFrmMain.h"

QString TFrmMain::QueryCredit(const QString& UserName, const QString& Password)
{
    return QString();
}
