#pragma once
// The provider credit: the record written on every main tick and the operator's query.
#include "gateway/PassContext.h"
#include <QString>

class CreditPass {
public:
    explicit CreditPass(PassContext& context) : c(context) { }

    // The translated credit answer of one account, or "خطا" when the provider cannot be asked.
    QString QueryCredit(const QString& UserName, const QString& Password);
    // Puts the tray back to its normal cycling look and stores every line's credit answer.
    [[nodiscard]] PassEnd UpdateChargeRecord();
    // The tray menu's credit query: every line's credit in a balloon, in digits and words.
    void ReportCredit();

private:
    PassContext& c;
};
