// The update check against an update host that the test serves itself on 127.0.0.1: which releases are
// offered, the messages of a site that cannot be read, the manual and the automatic installation, and the
// signatures that every downloaded file must carry.
#include "CoreFixture.h"
#include "support/MainWindowDatabases.h"
#include "data/data.h"
#include "support/DbScratch.h"
#include "core/modUpdate.h"
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"
#include "shell/RecordModeSlots.h"

#include "platform/forms/Form.h"
#include "platform/forms/StatusBar.h"

#include <QApplication>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QCryptographicHash>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <map>
#include <memory>
#include <openssl/evp.h>

using namespace testing_support;

namespace {

const QString Base = QStringLiteral("/RESERVESTUDY/");
const QString NoConnectionText = QStringLiteral(
    "There was a problem accessing the internet update web site.\r\n\r\n"
    "Make sure that you have an active internet connection and try again.\r\n\r\n"
    "Should the problem persist, please contact Technical Support by going to our web site.\r\n");

// A small HTTP host: each path answers with its status and body; any other path with 404. A reply may also
// trickle (one byte of its body at a time, with a pause between) or be huge (a body of many bytes made as it
// is sent, its length announced or not). Requests are served by the event loop that the program's fetch runs
// while it waits.
class LoopbackHost : public QObject {
public:
    LoopbackHost()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, &LoopbackHost::accept);
    }
    QString site() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }
    void put(const QString& path, const QByteArray& body, int status = 200) { replies[path] = {status, body}; }
    void trickle(const QString& path, const QByteArray& body, int pauseMs) { replies[path] = {200, body, pauseMs}; }
    void huge(const QString& path, qint64 bytes, bool announced) { replies[path] = {200, {}, 0, bytes, announced}; }
    void remove(const QString& path) { replies.remove(path); }

    QStringList requested;
    qint64 hugeBytesSent = 0;

private:
    struct Reply {
        int status = 200;
        QByteArray body;
        int trickleMs = 0;    // above 0: one byte of the body, then this pause
        qint64 hugeBytes = 0; // above 0: a body of this many bytes instead
        bool announced = true;
    };
    void accept()
    {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                QByteArray request = socket->property("request").toByteArray() + socket->readAll();
                socket->setProperty("request", request);
                if (!request.contains("\r\n\r\n") || socket->property("answered").toBool()) return;
                socket->setProperty("answered", true);
                const QString path = QString::fromLatin1(request.left(request.indexOf("\r\n")).split(' ').value(1));
                requested << path;
                answer(socket, replies.value(path, Reply{404, "<html><body>404 Not Found</body></html>"}));
            });
        }
    }
    void answer(QTcpSocket* socket, const Reply& reply)
    {
        const qint64 length = reply.hugeBytes > 0 ? reply.hugeBytes : reply.body.size();
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + (reply.status == 200 ? " OK" : " Error") + "\r\n";
        if (reply.announced) head += "Content-Length: " + QByteArray::number(length) + "\r\n";
        socket->write(head + "Connection: close\r\n\r\n");
        if (reply.trickleMs > 0) {
            auto* timer = new QTimer(socket);
            auto sent = std::make_shared<qsizetype>(0);
            connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = reply.body] {
                if (*sent >= body.size()) {
                    timer->stop();
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(body.mid((*sent)++, 1));
            });
            timer->start(reply.trickleMs);
        } else if (reply.hugeBytes > 0) {
            // Sent a piece at a time as the line takes it, so the test never holds the whole body either.
            auto left = std::make_shared<qint64>(reply.hugeBytes);
            auto more = [this, socket, left] {
                if (socket->bytesToWrite() > 256 * 1024) return;
                if (*left <= 0) return socket->disconnectFromHost();
                const QByteArray piece(int(qMin<qint64>(*left, 64 * 1024)), 'v');
                *left -= piece.size();
                hugeBytesSent += piece.size();
                socket->write(piece);
            };
            connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
        } else {
            socket->write(reply.body);
            socket->disconnectFromHost();
        }
    }
    QTcpServer server;
    QHash<QString, Reply> replies;
};

