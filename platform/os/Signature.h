#pragma once
// Detached Ed25519 signatures: a file is trusted only when the 64-byte signature published beside it verifies
// with the vendor's 32-byte public key.
#include <QByteArray>
#include <QString>

namespace os {

constexpr int Ed25519PublicKeySize = 32;
constexpr int Ed25519SignatureSize = 64;

// True when signature is a valid signature of data by publicKey (raw key bytes). Wrong sizes give false.
bool VerifyEd25519(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey);
// The same over the contents of a file; false when the file cannot be read.
bool VerifyFileSignature(const QString& filePath, const QByteArray& signature, const QByteArray& publicKey);
// The SHA-256 of the file's contents (32 raw bytes); empty when the file cannot be read.
QByteArray FileSha256(const QString& filePath);

} // namespace os
