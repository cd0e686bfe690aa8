#pragma once
// Fetching pages and files over HTTP(S) with the toolkit's network access, waiting for the answer while the
// window events keep running. The cache is bypassed: every fetch asks the host for its newest copy.
// Every fetch has limits fitting what it fetches: an overall deadline (a host that trickles one byte at a time
// is given up all the same), a time without progress, and a size cap (a huge answer is cut off as it arrives,
// never held or written whole). The caller may also cancel it while it runs.
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

namespace os {

struct HttpResult {
    bool answered = false;  // the host answered with an HTTP status (whatever it was)
    int status = 0;         // the HTTP status of the answer; 0 when there was none
    QByteArray body;        // the answer's body (HttpGet only; also the body of an error page)
    QString error;          // why there was no usable answer; empty for a 2xx answer
    QUrl finalUrl;          // the address that answered, after redirections
    bool tooLarge = false;  // the answer was larger than the cap (cut off)
    bool timedOut = false;  // the deadline or the stall time passed
    bool cancelled = false; // the caller cancelled it

    bool ok() const { return answered && status >= 200 && status < 300 && error.isEmpty(); }
    bool notFound() const { return answered && (status == 404 || status == 410) && !tooLarge && !timedOut; }
};

struct HttpLimits {
    qint64 maxBytes = 64 * 1024; // the largest body taken; a larger one fails the fetch
    int deadlineMs = 20000;      // from the request to the last byte, however the bytes come
    int stallMs = 10000;         // without any bytes moving
    // Asked a few times a second while the fetch runs; true ends it (a Cancel button). May be empty.
    std::function<bool()> cancelled;
};

// Fetches the address and keeps the body (at most limits.maxBytes) in memory.
HttpResult HttpGet(const QString& address, const HttpLimits& limits = {});
// Downloads the address into the file. The file is replaced only by a complete 2xx answer within the limits;
// otherwise the file is left as it was (and not created).
HttpResult HttpDownload(const QString& address, const QString& filePath, const HttpLimits& limits = {});

// True for an https address, and for an http address whose host is the loopback interface (the hosts that a
// downloaded program may come from).
bool IsTrustedTransport(const QUrl& url);

} // namespace os
