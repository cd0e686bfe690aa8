// How a server connection protects its password: TLS with the suite's server (which has a certificate and an
// account that must use TLS), the certificate check against the right and a wrong authority, a server without
// TLS, and a stand-in server on the loopback that asks for the password in clear text.
#include "support/DbScratch.h"
#include "support/OtherCopy.h"

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"

#include <QByteArray>
#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <mysql.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using db::Connection;
using testing_support::errorOf;
using testing_support::MariaDbServer;

namespace {

QString serverString(const MariaDbServer& s, const QString& user, const QString& password, const QString& extra = {})
{
    return QStringLiteral("DRIVER={MySQL ODBC 8.0 Driver};SERVER=%1;PORT=%2;DATABASE=information_schema;UID=%3;PWD=%4;OPTION=3")
               .arg(s.host)
               .arg(s.port)
               .arg(user, db::QuoteConnectionValue(password, true)) +
           extra;
}

// The cipher the server says the session uses; empty for a session in the clear.
QString sessionCipher(Connection& c)
{
    return c.ExecuteScalar(QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                                          "WHERE VARIABLE_NAME = 'SSL_CIPHER'"))
        .toString();
}

TEST(ServerTransport, TheSuitesServerIsSpokenToOverTlsAndItsCertificateIsCheckedWhenAsked)
{
    MariaDbServer s;
    ASSERT_TRUE(MariaDbServer::read(s));
    ASSERT_FALSE(s.tlsAuthority.isEmpty()) << "the fixture's server has no certificate";
    const QString ca = QStringLiteral(";SSLCA=") + db::QuoteConnectionValue(s.tlsAuthority, true);
    const QString otherCa = QStringLiteral(";SSLCA=") + db::QuoteConnectionValue(s.otherAuthority, true);

    struct Case {
        const char* what;
        QString user, password, extra;
        bool opens;
    };
    const Case cases[] = {
        {"an account free to use TLS, no check", s.user, s.password, {}, true},
        {"an account that must use TLS, no check", s.tlsUser, s.tlsPassword, {}, true},
        {"check against the server's authority", s.tlsUser, s.tlsPassword, QStringLiteral(";SSLVERIFY=1") + ca, true},
        {"an authority file alone asks for the check", s.tlsUser, s.tlsPassword, ca, true},
        {"check against the system's authorities", s.tlsUser, s.tlsPassword, QStringLiteral(";SSLVERIFY=1"), false},
        {"check against an authority that did not sign", s.tlsUser, s.tlsPassword,
         QStringLiteral(";SSLVERIFY=yes") + otherCa, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString cs = serverString(s, c.user, c.password, c.extra);
        if (c.opens) {
            Connection cn(cs);
            EXPECT_FALSE(sessionCipher(cn).isEmpty());
        } else {
            QString text;
            EXPECT_NE(errorOf([&] { Connection cn(cs); }, &text), 0);
            EXPECT_TRUE(text.contains(QLatin1String("TLS"), Qt::CaseInsensitive)) << text.toStdString();
            EXPECT_FALSE(text.contains(c.password)) << text.toStdString();
        }
    }
}

TEST(ServerTransport, AServerWithoutTlsIsUsedUnlessTheCertificateCheckIsAsked)
{
    testing_support::PrivateMariaDbServer plain(true);
    ASSERT_TRUE(plain.ok());
    MariaDbServer s;
    ASSERT_TRUE(MariaDbServer::read(s));
    EXPECT_TRUE(s.tlsAuthority.isEmpty());
    {
        Connection cn(serverString(s, s.adminUser, s.adminPassword));
        EXPECT_TRUE(sessionCipher(cn).isEmpty());
    }
    QString text;
    EXPECT_NE(errorOf([&] { Connection cn(serverString(s, s.adminUser, s.adminPassword, QStringLiteral(";SSLVERIFY=1"))); },
                      &text),
              0);
    EXPECT_TRUE(text.contains(QLatin1String("SSL is required"))) << text.toStdString();
}

// ---- A stand-in server on the loopback ----

void put3(QByteArray& b, unsigned v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
    b.append(char((v >> 16) & 0xFF));
}

QByteArray packet(unsigned char sequence, const QByteArray& payload)
{
    QByteArray b;
    put3(b, unsigned(payload.size()));
    b.append(char(sequence));
    return b + payload;
}

// The protocol-10 greeting of a server without TLS that names `plugin` as the one to answer with.
QByteArray greeting(const QByteArray& plugin)
{
    const unsigned capabilities = 0x1 /* long password */ | 0x8 /* with db */ | 0x200 /* 4.1 */ |
                                  0x2000 /* transactions */ | 0x8000 /* secure connection */ |
                                  0x80000 /* plugin auth */;
    QByteArray p;
    p.append(char(10));
    p.append("5.5.5-10.11.0-stand-in");
    p.append('\0');
    p.append("\x01\x00\x00\x00", 4);  // connection id
    p.append("abcdefgh", 8);           // first part of the challenge
    p.append('\0');
    p.append(char(capabilities & 0xFF));
    p.append(char((capabilities >> 8) & 0xFF));
    p.append(char(0x21));              // utf8
    p.append("\x02\x00", 2);           // status: autocommit
    p.append(char((capabilities >> 16) & 0xFF));
    p.append(char((capabilities >> 24) & 0xFF));
    p.append(char(21));                // challenge length
    p.append(QByteArray(10, '\0'));
    p.append("ijklmnopqrst", 12);      // second part of the challenge
    p.append('\0');
    p.append(plugin);
    p.append('\0');
    return packet(0, p);
}

// Listens on a free loopback port, greets one client, optionally asks it to switch to another plugin after
// its first answer, and keeps every byte the client sends until it hangs up.
class StandInServer {
public:
    StandInServer(QByteArray greetingPlugin, QByteArray switchTo, QByteArray switchData)
        : m_greetingPlugin(std::move(greetingPlugin)), m_switchTo(std::move(switchTo)), m_switchData(std::move(switchData))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listener, 1) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~StandInServer()
    {
        if (m_thread.joinable()) m_thread.join();
        if (m_listener >= 0) ::close(m_listener);
    }
    int port() const { return m_port; }
    // Everything the client sent (valid once the client has given up, i.e. after its connect returned).
    QByteArray received()
    {
        if (m_thread.joinable()) m_thread.join();
        return m_received;
    }
    bool accepted() const { return m_accepted; }

private:
    // Reads what arrives for up to `ms` without a byte; false once the client has hung up.
    bool readSome(int ms)
    {
        pollfd p{m_client, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return false;
        char buffer[4096];
        const ssize_t n = ::read(m_client, buffer, sizeof buffer);
        if (n <= 0) return false;
        m_received.append(buffer, int(n));
        return true;
    }
    void serve()
    {
        pollfd p{m_listener, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0) return;
        m_client = ::accept(m_listener, nullptr, nullptr);
        if (m_client < 0) return;
        m_accepted = true;
        const QByteArray hello = greeting(m_greetingPlugin);
        (void)!::write(m_client, hello.constData(), size_t(hello.size()));
        if (readSome(10000)) {
            if (!m_switchTo.isEmpty()) {
                // An authentication switch request: 0xFE, the plugin's name, its data.
                QByteArray s;
                s.append(char(0xFE));
                s.append(m_switchTo);
                s.append('\0');
                s.append(m_switchData);
                const QByteArray request = packet(2, s);
                (void)!::write(m_client, request.constData(), size_t(request.size()));
            }
            while (readSome(2000)) {
            }
        }
        ::close(m_client);
    }

    QByteArray m_greetingPlugin, m_switchTo, m_switchData;
    int m_listener = -1;
    int m_client = -1;
    int m_port = 0;
    std::atomic<bool> m_accepted = false;
    QByteArray m_received;
    std::thread m_thread;
};

struct StandInCase {
    const char* what;
    QByteArray greetingPlugin, switchTo, switchData;
};

const StandInCase kStandIns[] = {
    {"greeting names the clear-text plugin", "mysql_clear_password", {}, {}},
    {"switch to the clear-text plugin", "mysql_native_password", "mysql_clear_password", {}},
    // The dialog plugin's first question: 4 (password) | 1 (last), then its prompt.
    {"switch to the dialog plugin", "mysql_native_password", "dialog", QByteArray("\x05Password: ")},
};

const QByteArray kSecret = "Stand-in-secret-7391";

// The stand-in would have the password from an ordinary client: so it catches a client that sends it.
TEST(ServerTransport, TheStandInServerGetsThePasswordFromAClientWithoutThePolicy)
{
    for (const StandInCase& c : kStandIns) {
        SCOPED_TRACE(c.what);
        StandInServer server(c.greetingPlugin, c.switchTo, c.switchData);
        ASSERT_GT(server.port(), 0);
        MYSQL* m = mysql_init(nullptr);
        const unsigned timeout = 5;
        mysql_optionsv(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
        mysql_optionsv(m, MYSQL_OPT_READ_TIMEOUT, &timeout);
        mysql_real_connect(m, "127.0.0.1", "someone", kSecret.constData(), "db", unsigned(server.port()), nullptr, 0);
        mysql_close(m);
        EXPECT_TRUE(server.received().contains(kSecret));
    }
}

TEST(ServerTransport, AStandInServerAskingForTheClearTextPluginReceivesNoPassword)
{
    for (const StandInCase& c : kStandIns) {
        SCOPED_TRACE(c.what);
        StandInServer server(c.greetingPlugin, c.switchTo, c.switchData);
        ASSERT_GT(server.port(), 0);
        const QString cs = QStringLiteral("DRIVER={MySQL ODBC 8.0 Driver};SERVER=127.0.0.1;PORT=%1;DATABASE=db;"
                                          "UID=someone;PWD=%2;OPTION=3")
                               .arg(server.port())
                               .arg(QString::fromLatin1(kSecret));
        QString text;
        EXPECT_NE(errorOf([&] { Connection cn(cs); }, &text), 0);
        const QByteArray sent = server.received();
        EXPECT_TRUE(server.accepted());
        EXPECT_FALSE(sent.contains(kSecret));
        EXPECT_TRUE(text.contains(QLatin1String("clear text"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromLatin1(kSecret)));
    }
}

} // namespace
