// The update check's signed manifest of a release, and its fetches: each with the limits of what it fetches
// and a progress window whose Cancel ends the check.
#include "core/core.h"
#include "core/modUpdate.h"

#include "platform/forms/ActionInput.h"
#include "platform/os/Signature.h"

#include <QApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QRegularExpression>
#include <optional>

namespace update_check {
namespace {

// Fetches an update's pages and files, and accepts a release manifest only after its signature and
// version checks pass. FetchSignedManifest drives the sequence: it gets the manifest and then its
// signature through FetchPage, verifies the received bytes, and only then hands them to
// ParseManifest. Cancelling is shared through this one flag, which the progress window sets, the
// running fetch polls and later fetches test before they start. It stays set until
// ResetCheckCancelled, so one Cancel ends the whole chain of fetches.
bool g_cancelled = false;

// Shown when a fetch takes longer than a moment; its Cancel stops the fetch and the check.
class FetchProgress {
public:
    explicit FetchProgress(const QString& text)
    {
        // Without a GUI application no widget may be created, so the window and the gate both stay
        // empty and the fetch runs unseen.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        m_window = new QProgressDialog(text, QStringLiteral("Cancel"), 0, 0);
        m_window->setWindowTitle(gstrTitle);
        m_window->setObjectName(QStringLiteral("UpdateCheckProgress"));
        m_window->setWindowModality(Qt::ApplicationModal);
        m_window->setAutoClose(false);
        m_window->setAutoReset(false);
        m_window->setMinimumDuration(1000);
        m_window->setValue(0); // starts the second's wait before it shows
        // The fetch waits in an event loop of its own: only the progress window's Cancel takes input meanwhile.
        vb::SetInterruptsAction(m_window);
        m_gate.emplace();
        QObject::connect(m_window.data(), &QProgressDialog::canceled, [] { g_cancelled = true; });
    }
    ~FetchProgress()
    {
        // The gate goes before the window it was set up around. The QPointer is null if the window
        // was never made or is already destroyed, and deleting null does nothing.
        m_gate.reset();
        delete m_window.data();
    }
    FetchProgress(const FetchProgress&) = delete;
    FetchProgress& operator=(const FetchProgress&) = delete;

private:
    QPointer<QProgressDialog> m_window;
    std::optional<vb::ActionInputGate> m_gate;
};

os::HttpLimits limits(qint64 maxBytes, int deadlineMs)
{
    os::HttpLimits l;
    l.maxBytes = maxBytes;
    l.deadlineMs = deadlineMs;
    // Reads the flag anew at each call, so a Cancel pressed during the transfer is seen.
    l.cancelled = [] { return g_cancelled; };
    return l;
}

// Accepts a signature as raw bytes or as base64 text: 64 raw bytes make 88 characters. The raw
// form is tested before any trimming, since its bytes may happen to equal white space. Malformed
// base64 gives an empty array.
QByteArray signatureBytes(const QByteArray& body)
{
    if (body.size() == os::Ed25519SignatureSize) return body;
    return QByteArray::fromBase64(body.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
}

} // namespace

bool CheckCancelled() { return g_cancelled; }
void ResetCheckCancelled() { g_cancelled = false; }

os::HttpResult FetchPage(const QString& address)
{
    if (g_cancelled) return {};
    FetchProgress progress(QStringLiteral("Checking for Program Updates..."));
    return os::HttpGet(address, limits(MaxPageSize, PageDeadlineMs));
}

os::HttpResult FetchFile(const QString& address, const QString& filePath, qint64 maxBytes)
{
    if (g_cancelled) return {};
    FetchProgress progress(QStringLiteral("Downloading Program Updates..."));
    return os::HttpDownload(address, filePath, limits(maxBytes, FileDeadlineMs));
}

bool ParseManifest(const QByteArray& text, Manifest& manifest, QString& why)
{
    manifest = Manifest{};
    // At most twelve digits keep the size below 10^12, so its conversion to qint64 cannot
    // overflow. The name's character set has no slash or space.
    static const QRegularExpression entry(QStringLiteral("^([0-9A-Fa-f]{64}) +([0-9]{1,12}) +([A-Za-z0-9._-]+)$"));
    const QList<QByteArray> lines = text.split('\n');
    bool first = true;
    for (QByteArray raw : lines) {
        const QString line = QString::fromUtf8(raw.trimmed());
        if (line.isEmpty()) continue;
        if (first) {
            first = false;
            if (!line.startsWith(QLatin1String("Release ")) || !IsVersionText(line.mid(8))) {
                why = QStringLiteral("the manifest names no release");
                return false;
            }
            manifest.release = line.mid(8);
            continue;
        }
        const QRegularExpressionMatch m = entry.match(line);
        if (!m.hasMatch()) {
            why = QStringLiteral("the manifest has a line that names no file: ") + line.left(80);
            return false;
        }
        const QString name = m.captured(3);
        const qint64 size = m.captured(2).toLongLong();
        // A repeated name is refused because inserting it would replace the earlier entry's hash
        // and size. A size equal to the maximum still passes.
        if (manifest.files.contains(name) || size > MaxUpdateFileSize) {
            why = QStringLiteral("the manifest's entry for ") + name + QStringLiteral(" cannot be used");
            return false;
        }
        manifest.files.insert(name, {QByteArray::fromHex(m.captured(1).toLatin1()), size});
    }
    // Still true only when every line was blank; a release line with no files after it is
    // accepted.
    if (first) {
        why = QStringLiteral("the manifest is empty");
        return false;
    }
    return true;
}

// The manifest may already be filled when a later check returns false, so callers may use it only
// after true.
bool FetchSignedManifest(const QString& base, const QString& announced, const QByteArray& publicKey,
                         Manifest& manifest, QString& why)
{
    const QString address = base + QStringLiteral("manifest.txt");
    const os::HttpResult text = FetchPage(address);
    if (!text.ok() || !os::IsTrustedTransport(text.finalUrl)) {
        why = QStringLiteral("no manifest (") + text.error + QStringLiteral(")");
        return false;
    }
    const os::HttpResult signature = FetchPage(address + QStringLiteral(".sig"));
    if (!signature.ok() || !os::IsTrustedTransport(signature.finalUrl) ||
        !os::VerifyEd25519(text.body, signatureBytes(signature.body), publicKey)) {
        why = QStringLiteral("the manifest's signature does not verify");
        return false;
    }
    if (!ParseManifest(text.body, manifest, why)) return false;
    // The signed release is what the version file announced, and newer than this program: no roll-back.
    if (CompareVersions(manifest.release, announced) != 0) {
        why = QStringLiteral("the manifest is of release ") + manifest.release + QStringLiteral(", not of ") + announced;
        return false;
    }
    // An equal release is refused too: a program at 2.1 accepts 2.2, but neither 2.1 nor 2.0.
    if (CompareVersions(manifest.release, gstrVersion) <= 0) {
        why = QStringLiteral("the manifest's release ") + manifest.release +
              QStringLiteral(" is not newer than this program's ") + gstrVersion;
        return false;
    }
    return true;
}

} // namespace update_check
