// Buffet receipts: every receipt not printed yet goes out as one print job from the template
// "pRep/BoofeFish.fr3" of the program folder and is then counted in the database.
#include "app/TFrmMain.h"
#include "data/TDMSmsServer.h"
#include "printing/ReceiptReport.h"
#include "util/ProgramFolder.h"

void TFrmMain::PrintPendingReceipts()
{
    // The report and its dataset live for one call: the template is read afresh each time.
    TStatement* qrFishBoofe = DMSmsServer->qrFishBoofe;
    const ReceiptDataset FrxReport{QStringLiteral("FrxReport"), qrFishBoofe};
    ReceiptReport frxReport1;
    frxReport1.AddDataset(&FrxReport);
    const bool loaded = frxReport1.LoadFromFile(ProgramFolder() + QStringLiteral("pRep/BoofeFish.fr3"));

    qrFishBoofe->Close();
    qrFishBoofe->Open();
    qrFishBoofe->First();
    // Without a template there is nothing to print with: every receipt stays pending
    // (xPrint 0) until a template is installed, instead of being counted unprinted.
    if (!loaded)
        return;

    TStatement* updateFish = DMSmsServer->updateFish;
    while (!qrFishBoofe->Eof()) {
        frxReport1.PrepareReport();
        frxReport1.Print();
        updateFish->ParamByName(QStringLiteral("ar_fishid")).setValue(qrFishBoofe->FieldByName(QStringLiteral("fish_id")).AsInteger());
        updateFish->Prepared = true;
        updateFish->ExecSQL();
        updateFish->Prepared = false;
        qrFishBoofe->Next();
    }
}
