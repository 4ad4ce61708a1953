#pragma once
// The maker's signature over the information file: Ed25519, detached, standard base64.
#include <QByteArray>
#include <QString>

// The maker's public key built into the program (standard base64 of 32 bytes); used when the
// setting `PublicKey` of section `Update` is absent or blank.
QString BuiltInUpdatePublicKey();

// Throws UpdateRefused (BadSignature) unless `signatureBase64` (surrounding white space allowed)
// is the standard base64 of a 64-byte Ed25519 signature by `publicKeyBase64` over exactly `data`.
// A public key that is not the base64 of 32 bytes is refused the same way.
void VerifyUpdateSignature(const QByteArray& data, const QByteArray& signatureBase64, const QString& publicKeyBase64);

// Standard base64 (with padding, no line breaks) decoded strictly; empty for anything else.
QByteArray DecodeStrictBase64(const QByteArray& text);
