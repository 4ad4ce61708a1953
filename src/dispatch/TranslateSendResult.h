#pragma once
// Provider result texts and the Persian texts the system stores or shows for them.
#include "gateway/GatewayState.h"
#include <QString>
#include <optional>

// The Persian text for one of the provider's known result texts (whole text, case and blanks
// significant); nullopt for any other text.
std::optional<QString> KnownProviderText(const QString& providerText);

// The Persian text for a known provider text, which marks the provider as down; any other
// text comes back unchanged and clears ServiceDown and OfflineMode.
QString TranslateSendResult(GatewayState& state, const QString& providerText);
