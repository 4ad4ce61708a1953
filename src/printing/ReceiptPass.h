#pragma once
// Buffet receipts: every receipt not printed yet goes out as one print job from the template
// "pRep/BoofeFish.fr3" of the program folder and is then counted in the database.
#include "gateway/PassContext.h"
#include "printing/ReceiptOutput.h"

class ReceiptPass {
public:
    ReceiptPass(PassContext& context, ReceiptOutput& output) : c(context), m_output(output) { }
    void PrintPendingReceipts();

private:
    PassContext& c;
    ReceiptOutput& m_output;
};