// The vendor's signing key, made anew for each test.
class SigningKey {
public:
    SigningKey()
    {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                        &EVP_PKEY_CTX_free);
        EVP_PKEY* made = nullptr;
        if (ctx && EVP_PKEY_keygen_init(ctx.get()) == 1) EVP_PKEY_keygen(ctx.get(), &made);
        key.reset(made);
    }
    QByteArray publicKey() const
    {
        QByteArray raw(32, '\0');
        size_t size = size_t(raw.size());
        EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()), &size);
        return raw;
    }
    QByteArray sign(const QByteArray& data) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        QByteArray signature(64, '\0');
        size_t size = size_t(signature.size());
        EVP_DigestSignInit(md.get(), nullptr, nullptr, nullptr, key.get());
        EVP_DigestSign(md.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
        return signature;
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, &EVP_PKEY_free};
};

// Records what the program starts; the unpacker "unpacks" the updater the archive would bring.
class UpdateLauncher : public RecordingLauncher {
public:
    int runAndWait(const QString& program, const QStringList& arguments) override
    {
        calls.append({QStringLiteral("run"), program, arguments});
        if (!unpackedUpdater.isEmpty()) {
            QFile file(unpackedUpdater);
            if (file.open(QIODevice::WriteOnly)) file.write("#!/bin/sh\n");
        }
        return unpackExitCode;
    }
    QString unpackedUpdater;
    int unpackExitCode = 0;
};

// The main window stand-in: the status texts of the check go to its status bar and the log.
class StatusWindow : public vb::Form {
public:
    StatusWindow() : vb::Form(QStringLiteral("MainMenu"))
    {
        auto* bar = new vb::StatusBar(this);
        bar->addPanel();
        setStatusBar(bar);
        addControl(bar, QStringLiteral("StatusBar1"));
    }
};

class UpdateCheck : public CoreFixture {
public: // the case tables below reach the host, the key and the launcher through a reference

    void SetUp() override
    {
        CoreFixture::SetUp();
        // Every check starts with the status check of the data database. This one has no program table, so
        // that check ends quietly whatever release a case gives the program.
        gcnData = statusData.open();
        gintSQLDialect = SQLDialectJet;
        os::setLauncher(&updates);
        gstrWebSite2 = host.site();
        gstrVersion = QStringLiteral("1.03.0014");
        gblnChangesPending = false;
        QSettings(gstrAppDir + QStringLiteral("ReserveStudy.ini"), QSettings::IniFormat)
            .setValue(update_check::PublicKeySetting, QString::fromLatin1(vendor.publicKey().toBase64()));
        window.show();
        QApplication::setActiveWindow(&window);
    }
    void TearDown() override
    {
        gblnChangesPending = false;
        CloseDataConnection();
        gintSQLDialect = 0;
        CoreFixture::TearDown();
    }

    // The version file; it is also the last of the update files, so it carries its signature.
    void offer(const QString& newest, const QString& more = QStringLiteral("\tdownload.html\tinstall.html"))
    {
        release = newest;
        publish(QStringLiteral("version.txt"), (newest + more + QStringLiteral("\r\n")).toUtf8());
    }
    // A version file that allows the automatic installation, and the local data file it needs.
    void offerAutomatic()
    {
        offer(QStringLiteral("1.03.0015"), QStringLiteral("\tdownload.html\tinstall.html\t\t\t\tY"));
        QFile data(gstrAppDir + QStringLiteral("ReserveStudyDB.mdb"));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    }
    // A file of the release, and the release's signed manifest naming every file published so far.
    void publish(const QString& name, const QByteArray& content)
    {
        host.put(Base + name, content);
        released[name] = content;
        signManifest(release);
    }
    static QByteArray manifestOf(const QString& version, const std::map<QString, QByteArray>& files)
    {
        QByteArray text = "Release " + version.toLatin1() + "\n";
        for (const auto& [name, content] : files)
            text += QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex() + " " +
                    QByteArray::number(content.size()) + " " + name.toLatin1() + "\n";
        return text;
    }
    void signManifest(const QString& version, const SigningKey* key = nullptr)
    {
        const QByteArray text = manifestOf(version, released);
        host.put(Base + QStringLiteral("manifest.txt"), text);
        host.put(Base + QStringLiteral("manifest.txt.sig"), (key ? *key : vendor).sign(text).toBase64());
    }
    void publishUpdateFiles(bool withUpdater)
    {
        if (withUpdater) publish(QStringLiteral("Update.exe"), "#!/bin/sh\necho updater\n");
        publish(QStringLiteral("PKUNZIP.EXE"), QByteArray(29378, 'u'));
        publish(QStringLiteral("ReadMe.txt"), "Read me\r\n");
        publish(QStringLiteral("Update.zip"), QByteArray(5000, 'z'));
    }
    QString updatesFolder() const { return gstrAppDir + QStringLiteral("Updates/"); }
    QStringList prompts() const
    {
        QStringList out;
        for (const ShownMessage& m : services.messages.shown) out << m.prompt;
        return out;
    }
    QStringList launched(const QString& what) const
    {
        QStringList out;
        for (const RecordingLauncher::Call& c : updates.calls)
            if (c.what == what) out << c.program;
        return out;
    }
    bool logged(const QString& text) const
    {
        for (const QString& line : logLines())
            if (line.startsWith(text + QStringLiteral(": ")) || line == text) return true;
        return false;
    }
    // The manual installation ran: the host's download page was opened, nothing was started.
    void expectDownloadPageOnly()
    {
        EXPECT_EQ(launched(QStringLiteral("open")), QStringList{host.site() + Base + QStringLiteral("download.html")});
        EXPECT_TRUE(launched(QStringLiteral("start")).isEmpty());
        EXPECT_TRUE(launched(QStringLiteral("run")).isEmpty());
    }

