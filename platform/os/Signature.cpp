/*
 * Checks Ed25519 signatures through OpenSSL and computes file hashes through Qt. The file check
 * only obtains the bytes, mapped or read, and leaves the verdict to the in-memory check, so the
 * size rules and key handling sit in one place. No state is kept between calls.
 */
#include "platform/os/Signature.h"

#include <QCryptographicHash>
#include <QFile>

#include <memory>
#include <openssl/evp.h>

namespace os {

bool VerifyEd25519(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey)
{
    // Sizes are settled before OpenSSL gets the raw pointers: a key given as 64 hex characters,
    // for example, stops here.
    if (publicKey.size() != Ed25519PublicKeySize || signature.size() != Ed25519SignatureSize) return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.constData()),
                                    size_t(publicKey.size())),
        &EVP_PKEY_free);
    if (!key) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context) return false;
    // Ed25519 hashes internally: no digest is named, and the whole message goes in one call.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    // Only 1 is a match: 0 means a mismatch and a negative value an error, which a plain truth
    // test would accept.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()),
                            size_t(data.size())) == 1;
}

bool VerifyFileSignature(const QString& filePath, const QByteArray& signature, const QByteArray& publicKey)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // An empty file cannot be mapped; it is checked as an empty message, which can still have a
    // valid signature.
    if (file.size() == 0) return VerifyEd25519(QByteArray(), signature, publicKey);
    // Mapped rather than read: an update archive may be large.
    uchar* mapped = file.map(0, file.size());
    if (!mapped) return VerifyEd25519(file.readAll(), signature, publicKey);
    // fromRawData copies nothing, so the check must finish before the unmap below.
    const bool ok = VerifyEd25519(QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(file.size())),
                                  signature, publicKey);
    file.unmap(mapped);
    return ok;
}

QByteArray FileSha256(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Read in pieces: an update archive need not fit in memory twice.
    if (!hash.addData(&file)) return {};
    return hash.result();
}

} // namespace os
