// Updating from the network folder: the folder it comes from, the copy list and the updater, the setup program
// offer, the refusal of a folder that others can change, and a copy list that cannot be written.
#include "core/CoreFixture.h"
#include "data/data.h"

#include "platform/forms/Form.h"
#include "platform/os/Registry.h"
#include "platform/os/UserSettings.h"
#include "support/DbScratch.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>

using testing_support::CoreFixture;

namespace {

// Everyone may read and run, but only the owner may write. The write bits for group and others are
// what the update refuses, so this is the accepted starting state.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

// Sets up a release folder that plays the network share, beside the program folder gstrAppDir of
// the base fixture. The probe closer counts how often the update got as far as closing the
// databases.
class NetworkUpdateTest : public CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        os::SetConfigFolder(folder.path() + QStringLiteral("/config"));
        net = folder.path() + QStringLiteral("/share/release/");
        ASSERT_TRUE(QDir().mkpath(net));
        // The rights of a new folder depend on the umask, which may leave it writable for the
        // group; the update would then refuse it before reaching what the test is about.
        QFile::setPermissions(net, kOwnerOnly);
        gstrNetworkDir = net;
        gstrUpdateAppDir.clear();
        gstrMsgTitle = QStringLiteral("Main Menu");
        SetDatabaseCloser(QStringLiteral("probe"), [this] { ++closes; });
    }
    void TearDown() override
    {
        SetDatabaseCloser(QStringLiteral("probe"), {});
        gstrNetworkDir.clear();
        gstrUpdateAppDir.clear();
        os::SetConfigFolder(QString());
        // A test that stops at a failed ASSERT may leave its form loaded, so what remains is
        // deleted before the next test counts forms.
        for (vb::Form* f : vb::Form::loadedForms()) delete f;
        CoreFixture::TearDown();
    }
    // Makes an empty file and any missing parent folders. Only the file gets the given rights; a
    // new parent keeps the default ones, so tests that need the Setup folder accepted set its
    // rights themselves.
    static void file(const QString& path, QFileDevice::Permissions permissions = kOwnerOnly)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.close();
        QFile::setPermissions(path, permissions);
    }
    // A missing file also reads as empty text, so the tests that expect no copy list ask whether
    // the file exists instead.
    QString copyList() const
    {
        QFile f(gstrAppDir + QStringLiteral("ReserveStudy.dat"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QStringList prompts() const
    {
        QStringList out;
        for (const auto& m : services.messages.shown) out << m.prompt;
        return out;
    }
    QString closing() const
    {
        return QStringLiteral("Contact Information Services if ReserveStudy fails to start properly\r\n"
                              "ReserveStudy is terminating");
    }
    QString setupQuestion() const
    {
        return QStringLiteral("Respond 'YES' to run the setup program to re-install the application for you.\r\n"
                              "-or-\r\nRespond 'NO' to skip the installation process\r\n\r\n"
                              "You may re-run ReserveStudy after the new installation is complete.\r\n\r\n") +
               closing();
    }
    QString net;
    int closes = 0;
};

} // namespace

TEST_F(NetworkUpdateTest, CopiesTheChangedFilesThroughTheUpdaterWithAQuotedCopyList)
{
    // The updater in the program folder is what selects the copy list; without it the update
    // offers the setup program.
    file(gstrAppDir + QStringLiteral("UpdApp"));
    for (const char* name : {"notes.txt", "ReserveStudy", "libreserve.so", "reservestudy", "a \"q\", b.txt"})
        file(net + QLatin1String(name));
    // The hidden file and the Setup subfolder are there to be left out: the expected list below
    // names neither.
    file(net + QStringLiteral(".hidden"));
    file(net + QStringLiteral("Setup/Setup"));
    testing_support::SqliteScratch data;
    // The connection is opened so that the check after the call proves that the update let go of
    // it.
    gcnData = data.open();
    new vb::Form(QStringLiteral("frmProbe"));

    EXPECT_THROW(UpdateApplication(false), vb::ProgramEnded);
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("ReserveStudy will be updated to the current version "
                                                    "automatically.\r\nRe-run the application to use the new "
                                                    "program version.\r\n\r\n") +
                                     closing()});
    EXPECT_EQ(services.messages.shown[0].style, vb::vbInformation | vb::vbOKOnly);
    // Builds one row: source and target, each in quotes, and a CRLF. A quote inside a name is
    // doubled, so a "q", b.txt is written as a ""q"", b.txt and its comma stays part of the name.
    const auto line = [&](const QString& name) {
        QString n = name;
        n.replace(u'"', QStringLiteral("\"\""));
        return u'"' + net + n + QStringLiteral("\", \"") + gstrAppDir + n + QStringLiteral("\"\r\n");
    };
    // The program file first; the name that differs only in letter case is another file.
    EXPECT_EQ(copyList(), line(QStringLiteral("ReserveStudy")) + line(QStringLiteral("a \"q\", b.txt")) +
                              line(QStringLiteral("libreserve.so")) + line(QStringLiteral("notes.txt")) +
                              line(QStringLiteral("reservestudy")));
    ASSERT_EQ(launcher.calls.size(), 1);
    EXPECT_EQ(launcher.calls[0].what, QStringLiteral("start"));
    EXPECT_EQ(launcher.calls[0].program, gstrAppDir + QStringLiteral("UpdApp"));
    // The updater gets no arguments; the copy list in the program folder is the only thing that
    // tells it what to copy.
    EXPECT_TRUE(launcher.calls[0].arguments.isEmpty());
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(gcnData.isNothing());
    // The form is deleted by a deferred event, which has to be delivered by hand before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vb::Form::loadedForms().isEmpty());
}

