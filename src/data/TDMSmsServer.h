#pragma once
// The data module of the SMS store: every statement the gateway runs, by name.
#include "data/TStatement.h"
#include <functional>

class TDMMain;

class TDMSmsServer {
public:
    explicit TDMSmsServer(TDMMain* dm);
    TDMSmsServer(const TDMSmsServer&) = delete;
    TDMSmsServer& operator=(const TDMSmsServer&) = delete;

    // Lines
    TStatement* qrSMSNumber;
    // Outgoing queue
    TStatement* cm_SetNumber;
    TStatement* qrSmsList;
    TStatement* qrLocateSMS;
    TStatement* qrLocateSMSBatch;
    TStatement* cmUpdSms;
    TStatement* cmMarkSmsBatch;
    TStatement* cmMarkSmsBatchFenced;
    TStatement* cmUpdSmsBatch;
    TStatement* cmUpdSmsBatchClearRetry;
    // Delivery
    TStatement* qrListForDelivery;
    TStatement* cmUpdateDelivery;
    TStatement* cmUpdateDeliveryBatch;
    TStatement* updDelivery;
    TStatement* qrListTimeOut;
    TStatement* qrListTimeOutRested;
    TStatement* qrUnreadableDates;
    // Inbox
    TStatement* qrMaxWebID;
    TStatement* cmUpdateMaxWebID;
    TStatement* Sp_Sms_AnalyzSMS;
    // Server status and credit
    TStatement* cmServer;
    TStatement* cmUpdateCharj;
    // Settings and generator
    TStatement* tSmsSetup;
    TStatement* spIOSMS;
    // Receipts
    TStatement* qrFishBoofe;
    TStatement* updateFish;
    // The gateway's own tables
    TStatement* cmCreateSmsRetry;
    TStatement* cmSaveSmsRetry;
    TStatement* cmDropSmsRetry;
    TStatement* cmClearSmsRetryBatch;
    TStatement* cmCreateLease;
    TStatement* cmTakeLease;
    TStatement* cmReleaseLease;
    TStatement* qrLease;
    TStatement* cmAddCreditHistory;

    // Called with the row count of qrSmsList whenever qrSmsList or qrListTimeOut has been
    // opened (0 while qrSmsList is closed).
    std::function<void(int)> OnPendingCount;

private:
    void qrSmsListAfterOpen();
};
