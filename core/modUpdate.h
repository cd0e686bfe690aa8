#pragma once
// Inside the update check: what its routines share and the tests look at beyond core.h.
#include "core/core.h"

#include "platform/os/Http.h"

#include <QByteArray>
#include <QHash>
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

// The release's signed statement, manifest.txt beside the version file, with its Ed25519 signature in
// manifest.txt.sig (64 raw bytes or their base64) made with the same key. Its first line is "Release " and the
// release's version; each further line names one file of the release: its SHA-256 in hexadecimal, its size in
// bytes and its name, separated by blanks. A file is taken only when its name is listed and its size and hash
// are the listed ones, and only from a release newer than the running program: an old signed file cannot be
// announced as a new release, nor one release's file mixed into another's.
struct Manifest {
    struct Entry {
        QByteArray sha256; // 32 raw bytes
        qint64 size = 0;
    };
    QString release;
    QHash<QString, Entry> files;
};
// The largest file a manifest may name: an update archive is a few megabytes.
constexpr qint64 MaxUpdateFileSize = 512LL * 1024 * 1024;
// Reads a manifest's text; false with the reason in `why` when it is not one.
bool ParseManifest(const QByteArray& text, Manifest& manifest, QString& why);
// Fetches the manifest and its signature from the host, checks the signature with the key, and that the
// release it names is the announced one and newer than this program (gstrVersion). False with `why`.
bool FetchSignedManifest(const QString& baseAddress, const QString& announced, const QByteArray& publicKey,
                         Manifest& manifest, QString& why);

// The limits of the check's fetches: the version file, the manifest and the instruction page are small pages;
// an update file is at most its listed size.
constexpr qint64 MaxPageSize = 64 * 1024;
constexpr int PageDeadlineMs = 20000;
constexpr int FileDeadlineMs = 15 * 60 * 1000;
// Fetches a page of the host for the check (at most MaxPageSize, within PageDeadlineMs). While it waits the
// check's progress window offers Cancel; a cancelled fetch fails and CheckCancelled() is true afterwards.
os::HttpResult FetchPage(const QString& address);
// The same for an update file into filePath, at most maxBytes.
os::HttpResult FetchFile(const QString& address, const QString& filePath, qint64 maxBytes);
// True once the user cancelled a fetch of the running check; cleared when a check starts.
bool CheckCancelled();
void ResetCheckCancelled();

// Runs the automatic check that the main window's load found due (rtnCheckForAutoUpdates at start), from the
// event loop after start-up: Main calls it once the main window is shown and the splash window gone.
void RunDueCheckAfterStart();

// The automatic installation: fetches and checks the update files and starts the updater, which ends the
// program. Returns only when the manual installation is to be offered instead.
void DownloadAndStartUpdate(const QString& baseAddress, const QString& announced);

} // namespace update_check
