// The credit record of every main tick.
#include "app/DedicatedLines.h"
#include "app/TFrmMain.h"
#include "data/TDMSmsServer.h"
#include "util/Errors.h"

void TFrmMain::UpdateChargeRecord()
{
    SetTrayLook(&ImgTry, true);
    try {
        for (const DedicatedLine& line : ReadDedicatedLines()) {
            const QString credit = QueryCredit(line.UserName, line.Password);
            TStatement* cm = DMSmsServer->cmUpdateCharj;
            cm->ParamByName(QStringLiteral("Ar_xValue")).setValue(credit);
            cm->Prepared = true;
            cm->ExecSQL();
            cm->Prepared = false;
        }
    } catch (const TessalyError&) {
        // A database failure ends the record silently; the lines before it are written.
    }
}
