#include "platform/os/ComponentVersions.h"

#include <QStringList>
#include <QtGlobal>
#include <dlfcn.h>
#include <sqlite3.h>

namespace os {
namespace {

// The ODBC driver manager is loaded only to ask for its version, so that the program does not need it.
QString odbcDriverManagerVersion()
{
    void* lib = ::dlopen("libodbc.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!lib) return {};
    using AllocHandle = short (*)(short, void*, void**);
    using SetEnvAttr = short (*)(void*, int, void*, int);
    using GetInfo = short (*)(void*, unsigned short, void*, short, short*);
    using FreeHandle = short (*)(short, void*);
    auto alloc = reinterpret_cast<AllocHandle>(::dlsym(lib, "SQLAllocHandle"));
    auto setEnv = reinterpret_cast<SetEnvAttr>(::dlsym(lib, "SQLSetEnvAttr"));
    auto getInfo = reinterpret_cast<GetInfo>(::dlsym(lib, "SQLGetInfo"));
    auto freeHandle = reinterpret_cast<FreeHandle>(::dlsym(lib, "SQLFreeHandle"));
    QString version;
    if (alloc && setEnv && getInfo && freeHandle) {
        constexpr short HandleEnv = 1, HandleDbc = 2;
        constexpr int AttrOdbcVersion = 200;
        constexpr unsigned short InfoDmVersion = 171; // "##.##.####.####": ODBC version, then the manager's
        void* env = nullptr;
        void* dbc = nullptr;
        if (alloc(HandleEnv, nullptr, &env) == 0) {
            setEnv(env, AttrOdbcVersion, reinterpret_cast<void*>(3), 0);
            if (alloc(HandleDbc, env, &dbc) == 0) {
                char text[64] = {};
                short length = 0;
                if (getInfo(dbc, InfoDmVersion, text, short(sizeof text), &length) == 0) {
                    const QStringList parts = QString::fromLatin1(text).split(u'.');
                    if (parts.size() >= 4)
                        version = QStringLiteral("unixODBC %1.%2").arg(parts[2].toInt()).arg(parts[3].toInt());
                }
                freeHandle(HandleDbc, dbc);
            }
            freeHandle(HandleEnv, env);
        }
    }
    ::dlclose(lib);
    return version;
}

} // namespace

QString DataAccessComponentsVersion()
{
    QStringList libraries;
    if (const char* sqlite = ::sqlite3_libversion()) libraries << QStringLiteral("SQLite ") + QLatin1String(sqlite);
    const QString odbc = odbcDriverManagerVersion();
    if (!odbc.isEmpty()) libraries << odbc;
    const QString toolkit = QString::fromLatin1(qVersion());
    if (libraries.isEmpty()) return toolkit;
    return toolkit + QStringLiteral(" (") + libraries.join(QStringLiteral(", ")) + u')';
}

} // namespace os
