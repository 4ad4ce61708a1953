#pragma once
// Phone numbers shown outside the gateway's own rows (the status page, its JSON) keep their
// first and last four digits: "09121234567" reads "0912***4567", "+989121234567"
// "+9891***4567"; a number of 7 to 9 digits keeps its first and last two. A run of 7 to 15
// digits (Latin, Arabic-Indic or Persian), with an optional '+' before it, counts as a phone number wherever
// it stands in a text; shorter numbers (message IDs, codes, counts) stay.
#include <QString>

QString MaskPhones(const QString& text);
