#pragma once
// Inside the update check: what its routines share and the tests look at beyond core.h.
#include "core/core.h"

#include <QByteArray>
#include <QString>

namespace update_check {

// Digits, each run separated by one dot: "1.03.0015", "10". Nothing else (no blanks, no sign).
bool IsVersionText(const QString& text);
// Compares two version texts part by part as whole numbers (leading zeros do not count; a missing part is 0):
// below 0 when a is older, 0 when equal, above 0 when newer. Both must be version texts.
int CompareVersions(const QString& a, const QString& b);

// The update host's folder of this program: gstrWebSite2, "/", the program name in capitals, "/".
QString BaseAddress();
// The Updates folder of the writable folder (core.h).
inline QString UpdatesFolder() { return ::UpdatesFolder(); }

// The installation setting that names the vendor's update signing key: the base64 of the 32-byte Ed25519
// public key, under this key of the installation settings file <program folder><program name>.ini.
inline const QString PublicKeySetting = QStringLiteral("Updates/PublicKey");
// The key's raw bytes; empty when the installation has none (or it is not a key).
QByteArray InstalledPublicKey();
// True when the published signature (<address>.sig, 64 raw bytes or their base64) of the downloaded file
// verifies with the key; the signature must come over a trusted transport too.
bool SignatureVerifies(const QString& address, const QString& filePath, const QByteArray& publicKey);

// The automatic installation: fetches and checks the update files and starts the updater, which ends the
// program. Returns only when the manual installation is to be offered instead.
void DownloadAndStartUpdate(const QString& baseAddress);

} // namespace update_check
