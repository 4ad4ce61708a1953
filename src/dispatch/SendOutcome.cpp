/*
 * Writes one send outcome into its queue row through the shared cmUpdSms statement, and reads the
 * database server's clock through DMMain's date query.
 */
#include "dispatch/SendOutcome.h"
#include "data/TDMMain.h"
#include "data/TDMSmsServer.h"

void WriteSendOutcome(qint64 smsId, const QVariant& sendDate, const QVariant& tryNo, int feedBack,
                      const QVariant& refCode, const QString& comment)
{
    TStatement* cm = DMSmsServer->cmUpdSms;
    // All six parameters are bound by name on one shared statement, so each call overwrites every
    // value the previous call set.
    cm->ParamByName(QStringLiteral("Ar_SendDate")).setValue(sendDate);
    cm->ParamByName(QStringLiteral("Ar_TryNo")).setValue(tryNo);
    cm->ParamByName(QStringLiteral("Ar_Send_FeedBack")).setValue(feedBack);
    cm->ParamByName(QStringLiteral("Ar_Send_RefCode")).setValue(refCode);
    cm->ParamByName(QStringLiteral("Ar_Comment")).setValue(comment);
    cm->ParamByName(QStringLiteral("Ar_Sms_Ref")).setValue(smsId);
    cm->Prepared = true;
    cm->ExecSQL();
    cm->Prepared = false;
}

QDateTime ServerNow()
{
    return GetServerDate(DMMain, DMMain->QrDate);
}