TEST_F(NetworkUpdateTest, AFullSetupOrAMissingUpdaterOffersTheSetupProgram)
{
    file(net + QStringLiteral("ReserveStudy"));
    file(net + QStringLiteral("Setup/Setup"));
    QFile::setPermissions(net + QStringLiteral("Setup"), kOwnerOnly);
    file(gstrAppDir + QStringLiteral("UpdApp"));

    // The full-setup flag: no copy list; No returns with nothing closed or started.
    services.messages.script({vb::vbNo});
    // The flag wins although the updater is present. On No the call returns normally, so the
    // program runs on with its databases open.
    UpdateApplication(true);
    EXPECT_EQ(prompts(), QStringList{setupQuestion()});
    EXPECT_EQ(services.messages.shown[0].style, vb::vbYesNo);
    EXPECT_FALSE(QFile::exists(gstrAppDir + QStringLiteral("ReserveStudy.dat")));
    EXPECT_TRUE(launcher.calls.isEmpty());
    EXPECT_EQ(closes, 0);

    // No updater in the program folder: the setup program of Disk1, when there is one, is started on Yes.
    QFile::remove(gstrAppDir + QStringLiteral("UpdApp"));
    // Both setup programs now exist, and the one in Disk1 must be chosen over Setup/Setup.
    file(net + QStringLiteral("Setup/Disk1/Setup"));
    QFile::setPermissions(net + QStringLiteral("Setup/Disk1"), kOwnerOnly);
    // Messages are cleared so that the list compared below holds only the second call's question.
    services.messages.shown.clear();
    services.messages.script({vb::vbYes});
    EXPECT_THROW(UpdateApplication(false), vb::ProgramEnded);
    EXPECT_EQ(prompts(), QStringList{setupQuestion()});
    ASSERT_EQ(launcher.calls.size(), 1);
    EXPECT_EQ(launcher.calls[0].program, net + QStringLiteral("Setup/Disk1/Setup"));
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(QFile::exists(gstrAppDir + QStringLiteral("ReserveStudy.dat")));
}

