/*
 * Encodes and decodes the JSON request and answer exchanged with the receipt printing program.
 * kResults maps each result to its name on the wire and is used in both directions. Decoding a
 * request is strict and throws ReceiptError on any bad part. Decoding an answer returns nullopt
 * instead, which the caller reports as a program that ended without an answer.
 */
#include "printing/core/ReceiptHandOver.h"
#include "printing/core/ReceiptTemplate.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const std::pair<ReceiptResult, QLatin1String> kResults[] = {
    {ReceiptResult::Printed, QLatin1String("printed")},
    {ReceiptResult::Cancelled, QLatin1String("cancelled")},
    {ReceiptResult::Failed, QLatin1String("failed")},
};
}

QByteArray EncodeReceiptRequest(const ReceiptRequest& request)
{
    QJsonArray fields;
    for (const auto& [name, text] : request.fields)
        fields.append(QJsonArray {name, text});
    return QJsonDocument(QJsonObject {
                             {QStringLiteral("programFolder"), request.programFolder},
                             {QStringLiteral("templateFile"), request.templateFile},
                             {QStringLiteral("templateText"), request.templateText},
                             {QStringLiteral("fields"), fields},
                         })
        .toJson(QJsonDocument::Compact);
}

ReceiptRequest DecodeReceiptRequest(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // When the JSON parses but is not an object, for example "[1]", the parse error is NoError, so
    // the text says "not an object".
    if (!doc.isObject())
        throw ReceiptError(QStringLiteral("the receipt request is not a JSON object (%1 bytes): %2")
                               .arg(json.size())
                               .arg(error.error == QJsonParseError::NoError ? QStringLiteral("not an object")
                                                                             : error.errorString()));
    const QJsonObject o = doc.object();
    const auto text = [&o](const char* key) {
        const QJsonValue v = o.value(QLatin1String(key));
        // A missing key and a non-string value both throw; an empty string is accepted.
        if (!v.isString())
            throw ReceiptError(QStringLiteral("the receipt request has no text '%1'").arg(QLatin1String(key)));
        return v.toString();
    };
    ReceiptRequest request;
    request.programFolder = text("programFolder");
    request.templateFile = text("templateFile");
    request.templateText = text("templateText");
    const QJsonValue fields = o.value(QLatin1String("fields"));
    if (!fields.isArray())
        throw ReceiptError(QStringLiteral("the receipt request has no field list"));
    for (const QJsonValue& f : fields.toArray()) {
        // toArray gives an empty array for a value that is not an array, so such an entry fails
        // the size check below.
        const QJsonArray pair = f.toArray();
        if (pair.size() != 2 || !pair[0].isString() || !pair[1].isString())
            throw ReceiptError(QStringLiteral("the receipt request has a field that is not a [name, text] pair"));
        request.fields.append({pair[0].toString(), pair[1].toString()});
    }
    return request;
}

QByteArray EncodeReceiptAnswer(const ReceiptAnswer& answer)
{
    QJsonObject o;
    // The result name comes from the same table the decoder matches against.
    for (const auto& [result, name] : kResults)
        if (result == answer.result)
            o.insert(QStringLiteral("result"), name);
    if (!answer.error.isEmpty())
        o.insert(QStringLiteral("error"), answer.error);
    // The trailing newline ends the output line; the caller trims standard output before decoding.
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<ReceiptAnswer> DecodeReceiptAnswer(const QByteArray& json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    // A missing or non-string result becomes an empty string, which matches no name and gives
    // nullopt; a missing error becomes empty text.
    const QString result = o.value(QLatin1String("result")).toString();
    for (const auto& [value, name] : kResults)
        if (result == name) {
            ReceiptAnswer answer;
            answer.result = value;
            answer.error = o.value(QLatin1String("error")).toString();
            return answer;
        }
    return std::nullopt;
}
