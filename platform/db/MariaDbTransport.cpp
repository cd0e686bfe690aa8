#include "platform/db/MariaDbTransport.h"

#include <QFile>
#include <cstdarg>
#include <mutex>
#include <mysql.h>

namespace db::internal {

namespace {

// The client library's connection handler plugin, declared as its plugin header lays it out (that header
// includes files the Debian package does not ship); mysql.h declares the registration.
struct ConnectionHandlerPlugin {
    int type;
    unsigned int interface_version;
    const char* name;
    const char* author;
    const char* desc;
    unsigned int version[3];
    const char* license;
    void* mysql_api;
    int (*init)(char*, size_t, int, va_list);
    int (*deinit)(void);
    int (*options)(const char*, const void*);
    MYSQL* (*connect)(MYSQL*, const char*, const char*, const char*, const char*, unsigned int, const char*,
                      unsigned long);
    void (*close)(MYSQL*);
    int (*set_optionsv)(MYSQL*, unsigned int, ...);
    int (*set_connection)(MYSQL*, enum enum_server_command, const char*, size_t, my_bool, void*);
    my_bool (*reconnect)(MYSQL*);
    int (*reset)(MYSQL*);
};

constexpr int kConnectionHandlerType = 103;      // MARIADB_CLIENT_CONNECTION_PLUGIN
constexpr unsigned kConnectionHandlerVersion = 0x0100;
constexpr char kScheme[] = "rs_transport";

// Every authentication plugin of the client library except the two that send the password as typed.
constexpr char kWithoutClearText[] = "mysql_native_password,mysql_old_password,client_ed25519,"
                                     "caching_sha2_password,sha256_password,auth_gssapi_client";

thread_local const ServerTransport* t_transport = nullptr;

MYSQL* connectGuarded(MYSQL* mysql, const char* host, const char* user, const char* password, const char* db,
                      unsigned int port, const char* socket, unsigned long flags)
{
    // A connection opened without a scope (nobody of ours names the scheme otherwise) gets the strict default.
    static const ServerTransport fallback;
    const ServerTransport& t = t_transport ? *t_transport : fallback;
    const my_bool on = 1;
    // Despite its name this asks for TLS whenever the server offers it; only with the certificate check below
    // does a server without TLS make the connection fail.
    mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &on);
    const bool verify = t.verifyCertificate || !t.authorityFile.isEmpty();
    if (verify) {
        mysql_optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
        if (!t.authorityFile.isEmpty()) {
            const QByteArray file = QFile::encodeName(t.authorityFile);
            mysql_optionsv(mysql, MYSQL_OPT_SSL_CA, file.constData());
        }
    } else {
        mysql_optionsv(mysql, MARIADB_OPT_RESTRICTED_AUTH, kWithoutClearText);
    }
    return mysql->methods->db_connect(mysql, host, user, password, db, port, socket, flags);
}

// Called before every command; 0 lets the library send it as usual.
int passCommand(MYSQL*, enum enum_server_command, const char*, size_t, my_bool, void*) { return 0; }

ConnectionHandlerPlugin g_plugin = {kConnectionHandlerType,
                                    kConnectionHandlerVersion,
                                    kScheme,
                                    "Reserve Study",
                                    "TLS and authentication policy of the data layer",
                                    {1, 0, 0},
                                    "GPL",
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    connectGuarded,
                                    nullptr,
                                    nullptr,
                                    passCommand,
                                    nullptr,
                                    nullptr};

void registerOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Registration needs the library initialised; the handle only carries a registration error.
        MYSQL* handle = mysql_init(nullptr);
        if (!handle) return;
        mysql_client_register_plugin(handle, reinterpret_cast<struct st_mysql_client_plugin*>(&g_plugin));
        mysql_close(handle);
    });
}

} // namespace

QString GuardedHostName(const QString& host)
{
    registerOnce();
    return QLatin1String(kScheme) + QStringLiteral("://") + host;
}

TransportScope::TransportScope(const ServerTransport& transport) : m_previous(t_transport)
{
    t_transport = &transport;
}

TransportScope::~TransportScope() { t_transport = m_previous; }

} // namespace db::internal
