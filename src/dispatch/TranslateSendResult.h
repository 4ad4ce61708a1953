#pragma once
// Provider result texts and the Persian texts the system stores or shows for them.
#include "gateway/PassReport.h"
#include <QString>
#include <optional>

// The Persian text for one of the provider's known result texts (whole text, case and blanks
// significant); nullopt for any other text.
std::optional<QString> KnownProviderText(const QString& providerText);

// A provider's answer as the system shows or stores it, and what it tells the cycle: a known
// text comes back in Persian and takes the provider as down (KnownProviderText); any other
// text comes back unchanged and takes it as up and no longer offline (OtherProviderText).
struct TranslatedResult {
    QString text;
    PassEvent event;
};
TranslatedResult TranslateSendResult(const QString& providerText);

// Translates as above and reports the answer's event to the cycle at once (a handler that runs
// nested after the call sees the provider as the answer left it); returns the text.
QString TranslateAndReport(CycleControl& cycle, const QString& providerText);
