/*
 * Builds the SMS gateway's data module by asking the main data module for one statement per member
 * under that member's own name. It then hooks the three outgoing-list queries so that each opening
 * reports a pending count through OnPendingCount. That count is always qrSmsList's row count,
 * whichever of the three statements was opened.
 */
#include "data/TDMSmsServer.h"
#include "data/TDMMain.h"

// dm is dereferenced for every member, so it must be non-null. The members are initialised in
// their header declaration order, which this list follows.
TDMSmsServer::TDMSmsServer(TDMMain* dm)
    : qrSMSNumber(dm->CreateStatement(QStringLiteral("qrSMSNumber"))),
      cm_SetNumber(dm->CreateStatement(QStringLiteral("cm_SetNumber"))),
      qrSmsList(dm->CreateStatement(QStringLiteral("qrSmsList"))),
      qrLocateSMS(dm->CreateStatement(QStringLiteral("qrLocateSMS"))),
      qrLocateSMSBatch(dm->CreateStatement(QStringLiteral("qrLocateSMSBatch"))),
      cmUpdSms(dm->CreateStatement(QStringLiteral("cmUpdSms"))),
      cmMarkSmsBatch(dm->CreateStatement(QStringLiteral("cmMarkSmsBatch"))),
      cmMarkSmsBatchFenced(dm->CreateStatement(QStringLiteral("cmMarkSmsBatchFenced"))),
      cmUpdSmsBatch(dm->CreateStatement(QStringLiteral("cmUpdSmsBatch"))),
      cmUpdSmsBatchClearRetry(dm->CreateStatement(QStringLiteral("cmUpdSmsBatchClearRetry"))),
      qrListForDelivery(dm->CreateStatement(QStringLiteral("qrListForDelivery"))),
      cmUpdateDelivery(dm->CreateStatement(QStringLiteral("cmUpdateDelivery"))),
      cmUpdateDeliveryBatch(dm->CreateStatement(QStringLiteral("cmUpdateDeliveryBatch"))),
      updDelivery(dm->CreateStatement(QStringLiteral("updDelivery"))),
      qrListTimeOut(dm->CreateStatement(QStringLiteral("qrListTimeOut"))),
      qrListTimeOutRested(dm->CreateStatement(QStringLiteral("qrListTimeOutRested"))),
      qrUnreadableDates(dm->CreateStatement(QStringLiteral("qrUnreadableDates"))),
      qrMaxWebID(dm->CreateStatement(QStringLiteral("qrMaxWebID"))),
      cmUpdateMaxWebID(dm->CreateStatement(QStringLiteral("cmUpdateMaxWebID"))),
      Sp_Sms_AnalyzSMS(dm->CreateStatement(QStringLiteral("Sp_Sms_AnalyzSMS"))),
      cmServer(dm->CreateStatement(QStringLiteral("cmServer"))),
      cmUpdateCharj(dm->CreateStatement(QStringLiteral("cmUpdateCharj"))),
      tSmsSetup(dm->CreateStatement(QStringLiteral("tSmsSetup"))),
      spIOSMS(dm->CreateStatement(QStringLiteral("spIOSMS"))),
      qrFishBoofe(dm->CreateStatement(QStringLiteral("qrFishBoofe"))),
      updateFish(dm->CreateStatement(QStringLiteral("updateFish"))),
      cmCreateSmsRetry(dm->CreateStatement(QStringLiteral("cmCreateSmsRetry"))),
      cmSaveSmsRetry(dm->CreateStatement(QStringLiteral("cmSaveSmsRetry"))),
      cmDropSmsRetry(dm->CreateStatement(QStringLiteral("cmDropSmsRetry"))),
      cmClearSmsRetryBatch(dm->CreateStatement(QStringLiteral("cmClearSmsRetryBatch"))),
      cmCreateLease(dm->CreateStatement(QStringLiteral("cmCreateLease"))),
      cmTakeLease(dm->CreateStatement(QStringLiteral("cmTakeLease"))),
      cmReleaseLease(dm->CreateStatement(QStringLiteral("cmReleaseLease"))),
      qrLease(dm->CreateStatement(QStringLiteral("qrLease"))),
      cmAddCreditHistory(dm->CreateStatement(QStringLiteral("cmAddCreditHistory")))
{
    // Each hook captures this, so it calls back into this object whenever the statement finishes
    // Open, after all rows have been read.
    qrSmsList->AfterOpen = [this] { qrSmsListAfterOpen(); };
    // Opening qrListTimeOut still reports qrSmsList's count, not its own rows.
    qrListTimeOut->AfterOpen = [this] { qrSmsListAfterOpen(); };
    // The same holds for qrListTimeOutRested: it also reports qrSmsList's count.
    qrListTimeOutRested->AfterOpen = [this] { qrSmsListAfterOpen(); };
}

// Fired only after an Open has completed. A failed Open throws before AfterOpen runs, so nothing
// is reported then.
void TDMSmsServer::qrSmsListAfterOpen()
{
    // An unset callback skips the report. For example, qrSmsList open with 3 rows reports 3, and
    // reports 0 while it is closed.
    if (OnPendingCount)
        OnPendingCount(qrSmsList->RecordCount());
}
