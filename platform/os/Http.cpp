#include "platform/os/Http.h"
#include "platform/os/FileModes.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

#include <functional>

namespace os {
namespace {

QNetworkRequest makeRequest(const QUrl& url, int stallTimeoutMs)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("Cache-Control", "no-cache");
    // Never from https to http on a redirection.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Counted from the last bytes that moved, so a large file on a slow line still arrives.
    request.setTransferTimeout(stallTimeoutMs);
    return request;
}

int statusOf(const QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}

// Runs the request to its end. onData receives the body as it arrives, but only from a 2xx answer unless
// wantErrorBody is set.
HttpResult run(const QString& address, int stallTimeoutMs, bool wantErrorBody,
               const std::function<bool(const QByteArray&)>& onData)
{
    HttpResult result;
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        result.error = QStringLiteral("Not an http or https address: ") + address;
        return result;
    }
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(makeRequest(url, stallTimeoutMs));
    bool writeFailed = false;
    auto take = [&] {
        const int status = statusOf(reply);
        const QByteArray chunk = reply->readAll();
        if (writeFailed || chunk.isEmpty()) return;
        if (!wantErrorBody && (status < 200 || status >= 300)) return;
        if (!onData(chunk)) {
            writeFailed = true;
            reply->abort();
        }
    };
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    take();

    result.status = statusOf(reply);
    result.answered = result.status != 0;
    result.finalUrl = reply->url();
    if (writeFailed)
        result.error = QStringLiteral("The file could not be written");
    else if (!result.ok())
        result.error = reply->errorString();
    reply->deleteLater();
    return result;
}

} // namespace

HttpResult HttpGet(const QString& address, int stallTimeoutMs)
{
    QByteArray body;
    HttpResult result = run(address, stallTimeoutMs, true, [&body](const QByteArray& chunk) {
        body += chunk;
        return true;
    });
    result.body = body;
    return result;
}

HttpResult HttpDownload(const QString& address, const QString& filePath, int stallTimeoutMs)
{
    QSaveFile file(filePath);
    bool opened = false;
    HttpResult result = run(address, stallTimeoutMs, false, [&](const QByteArray& chunk) {
        if (!opened && !(opened = file.open(QIODevice::WriteOnly))) return false;
        return file.write(chunk) == chunk.size();
    });
    if (result.ok()) {
        if (!opened) opened = file.open(QIODevice::WriteOnly); // an empty answer still makes a file
        if (!opened || !file.commit())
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
