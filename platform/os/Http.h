#pragma once
// Fetching pages and files over HTTP(S) with the toolkit's network access, waiting for the answer while the
// window events keep running. The cache is bypassed: every fetch asks the host for its newest copy.
#include <QByteArray>
#include <QString>
#include <QUrl>

namespace os {

struct HttpResult {
    bool answered = false; // the host answered with an HTTP status (whatever it was)
    int status = 0;        // the HTTP status of the answer; 0 when there was none
    QByteArray body;       // the answer's body (HttpGet only; also the body of an error page)
    QString error;         // why there was no usable answer; empty for a 2xx answer
    QUrl finalUrl;         // the address that answered, after redirections

    bool ok() const { return answered && status >= 200 && status < 300 && error.isEmpty(); }
    bool notFound() const { return answered && (status == 404 || status == 410); }
};

// Seconds a fetch may stay without any progress before it is given up.
constexpr int HttpStallTimeoutMs = 30000;

// Fetches the address and keeps the whole body in memory.
HttpResult HttpGet(const QString& address, int stallTimeoutMs = HttpStallTimeoutMs);
// Downloads the address into the file. The file is replaced only by a complete 2xx answer; otherwise the
// file is left as it was (and not created).
HttpResult HttpDownload(const QString& address, const QString& filePath, int stallTimeoutMs = HttpStallTimeoutMs);

// True for an https address, and for an http address whose host is the loopback interface (the hosts that a
// downloaded program may come from).
bool IsTrustedTransport(const QUrl& url);

} // namespace os