TEST_F(NetworkUpdateTest, TheFolderComesFromTheSettingsAndAMissingSetupIsNamed)
{
    const auto unable = [](const QString& setup) {
        return QStringLiteral("Unable to locate the Setup Installation file at '") + setup +
               QStringLiteral("'.\r\nA full installation must be done manually.");
    };
    const QString stored = folder.path() + QStringLiteral("/stored");
    const QString updates = folder.path() + QStringLiteral("/updates/");
    // The sources rank in this order: gstrNetworkDir, the NDIR setting, gstrUpdateAppDir, then the
    // root. Lower ranked sources hold an "/ignored" path where a higher one is set, so a wrong
    // order shows in the message. The stored folder has no closing slash and must gain one, while
    // the others must not get a second.
    const struct {
        QString networkDir, ndir, updateAppDir, folder;
    } cases[] = {
        {net, QStringLiteral("/ignored"), QStringLiteral("/ignored/"), net},
        {QString(), stored, QStringLiteral("/ignored/"), stored + u'/'},
        {QString(), QString(), updates, updates},
        // Nothing anywhere: the root folder.
        {QString(), QString(), QString(), QStringLiteral("/")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        // All three sources are set again for each case, because the call writes the folder it
        // chose into gstrNetworkDir, which would win in the next case.
        gstrNetworkDir = c.networkDir;
        os::SaveSetting(QStringLiteral("ReserveStudy"), QStringLiteral("Directories"), QStringLiteral("NDIR"), c.ndir);
        gstrUpdateAppDir = c.updateAppDir;
        services.messages.shown.clear();
        // No setup program is at any of these places, so the call only shows the notice and
        // returns; it does not end the program.
        UpdateApplication(false);
        EXPECT_EQ(gstrNetworkDir, c.folder) << "the completed folder is kept";
        EXPECT_EQ(prompts(), QStringList{unable(c.folder + QStringLiteral("Setup/Setup"))});
    }
    EXPECT_EQ(services.messages.shown[0].style, vb::vbInformation | vb::vbOKOnly);
    EXPECT_TRUE(launcher.calls.isEmpty());
}

TEST_F(NetworkUpdateTest, AFolderOrFileOthersCanChangeIsRefused)
{
    file(gstrAppDir + QStringLiteral("UpdApp"));
    file(net + QStringLiteral("ReserveStudy"));
    file(net + QStringLiteral("notes.txt"));
    file(net + QStringLiteral("Setup/Setup"));
    QFile::setPermissions(net + QStringLiteral("Setup"), kOwnerOnly);
    const QString setupProgram = net + QStringLiteral("Setup/Setup");
    // The last member selects the route. The copy route checks the release folder and the files to
    // be copied; the setup route checks the Setup folder and the program in it. The path is
    // written just as the message quotes it, so the Setup folder keeps its closing slash.
    const struct {
        QString path;
        QFileDevice::Permissions permissions;
        bool fullSetup;
    } cases[] = {
        {net, kOwnerOnly | QFileDevice::WriteGroup, false},
        {net + QStringLiteral("notes.txt"), kOwnerOnly | QFileDevice::WriteOther, false},
        {net + QStringLiteral("ReserveStudy"), kOwnerOnly | QFileDevice::WriteGroup, false},
        {net + QStringLiteral("Setup/"), kOwnerOnly | QFileDevice::WriteOther, true},
        {setupProgram, kOwnerOnly | QFileDevice::WriteGroup, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QFile::setPermissions(c.path, c.permissions);
        services.messages.shown.clear();
        UpdateApplication(c.fullSetup);
        // The rights are put back at once, so that each case has a single changeable path and the
        // message can name only that one.
        QFile::setPermissions(c.path, kOwnerOnly);
        ASSERT_EQ(services.messages.shown.size(), 1) << "refused before any question";
        EXPECT_EQ(services.messages.shown[0].prompt,
                  QStringLiteral("The update in '") + net + QStringLiteral("' was not installed:\r\n'") + c.path +
                      QStringLiteral("' can be changed by users other than its owner.\r\n\r\n") + closing());
        EXPECT_EQ(services.messages.shown[0].style, vb::vbCritical | vb::vbOKOnly);
    }
    // A refusal comes before any side effect: after all five cases nothing was started, written or
    // closed.
    EXPECT_TRUE(launcher.calls.isEmpty());
    EXPECT_FALSE(QFile::exists(gstrAppDir + QStringLiteral("ReserveStudy.dat")));
    EXPECT_EQ(closes, 0);
}

TEST_F(NetworkUpdateTest, ACopyListThatCannotBeWrittenIsAFatalError)
{
    file(gstrAppDir + QStringLiteral("UpdApp"));
    file(net + QStringLiteral("ReserveStudy"));
    // A folder that bears the copy list's name makes opening it for writing fail, even for root.
    ASSERT_TRUE(QDir().mkpath(gstrAppDir + QStringLiteral("ReserveStudy.dat")));
    EXPECT_THROW(UpdateApplication(false), vb::ProgramEnded);
    // The first message is the usual update notice, shown before the list is written, so the error
    // report is the second.
    ASSERT_GE(services.messages.shown.size(), 2);
    EXPECT_TRUE(services.messages.shown[1].prompt.contains(QStringLiteral("UpdateApplication")));
    // The updater must not start without its list.
    EXPECT_TRUE(launcher.calls.isEmpty());
}
