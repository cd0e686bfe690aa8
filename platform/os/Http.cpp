/*
 * Fetches an http or https address with a call that blocks its caller in a local event loop until
 * the reply finishes or a limit aborts it. HttpGet() and HttpDownload() both go through run(),
 * which counts the body and hands it on in chunks: one appends them to memory, the other writes
 * them to a QSaveFile. The stop flags in HttpResult also serve as run()'s state, since later
 * chunks are dropped once one is set. A non-empty error makes ok() false, and a download is
 * committed only when ok() holds.
 */
#include "platform/os/Http.h"
#include "platform/os/SaveFileCommit.h"
#include "platform/os/FileModes.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

#include <functional>

namespace os {
namespace {

QNetworkRequest makeRequest(const QUrl& url, int stallMs)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // AlwaysNetwork bypasses the local cache; this header asks caches on the way to check with the
    // host as well.
    request.setRawHeader("Cache-Control", "no-cache");
    // Never from https to http on a redirection.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // Counted from the last bytes that moved; the overall deadline is kept by run() itself.
    request.setTransferTimeout(stallMs);
    return request;
}

// Gives 0 when no HTTP status came at all, as with a refused connection; run() derives `answered`
// from that.
int statusOf(const QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}

constexpr int kCancelPollMs = 100;

// Runs the request to its end, its deadline, its size cap or its cancelling. onData receives the body as it
// arrives, but only from a 2xx answer unless wantErrorBody is set.
HttpResult run(const QString& address, const HttpLimits& limits, bool wantErrorBody,
               const std::function<bool(const QByteArray&)>& onData)
{
    HttpResult result;
    // The scheme is checked here because QNetworkAccessManager also serves others, such as file.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        result.error = QStringLiteral("Not an http or https address: ") + address;
        return result;
    }
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(makeRequest(url, limits.stallMs));
    bool writeFailed = false;
    qint64 received = 0;
    // The flag must be set before abort(), which emits finished() and leaves only a general
    // cancellation error: the flag alone tells the causes apart afterwards.
    auto stop = [&](bool& why) {
        why = true;
        reply->abort();
    };
    auto take = [&] {
        if (writeFailed || result.tooLarge || result.timedOut || result.cancelled) return;
        const int status = statusOf(reply);
        // Asks for one byte more than the cap still allows, so one read either empties the buffer
        // or proves the body too large. With maxBytes 65536 and 65000 received, it reads up to 537
        // bytes, and the 537th makes 65537.
        const QByteArray chunk = reply->read(limits.maxBytes - received + 1);
        if (chunk.isEmpty()) return;
        received += chunk.size();
        if (received > limits.maxBytes) return stop(result.tooLarge);
        // Tested after counting, so an error page that is not handed on still falls under the cap.
        if (!wantErrorBody && (status < 200 || status >= 300)) return;
        if (!onData(chunk)) stop(writeFailed);
    };
    // A length announced beyond the cap is refused before any of the body comes.
    auto announced = [&] {
        // The header may be missing; then only the count in take() enforces the cap.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits.maxBytes) stop(result.tooLarge);
    };
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { stop(result.timedOut); });
    QTimer poll;
    if (limits.cancelled) {
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (limits.cancelled()) stop(result.cancelled);
        });
        poll.start(kCancelPollMs);
    }
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, announced);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(limits.deadlineMs);
    // A reply that has already finished would not emit finished() again, and the loop would wait
    // for the deadline.
    if (!reply->isFinished()) loop.exec();
    deadline.stop();
    poll.stop();
    // Picks up bytes still buffered when the reply finished; after a flagged stop it does nothing.
    take();

    result.status = statusOf(reply);
    result.answered = result.status != 0;
    result.finalUrl = reply->url();
    if (reply->error() == QNetworkReply::OperationCanceledError && !result.tooLarge && !result.cancelled &&
        !writeFailed)
        result.timedOut = true; // the toolkit's own stall time
    // Sets the text even when the status is 200, so that an answer cut off at the cap fails ok().
    if (result.tooLarge)
        result.error = QStringLiteral("The answer is larger than %1 bytes").arg(limits.maxBytes);
    else if (result.cancelled)
        result.error = QStringLiteral("Cancelled");
    else if (result.timedOut)
        result.error = QStringLiteral("No complete answer within %1 seconds").arg(limits.deadlineMs / 1000);
    else if (writeFailed)
        result.error = QStringLiteral("The file could not be written");
    else if (!result.ok())
        result.error = reply->errorString();
    reply->deleteLater();
    return result;
}

} // namespace

HttpResult HttpGet(const QString& address, const HttpLimits& limits)
{
    QByteArray body;
    // This callback accepts every chunk, so the write failure branch of run() cannot arise here.
    HttpResult result = run(address, limits, true, [&body](const QByteArray& chunk) {
        body += chunk;
        return true;
    });
    // A body cut off is no answer: nothing of it is handed on.
    if (!result.tooLarge && !result.timedOut && !result.cancelled) result.body = body;
    return result;
}

HttpResult HttpDownload(const QString& address, const QString& filePath, const HttpLimits& limits)
{
    QSaveFile file(filePath);
    bool opened = false;
    HttpResult result = run(address, limits, false, [&](const QByteArray& chunk) {
        // Opened at the first 2xx chunk, so an error answer never touches the disk. A failed open
        // returns false, which makes run() abort the transfer.
        if (!opened && !(opened = file.open(QIODevice::WriteOnly))) return false;
        return file.write(chunk) == chunk.size();
    });
    if (result.ok()) {
        if (!opened) opened = file.open(QIODevice::WriteOnly); // an empty answer still makes a file
        if (!opened || !CommitWhole(file))
            result.error = QStringLiteral("The file could not be written: ") + file.errorString();
        else
            SetFileMode(filePath);
    } else if (opened) {
        file.cancelWriting();
    }
    return result;
}

bool IsTrustedTransport(const QUrl& url)
{
    if (!url.isValid()) return false;
    if (url.scheme() == QLatin1String("https")) return !url.host().isEmpty();
    if (url.scheme() != QLatin1String("http")) return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

} // namespace os
