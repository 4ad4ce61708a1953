#pragma once
// What the service hands its receipt printing program (tessaly-receipt) for one receipt, and
// the program's answer: one small JSON document each way, the request on the program's
// standard input, the answer on its standard output.
//
//   request  {"programFolder": "...", "templateFile": "...", "templateText": "...",
//             "fields": [["Name", "..."], ...]}
//   answer   {"result": "printed" | "cancelled" | "failed", "error": "..."}
//
// The template travels as the text the service loaded for its pass, so every receipt of a
// pass prints from the same template even when the file changes meanwhile.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

struct ReceiptRequest {
    QString programFolder;  // the service's: its paths (where relative PDF folders lie) hold
    QString templateFile;  // names the template in errors
    QString templateText;
    QList<std::pair<QString, QString>> fields;  // the receipt row: field name -> text
};

enum class ReceiptResult { Printed, Cancelled, Failed };

struct ReceiptAnswer {
    ReceiptResult result = ReceiptResult::Failed;
    QString error;  // for Failed: what the printing reported
};

QByteArray EncodeReceiptRequest(const ReceiptRequest& request);
// Throws ReceiptError when `json` is not a request.
ReceiptRequest DecodeReceiptRequest(const QByteArray& json);

QByteArray EncodeReceiptAnswer(const ReceiptAnswer& answer);
// nullopt when `json` is not an answer.
std::optional<ReceiptAnswer> DecodeReceiptAnswer(const QByteArray& json);