    LoopbackHost host;
    SigningKey vendor;
    QString release;                          // the release the manifest names
    std::map<QString, QByteArray> released;   // the files it lists
    UpdateLauncher updates;
    StatusWindow window;
    testing_support::SqliteScratch statusData;
};

} // namespace

TEST_F(UpdateCheck, OffersOnlyANewerReleaseComparedPartByPart)
{
    struct Case {
        const char* program;
        const char* newest;
        bool offered;
    };
    const Case cases[] = {
        {"1.03.0014", "1.03.0015", true},  {"1.03.0014", "1.10.0000", true}, {"9.00.0000", "10.00.0000", true},
        {"1.03.0014", "1.03.0014", false}, {"1.03.0014", "1.02.0099", false}, {"1.03.0014", "1.3.14", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " against " + c.newest);
        services.messages.shown.clear();
        gstrVersion = QString::fromLatin1(c.program);
        offer(QString::fromLatin1(c.newest));
        services.messages.script({vb::vbNo});
        rtnCheckForUpdates(false);
        if (!c.offered) {
            // Not even the menu's own check says anything.
            EXPECT_TRUE(services.messages.shown.isEmpty()) << prompts().join(u'|').toStdString();
            continue;
        }
        ASSERT_EQ(services.messages.shown.size(), 1);
        const ShownMessage& m = services.messages.shown[0];
        EXPECT_EQ(m.prompt, QStringLiteral("A new version (V%1)  of the Reserve Study has been released.\r\n\r\n"
                                           "This program version is V%2.\r\n\r\n"
                                           "Would you like to download an update for this application now?")
                                .arg(QLatin1String(c.newest), QLatin1String(c.program)));
        EXPECT_EQ(m.style, vb::vbQuestion | vb::vbYesNo);
        EXPECT_EQ(m.title, QStringLiteral("Reserve Study - Checking for Updates"));
    }
    EXPECT_TRUE(logged(QStringLiteral("A new version is available: 10.00.0000")));
    EXPECT_TRUE(logged(QStringLiteral("Application Update offer declined")));
    EXPECT_TRUE(updates.calls.isEmpty());
    EXPECT_FALSE(gblnChangesPending);
}

