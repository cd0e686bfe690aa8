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

#include <memory>
#include <openssl/evp.h>

using namespace testing_support;

namespace {

const QString Base = QStringLiteral("/RESERVESTUDY/");
const QString NoConnectionText = QStringLiteral(
    "There was a problem accessing the internet update web site.\r\n\r\n"
    "Make sure that you have an active internet connection and try again.\r\n\r\n"
    "Should the problem persist, please contact Technical Support by going to our web site.\r\n");

// A small HTTP host: each path answers with its status and body; any other path with 404. Requests are
// served by the event loop that the program's fetch runs while it waits.
class LoopbackHost : public QObject {
public:
    LoopbackHost()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, &LoopbackHost::accept);
    }
    QString site() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }
    void put(const QString& path, const QByteArray& body, int status = 200) { replies[path] = {status, body}; }
    void remove(const QString& path) { replies.remove(path); }

    QStringList requested;

private:
    struct Reply {
        int status = 200;
        QByteArray body;
    };
    void accept()
    {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                QByteArray request = socket->property("request").toByteArray() + socket->readAll();
                socket->setProperty("request", request);
                if (!request.contains("\r\n\r\n")) return;
                const QString path = QString::fromLatin1(request.left(request.indexOf("\r\n")).split(' ').value(1));
                requested << path;
                const Reply reply = replies.value(path, Reply{404, "<html><body>404 Not Found</body></html>"});
                socket->write("HTTP/1.1 " + QByteArray::number(reply.status) +
                              (reply.status == 200 ? " OK" : " Error") + "\r\nContent-Length: " +
                              QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body);
                socket->disconnectFromHost();
            });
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
        publish(QStringLiteral("version.txt"), (newest + more + QStringLiteral("\r\n")).toUtf8());
    }
    // A version file that allows the automatic installation, and the local data file it needs.
    void offerAutomatic()
    {
        offer(QStringLiteral("1.03.0015"), QStringLiteral("\tdownload.html\tinstall.html\t\t\t\tY"));
        QFile data(gstrAppDir + QStringLiteral("ReserveStudyDB.mdb"));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    }
    void publish(const QString& name, const QByteArray& content)
    {
        host.put(Base + name, content);
        host.put(Base + name + QStringLiteral(".sig"), vendor.sign(content));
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
    EXPECT_EQ(fetched, (QStringList{Base + QStringLiteral("version.txt"), Base + QStringLiteral("Update.exe"),
                                    Base + QStringLiteral("PKUNZIP.EXE")}));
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
    const Case cases[] = {
        {"a bad signature on the updater",
         [](UpdateCheck& t) { t.host.put(Base + QStringLiteral("Update.exe.sig"), t.vendor.sign("something else")); },
         "Update.exe"},
        {"an archive signed by another key",
         [](UpdateCheck& t) { t.host.put(Base + QStringLiteral("Update.zip.sig"), SigningKey().sign(QByteArray(5000, 'z'))); },
         "Update.zip"},
        {"an archive without a signature",
         [](UpdateCheck& t) { t.host.remove(Base + QStringLiteral("Update.zip.sig")); }, "Update.zip"},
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
        updates.unpackExitCode = 0;
        updates.unpackedUpdater = updatesFolder() + QStringLiteral("UReserveStudy");
        offerAutomatic();
        // The updater is published only where its own signature is the point.
        publishUpdateFiles(QByteArray(c.name).contains("updater"));
        if (!QByteArray(c.name).contains("updater")) host.remove(Base + QStringLiteral("Update.exe"));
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
