/*
 * Reads every row of the shared SMS-number query into a list of value copies, one DedicatedLine
 * per row holding the number, user name, password and blacklist field; Close then Open makes each
 * call see the current rows.
 */
#include "app/DedicatedLines.h"
#include "data/TDMSmsServer.h"

QList<DedicatedLine> ReadDedicatedLines()
{
    TStatement* q = DMSmsServer->qrSMSNumber;
    q->Close();
    q->Open();
    QList<DedicatedLine> lines;
    for (q->First(); !q->Eof(); q->Next())
        lines.append({q->FieldByName(QStringLiteral("SMSNumber")).AsString(),
                      q->FieldByName(QStringLiteral("UserName")).AsString(),
                      q->FieldByName(QStringLiteral("Password")).AsString(),
                      q->FieldByName(QStringLiteral("SMSNumber_BlackList")).AsString()});
    return lines;
}
