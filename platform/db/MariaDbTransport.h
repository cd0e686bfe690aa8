#pragma once
// How a connection to a MySQL-family server protects its password. The toolkit's driver passes only a few
// of the client library's options on, so the client library's connection handler hook carries the rest: a
// server named "<scheme>://host" is connected through our handler, which sets the options below on the
// handle just before the handshake.
//   - TLS whenever the server offers it (a server that requires it works).
//   - With a certificate check (verify, or an authority file given): TLS is required and the server's
//     certificate must chain to the authority file, else to the system's authorities, and name the host;
//     otherwise the connection fails before any password is sent.
//   - Without one, no plugin that sends the password as it is (the clear-text and dialog plugins) may be
//     used: a server the certificate of which was not checked may be anyone's, TLS or not.
#include <QByteArray>
#include <QString>

namespace db::internal {

struct ServerTransport {
    bool verifyCertificate = false;
    QString authorityFile; // empty: the system's authorities
};

// The host name to hand the toolkit's driver so that the connection goes through our handler.
QString GuardedHostName(const QString& host);

// Applies `transport` to the connections opened on this thread while the object lives.
class TransportScope {
public:
    explicit TransportScope(const ServerTransport& transport);
    ~TransportScope();
    TransportScope(const TransportScope&) = delete;
    TransportScope& operator=(const TransportScope&) = delete;

private:
    const ServerTransport* m_previous;
};

// The client library's error number when the server asked for a plugin the policy refuses.
constexpr int kClientPluginNotAllowed = 5010; // CR_PLUGIN_NOT_ALLOWED

} // namespace db::internal
