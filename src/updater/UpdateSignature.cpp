/*
 * Verifies the Ed25519 signature of the information file with libsodium. The key and the signature
 * both pass through DecodeStrictBase64 and must have libsodium's exact lengths before
 * crypto_sign_verify_detached runs. Every failure throws UpdateRefused of kind BadSignature.
 */
#include "updater/UpdateSignature.h"

#include "updater/UpdateErrors.h"

#include <sodium.h>

namespace {
// The public half of the maker's key pair; the secret half is kept by the maker, never here.
constexpr const char* kBuiltInPublicKey = "471n88A+8QDkH40Vs/Ndb6TQHocAyn9zhIrZxz5Oo4w=";

void ensureSodium()
{
    // sodium_init returns 1 when libsodium is already initialised, so only a negative result
    // counts as a failure.
    if (sodium_init() < 0)
        throw UpdateRefused(RefusalKind::BadSignature, QStringLiteral("libsodium could not be initialised"));
}
}  // namespace

QString BuiltInUpdatePublicKey()
{
    return QString::fromLatin1(kBuiltInPublicKey);
}

QByteArray DecodeStrictBase64(const QByteArray& text)
{
    const auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.isEmpty())
        return {};
    // Only the one canonical spelling of the bytes.
    if (result.decoded.toBase64() != text)
        return {};
    return result.decoded;
}

void VerifyUpdateSignature(const QByteArray& data, const QByteArray& signatureBase64, const QString& publicKeyBase64)
{
    ensureSodium();
    // Surrounding white space is trimmed from both the key and the signature before the strict
    // decode.
    const QByteArray key = DecodeStrictBase64(publicKeyBase64.trimmed().toLatin1());
    if (key.size() != crypto_sign_PUBLICKEYBYTES)
        throw UpdateRefused(RefusalKind::BadSignature,
            QStringLiteral("the update public key is not the base64 of %1 bytes").arg(crypto_sign_PUBLICKEYBYTES));
    const QByteArray signature = DecodeStrictBase64(signatureBase64.trimmed());
    if (signature.size() != crypto_sign_BYTES)
        throw UpdateRefused(RefusalKind::BadSignature,
            QStringLiteral("the signature is not the base64 of %1 bytes").arg(crypto_sign_BYTES));
    // A nonzero result means the signature does not fit these exact bytes under this key.
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
            reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long long>(data.size()),
            reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        throw UpdateRefused(RefusalKind::BadSignature,
            QStringLiteral("the signature does not match the information file and the public key"));
}