TEST_F(UpdateCheck, ASiteThatCannotBeReadIsReportedOnlyWhenAskedAndNeverFatally)
{
    struct Case {
        const char* name;
        std::function<void(UpdateCheck&)> host;
        QString asked; // the message of the menu's check
    };
    const QString noUpdates =
        QStringLiteral("There are no program updates available for Reserve Study.\r\n\r\nPlease check back another time");
    const Case cases[] = {
        {"no host", [](UpdateCheck& t) { gstrWebSite2 = QStringLiteral("http://127.0.0.1:1"); Q_UNUSED(t); },
         NoConnectionText},
        {"no version file", [](UpdateCheck&) {}, noUpdates},
        {"an old host's error page",
         [](UpdateCheck& t) { t.host.put(Base + QStringLiteral("version.txt"), "<html>Error: Page Not Found</html>"); },
         noUpdates},
        {"an error page from its first character",
         [](UpdateCheck& t) { t.host.put(Base + QStringLiteral("version.txt"), "Page Not Found\tx\r\n"); },
         NoConnectionText},
        {"a page that is no version file",
         [](UpdateCheck& t) { t.host.put(Base + QStringLiteral("version.txt"), "<html><body>Welcome</body></html>"); },
         NoConnectionText},
        {"a server error", [](UpdateCheck& t) { t.host.put(Base + QStringLiteral("version.txt"), "9.99", 500); },
         NoConnectionText},
        {"an empty answer", [](UpdateCheck& t) { t.host.put(Base + QStringLiteral("version.txt"), ""); },
         NoConnectionText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gstrWebSite2 = host.site();
        host.remove(Base + QStringLiteral("version.txt"));
        c.host(*this);
        for (const bool silent : {false, true}) {
            services.messages.shown.clear();
            rtnCheckForUpdates(silent);
            if (silent) {
                EXPECT_TRUE(services.messages.shown.isEmpty()) << prompts().join(u'|').toStdString();
            } else {
                ASSERT_EQ(services.messages.shown.size(), 1);
                EXPECT_EQ(services.messages.shown[0].prompt, c.asked);
                EXPECT_EQ(services.messages.shown[0].style,
                          c.asked == NoConnectionText ? vb::vbExclamation : vb::vbInformation);
            }
        }
    }
    EXPECT_EQ(services.desktop.ends, 0);
    EXPECT_TRUE(logged(QStringLiteral("No Internet Connection")));
    EXPECT_TRUE(logged(QStringLiteral("No Updates Available")));
    EXPECT_TRUE(updates.calls.isEmpty());
}

TEST_F(UpdateCheck, ManualInstallationShowsTheInstructionsAsTextAndOpensTheDownloadPage)
{
    offer(QStringLiteral("1.03.0015"));
    host.put(Base + QStringLiteral("install.html"), "<b>Run the setup</b>\r\n");
    services.messages.script({vb::vbYes});
    gblnChangesPending = true; // a record was being edited: the check gives the flag back as it found it
    rtnCheckForUpdates(true); // the offer is asked also in the silent check

    ASSERT_EQ(services.messages.shown.size(), 2);
    EXPECT_EQ(services.messages.shown[1].prompt,
              QStringLiteral("<b>Run the setup</b>\r\nWe suggest using the following download directory: ") +
                  updatesFolder() + QStringLiteral("\r\n"));
    EXPECT_EQ(services.messages.shown[1].style, vb::vbInformation);
    expectDownloadPageOnly();
    EXPECT_TRUE(logged(QStringLiteral("Upgrade instructions displayed")));
    EXPECT_TRUE(logged(QStringLiteral("File download initiated: ") + host.site() + Base + QStringLiteral("download.html")));
    EXPECT_TRUE(gblnChangesPending);

    // A version file of two fields names no instructions page.
    updates.calls.clear();
    services.messages.shown.clear();
    host.requested.clear();
    offer(QStringLiteral("1.03.0015"), QStringLiteral("\tdownload.html"));
    services.messages.script({vb::vbYes});
    rtnCheckForUpdates(false);
    EXPECT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(host.requested, QStringList{Base + QStringLiteral("version.txt")});
    expectDownloadPageOnly();
}

TEST_F(UpdateCheck, AnUpdaterOnTheHostIsFetchedWithTheUnpackerCheckedAndStarted)
{
    offerAutomatic();
    publishUpdateFiles(true);
    services.messages.script({vb::vbYes});
    EXPECT_THROW(rtnCheckForUpdates(false), vb::ProgramEnded);

    const QStringList fetched = host.requested.filter(QRegularExpression(QStringLiteral("[^g]$")));
    EXPECT_EQ(fetched, (QStringList{Base + QStringLiteral("version.txt"), Base + QStringLiteral("manifest.txt"),
                                    Base + QStringLiteral("Update.exe"), Base + QStringLiteral("PKUNZIP.EXE")}));
    ASSERT_EQ(updates.calls.size(), 1);
    EXPECT_EQ(updates.calls[0].what, QStringLiteral("start"));
    EXPECT_EQ(updates.calls[0].program, updatesFolder() + QStringLiteral("Update.exe"));
    EXPECT_TRUE(updates.calls[0].arguments.isEmpty());
    EXPECT_TRUE(QFileInfo(updatesFolder() + QStringLiteral("Update.exe")).isExecutable());
    // The status text counts the files that came.
    EXPECT_TRUE(logged(QStringLiteral("File Download 1 of 2 Completed")));
    EXPECT_TRUE(logged(QStringLiteral("File Download 2 of 2 Completed")));
    EXPECT_TRUE(logged(QStringLiteral("Calling '") + updatesFolder() + QStringLiteral("Update.exe")));
    EXPECT_FALSE(QFile::exists(updatesFolder() + QStringLiteral("Update.bat")));
}

TEST_F(UpdateCheck, WithoutAnUpdaterTheArchiveIsUnpackedAndItsUpdaterStartedWithArgumentLists)
{
    offerAutomatic();
    publishUpdateFiles(false);
    // What an earlier attempt left in the folder is cleared first.
    QDir().mkpath(updatesFolder());
    QFile stale(updatesFolder() + QStringLiteral("Update.exe"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    updates.unpackedUpdater = updatesFolder() + QStringLiteral("UReserveStudy");
    services.messages.script({vb::vbYes});
    EXPECT_THROW(rtnCheckForUpdates(false), vb::ProgramEnded);

    ASSERT_EQ(updates.calls.size(), 2);
    EXPECT_EQ(updates.calls[0].what, QStringLiteral("run"));
    EXPECT_EQ(updates.calls[0].program, updatesFolder() + QStringLiteral("PKUNZIP.EXE"));
    EXPECT_EQ(updates.calls[0].arguments,
              (QStringList{QStringLiteral("-o"), updatesFolder() + QStringLiteral("Update.zip"), updatesFolder()}));
    EXPECT_EQ(updates.calls[1].what, QStringLiteral("start"));
    EXPECT_EQ(updates.calls[1].program, updatesFolder() + QStringLiteral("UReserveStudy"));
    EXPECT_TRUE(updates.calls[1].arguments.isEmpty());
    for (const char* name : {"PKUNZIP.EXE", "ReadMe.txt", "Update.zip", "version.txt"})
        EXPECT_TRUE(QFile::exists(updatesFolder() + QLatin1String(name))) << name;
    EXPECT_FALSE(QFile::exists(updatesFolder() + QStringLiteral("Update.exe")));
    EXPECT_TRUE(logged(QStringLiteral("File Download 4 of 4 Completed")));
    EXPECT_FALSE(QFile::exists(updatesFolder() + QStringLiteral("Update.bat")));
}

TEST_F(UpdateCheck, AnUpdateThatCannotBeTrustedIsNeverStartedAndTheDownloadPageOpens)
{
    struct Case {
        const char* name;
        std::function<void(UpdateCheck&)> spoil;
        const char* deleted; // the file that failed its check is gone
    };
    const QByteArray oldUpdater = "#!/bin/sh\necho the release before\n";
    const Case cases[] = {
        {"an updater that is not the one listed",
         [](UpdateCheck& t) { t.host.put(Base + QStringLiteral("Update.exe"), "#!/bin/sh\necho something else\n"); },
         "Update.exe"},
        {"an archive that is not the one listed",
         [](UpdateCheck& t) { t.host.put(Base + QStringLiteral("Update.zip"), QByteArray(5000, 'y')); }, "Update.zip"},
        {"an archive longer than listed",
         [](UpdateCheck& t) { t.host.put(Base + QStringLiteral("Update.zip"), QByteArray(5001, 'z')); }, "Update.zip"},
        {"a manifest signed by another key", [](UpdateCheck& t) { SigningKey other; t.signManifest(t.release, &other); },
         nullptr},
        {"a manifest changed after signing",
         [](UpdateCheck& t) {
             t.host.put(Base + QStringLiteral("manifest.txt"),
                        manifestOf(t.release, t.released) + "0000000000000000000000000000000000000000000000000000000000000000 1 x\n");
         },
         nullptr},
        {"no manifest", [](UpdateCheck& t) { t.host.remove(Base + QStringLiteral("manifest.txt")); }, nullptr},
        {"a manifest that does not list the archive",
         [](UpdateCheck& t) {
             t.released.erase(QStringLiteral("Update.zip"));
             t.signManifest(t.release);
         },
         nullptr},
        // Validly signed files of the running release, announced as a far newer one: no roll-back.
        {"an old release announced as new",
         [](UpdateCheck& t) {
             t.offer(QStringLiteral("99.0.0"), QStringLiteral("\tdownload.html\tinstall.html\t\t\t\tY"));
             t.signManifest(QStringLiteral("1.03.0014"));
         },
         nullptr},
        // The earlier scheme's validly signed file, with no manifest: signatures of single files count for nothing.
        {"an old signed updater announced as new",
         [oldUpdater](UpdateCheck& t) {
             t.offer(QStringLiteral("99.0.0"), QStringLiteral("\tdownload.html\tinstall.html\t\t\t\tY"));
             t.host.put(Base + QStringLiteral("Update.exe"), oldUpdater);
             t.host.put(Base + QStringLiteral("Update.exe.sig"), t.vendor.sign(oldUpdater));
             t.host.remove(Base + QStringLiteral("manifest.txt"));
         },
         nullptr},
        {"a manifest of another newer release",
         [](UpdateCheck& t) { t.signManifest(QStringLiteral("1.03.0016")); }, nullptr},
        {"no signing key installed",
         [](UpdateCheck&) {
             QSettings(gstrAppDir + QStringLiteral("ReserveStudy.ini"), QSettings::IniFormat)
                 .remove(update_check::PublicKeySetting);
         },
         nullptr},
        {"an unpacker one byte short",
         [](UpdateCheck& t) { t.publish(QStringLiteral("PKUNZIP.EXE"), QByteArray(29377, 'u')); }, nullptr},
        {"an archive that does not unpack", [](UpdateCheck& t) { t.updates.unpackExitCode = 9; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        updates.calls.clear();
        released.clear();
        updates.unpackExitCode = 0;
        updates.unpackedUpdater = updatesFolder() + QStringLiteral("UReserveStudy");
        offerAutomatic();
        // The updater is published only where its own check is the point.
        const bool withUpdater = QByteArray(c.name).contains("updater");
        host.remove(Base + QStringLiteral("Update.exe"));
        publishUpdateFiles(withUpdater);
        QSettings(gstrAppDir + QStringLiteral("ReserveStudy.ini"), QSettings::IniFormat)
            .setValue(update_check::PublicKeySetting, QString::fromLatin1(vendor.publicKey().toBase64()));
        c.spoil(*this);
        services.messages.script({vb::vbYes});
        rtnCheckForUpdates(false);

        EXPECT_EQ(services.desktop.ends, 0);
        EXPECT_TRUE(launched(QStringLiteral("start")).isEmpty());
        EXPECT_EQ(launched(QStringLiteral("open")), QStringList{host.site() + Base + QStringLiteral("download.html")});
        if (c.deleted) EXPECT_FALSE(QFile::exists(updatesFolder() + QLatin1String(c.deleted)));
    }
    EXPECT_TRUE(logged(QStringLiteral(
        "Update manifest refused, the manifest is of release 1.03.0014, not of 99.0.0: Standard Process used")));
    EXPECT_FALSE(QFile::exists(updatesFolder() + QStringLiteral("Update.exe")));
}

TEST_F(UpdateCheck, CountFieldsCountsTheDelimiterWithoutRegardToCase)
{
    EXPECT_EQ(CountFields(QString(), QStringLiteral("\t")), 1);
    EXPECT_EQ(CountFields(QStringLiteral("1.03.0015\ta\tb\r\n"), QStringLiteral("\t")), 3);
    EXPECT_EQ(CountFields(QStringLiteral("aXbxc"), QStringLiteral("x")), 3);
    EXPECT_EQ(CountFields(QStringLiteral("\t\t"), QStringLiteral("\t")), 3);
}

TEST_F(UpdateCheck, HelpCheckForUpdatesOnTheMainWindowAsksTheHost)
{
    offer(QStringLiteral("1.03.0014"));
    testing_support::MainWindowDatabases databases(folder.path());
    // The data database expects this release, so the status check at the start of the check passes.
    databases.data.Execute(QStringLiteral("UPDATE INIFile SET Version = ?"), {gstrVersion});
    MainMenu* main = MainMenuForm();
    main->mnuUpdateCheck->trigger();
    EXPECT_EQ(host.requested, QStringList{Base + QStringLiteral("version.txt")});
    EXPECT_EQ(main->mnuUpdateCheck->shortcut(), QKeySequence(Qt::Key_F12));
    main->unload();
}

namespace {

// Error 91 once, at the first pause: the status text's repaint in the check's first step.
class MissingObjectOnce : public vb::PauseService {
public:
    void sleep(int) override
    {
        if (thrown) return;
        thrown = true;
        vb::Raise(vb::errObjectNotSet);
    }
    void doEvents() override {}
    void repaintOnly() override {}
    bool thrown = false;
};

} // namespace

TEST_F(UpdateCheck, AMissingObjectIsPassedOverAndTheWindowGetsItsStatusAndTitleBack)
{
    QApplication::setActiveWindow(&window);
    ASSERT_EQ(vb::Form::activeForm(), &window);
    gstrMsgTitle = QStringLiteral("Main Menu");
    MissingObjectOnce pauses;
    vb::setPauseService(&pauses);
    // The message box takes the activation away, as on a desktop.
    services.messages.onShow = [](const ShownMessage&) { QApplication::setActiveWindow(nullptr); };
    rtnCheckForUpdates(false);
    vb::setPauseService(&services.pauses);

    EXPECT_TRUE(pauses.thrown);
    // The check went on after the missing object: it asked the host and said there is no update.
    EXPECT_EQ(host.requested, QStringList{Base + QStringLiteral("version.txt")});
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].title, QStringLiteral("Reserve Study - Checking for Updates"));
    EXPECT_EQ(gstrMsgTitle, QStringLiteral("Main Menu"));
    const QString status = window.find<vb::StatusBar>(QStringLiteral("StatusBar1"))->panel(1)->text();
    EXPECT_NE(status, QStringLiteral("Checking for Program Updates..."));
}

// The host's answers come within limits: a host that trickles is given up at the deadline, a huge answer is cut
// off as it comes (announced or not) and nothing of it is kept, and the user's Cancel ends a fetch at once.
TEST_F(UpdateCheck, EveryFetchHasADeadlineASizeCapAndACancel)
{
    host.trickle(Base + QStringLiteral("slow.txt"), QByteArray(200, 's'), 50);
    host.huge(Base + QStringLiteral("announced.txt"), 3LL * 1024 * 1024 * 1024, true);
    host.huge(Base + QStringLiteral("unannounced.txt"), 3LL * 1024 * 1024 * 1024, false);
    host.put(Base + QStringLiteral("small.txt"), "1.03.0015\r\n");
    const QString base = host.site() + Base;

    os::HttpLimits limits;
    limits.deadlineMs = 1000;
    limits.stallMs = 60000; // the bytes keep coming: only the overall deadline ends it
    const os::HttpResult slow = os::HttpGet(base + QStringLiteral("slow.txt"), limits);
    EXPECT_TRUE(slow.timedOut);
    EXPECT_FALSE(slow.ok());
    EXPECT_TRUE(slow.body.isEmpty());

    limits = {};
    limits.maxBytes = 1024 * 1024;
    for (const char* name : {"announced.txt", "unannounced.txt"}) {
        SCOPED_TRACE(name);
        host.hugeBytesSent = 0;
        const QString file = folder.filePath(QString::fromLatin1(name));
        const os::HttpResult page = os::HttpGet(base + QLatin1String(name), limits);
        EXPECT_TRUE(page.tooLarge);
        EXPECT_FALSE(page.ok());
        EXPECT_TRUE(page.body.isEmpty());
        const os::HttpResult download = os::HttpDownload(base + QLatin1String(name), file, limits);
        EXPECT_TRUE(download.tooLarge);
        EXPECT_FALSE(QFile::exists(file));
        // The host stopped long before its 3 GB: the fetch hung up.
        EXPECT_LT(host.hugeBytesSent, 512LL * 1024 * 1024);
    }
    const os::HttpResult small = os::HttpGet(base + QStringLiteral("small.txt"), limits);
    EXPECT_TRUE(small.ok());
    EXPECT_EQ(small.body, QByteArray("1.03.0015\r\n"));

    // Cancelled from the first poll on.
    limits = {};
    limits.cancelled = [] { return true; };
    const os::HttpResult cancelled = os::HttpGet(base + QStringLiteral("slow.txt"), limits);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(cancelled.ok());
}

TEST_F(UpdateCheck, AHugeVersionFileOrInstructionPageIsRefusedAndAHugeUpdateNeverWritten)
{
    host.huge(Base + QStringLiteral("version.txt"), 3LL * 1024 * 1024 * 1024, false);
    rtnCheckForUpdates(false);
    EXPECT_EQ(prompts(), QStringList{NoConnectionText});
    EXPECT_TRUE(logged(QStringLiteral("Update site not usable: The answer is larger than 65536 bytes")));

    // A 2 MB instruction page is not shown; the download page still opens.
    services.messages.shown.clear();
    offer(QStringLiteral("1.03.0015"));
    host.put(Base + QStringLiteral("install.html"), QByteArray(2 * 1024 * 1024, 'i'));
    services.messages.script({vb::vbYes});
    rtnCheckForUpdates(false);
    EXPECT_EQ(services.messages.shown.size(), 1);
    expectDownloadPageOnly();

    // An updater far larger than the manifest lists is cut off at the listed size and never kept.
    updates.calls.clear();
    services.messages.shown.clear();
    offerAutomatic();
    publishUpdateFiles(true);
    host.huge(Base + QStringLiteral("Update.exe"), 3LL * 1024 * 1024 * 1024, false);
    host.hugeBytesSent = 0;
    services.messages.script({vb::vbYes});
    rtnCheckForUpdates(false);
    EXPECT_TRUE(launched(QStringLiteral("start")).isEmpty());
    EXPECT_FALSE(QFile::exists(updatesFolder() + QStringLiteral("Update.exe")));
    EXPECT_LT(host.hugeBytesSent, 512LL * 1024 * 1024);
}

// The check's progress window offers Cancel while the host is slow: the check ends quietly, nothing more is
// fetched or shown.
TEST_F(UpdateCheck, TheUserCancelsACheckWhileTheHostTrickles)
{
    host.trickle(Base + QStringLiteral("version.txt"), QByteArray(60000, '1'), 100);
    int cancels = 0;
    QTimer looker;
    QObject::connect(&looker, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(w); progress && progress->isVisible()) {
                // The user's click on its Cancel button.
                if (auto* button = progress->findChild<QPushButton*>()) {
                    ++cancels;
                    button->click();
                }
            }
    });
    looker.start(50);
    rtnCheckForUpdates(false);
    looker.stop();
    EXPECT_GE(cancels, 1);
    EXPECT_TRUE(services.messages.shown.isEmpty()) << prompts().join(u'|').toStdString();
    EXPECT_TRUE(logged(QStringLiteral("Update check cancelled")));
    EXPECT_EQ(host.requested, QStringList{Base + QStringLiteral("version.txt")});
    EXPECT_FALSE(UpdateCheckRunning());
}

// While the check waits on the user, the menu key starts no second check inside it, and nothing counts as
// edited (the exit asks about no unsaved changes).
TEST_F(UpdateCheck, ACheckUnderWayStartsNoSecondOneAndMarksNothingEdited)
{
    offer(QStringLiteral("1.03.0015"));
    bool running = false;
    bool pending = true;
    services.messages.onShow = [&](const ShownMessage&) {
        running = UpdateCheckRunning();
        pending = gblnChangesPending;
        rtnCheckForUpdates(false); // F12 again
    };
    services.messages.script({vb::vbNo});
    rtnCheckForUpdates(false);
    services.messages.onShow = nullptr;
    EXPECT_TRUE(running);
    EXPECT_FALSE(pending);
    EXPECT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(host.requested, QStringList{Base + QStringLiteral("version.txt")});
    EXPECT_FALSE(UpdateCheckRunning());
}
