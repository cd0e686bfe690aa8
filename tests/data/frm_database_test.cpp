// The Configure Database window, offscreen: the offered providers, the fields each provider asks for, the checks
// before a connection is built, and what a failed or cancelled attempt leaves behind.
#include "DataFixture.h"

#include "shell/shell.h"

#include <QFileDialog>

using namespace data_test;

namespace {

// Drives the window through its own widgets: a test chooses a provider, types into the fields and
// clicks, then looks at the recorded messages, the connection globals and the stored connection
// string. A successful build opens gcnData, stores the string and closes the window. A failed one
// leaves the window open and keeps the previous string aside, so that cmdReturn can open it again.
// Answers to message boxes are scripted before the click that raises them, and globals the window
// reads while it is built are set before it is constructed.
class ConfigureDatabase : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // Oracle is left out here; the tests that need it switch on the row with ID 4 themselves.
        setSupported({ProviderJet40, ProviderSQLServer, ProviderMySQL});
        openControl();
    }
    // The shipped database opened as the current connection, as after a normal start.
    void openShipped()
    {
        shipped = programDir + QStringLiteral("ReserveDB.mdb");
        gstrConnectionString = jetString(shipped);
        // Holds the full path of the file here and not just its directory.
        gstrDataDir = shipped;
        glngProviderID = ProviderJet40;
        // Zero means the connection opened. A failed ASSERT leaves only this helper, and the test
        // would go on.
        ASSERT_EQ(OpenDataConnection(), 0);
    }
    // The path of the opened file, kept so that tests can compare it with the reopened connection
    // or delete it.
    QString shipped;
};

// What a choice of provider changes in the window: which groups of fields are shown and the
// background of the login field.
struct Shown {
    bool dataSource, server, browse;
    unsigned loginColour;
};

// Asks for visibility relative to the window, which works before show() is called. A field counts
// as shown only together with its label.
Shown shownFields(const frmDatabase& w)
{
    // The colour is packed with red in the lowest byte and blue in the highest, so red 255, green
    // 255 and blue 192 give 0xC0FFFF, the pale yellow expected for a database file.
    const QColor c = w.txtLoginID->palette().color(QPalette::Base);
    return {w.txtDataSource->isVisibleTo(&w) && w.lblDataSource->isVisibleTo(&w),
            w.txtServer->isVisibleTo(&w) && w.lblServer->isVisibleTo(&w), w.cmdBrowse->isVisibleTo(&w),
            unsigned(c.red() | (c.green() << 8) | (c.blue() << 16))};
}

} // namespace

TEST_F(ConfigureDatabase, OffersTheSupportedProvidersByDescriptionAndTheFieldsEachNeeds)
{
    // A row without a description is not offered; Oracle is offered here only to see its fields.
    db::Connection cfg = openControlFile();
    // The provider rows are changed through a connection of their own, closed before the window is
    // built, so that the window finds them when it fills its list.
    cfg.Execute(QStringLiteral("UPDATE DataProviders SET IsSupported = True WHERE ID = 4"));
    cfg.Execute(QStringLiteral("INSERT INTO DataProviders (ID, ProviderName, Description, IsSupported) "
                               "VALUES (7, 'x', '', True)"));
    cfg.Close();

    frmDatabase w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Reserve Study - Select Database"));
    EXPECT_TRUE(w.cboDataProvider->isVisibleTo(&w));
    QList<QPair<QString, int>> entries;
    for (int i = 0; i < w.cboDataProvider->count(); ++i)
        entries.append({w.cboDataProvider->itemText(i), w.cboDataProvider->itemData(i).toInt()});
    // Sorted by description and not by ID, which is why the IDs come as 2, 5, 4, 3. The ID travels
    // as item data, so the position in the list says nothing about the provider.
    EXPECT_EQ(entries, (QList<QPair<QString, int>>{{QStringLiteral("Database File"), 2},
                                                   {QStringLiteral("MySQL / MariaDB Server"), 5},
                                                   {QStringLiteral("Oracle Database"), 4},
                                                   {QStringLiteral("SQL Server Database"), 3}}));
    EXPECT_EQ(w.cboDataProvider->currentIndex(), -1) << "no stored provider";

    struct Case {
        const char* description;
        Shown expected;
    };
    // Oracle asks for a server but no data source, a file for a data source but no server, and the
    // other two for both. Only the file has a browse button.
    const Case cases[] = {
        {"Database File", {true, false, true, 0xC0FFFF}},
        {"SQL Server Database", {true, true, false, 0xFFFFFF}},
        {"Oracle Database", {false, true, false, 0xFFFFFF}},
        {"MySQL / MariaDB Server", {true, true, false, 0xFFFFFF}},
    };
    // One window goes through all the cases, so each choice also has to undo what the one before
    // it showed or hid.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        choose(w, QString::fromLatin1(c.description));
        const Shown s = shownFields(w);
        EXPECT_EQ(s.dataSource, c.expected.dataSource);
        EXPECT_EQ(s.server, c.expected.server);
        EXPECT_EQ(s.browse, c.expected.browse);
        EXPECT_EQ(s.loginColour, c.expected.loginColour);
    }
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(ConfigureDatabase, ChangingTheProviderEmptiesTheFieldsAndTheSameOneKeepsThem)
{
    frmDatabase w;
    choose(w, QStringLiteral("MySQL / MariaDB Server"));
    for (QLineEdit* f : {w.txtDataSource, w.txtLoginID, w.txtPassword, w.txtServer}) type(f, QStringLiteral("x"));
    // Clearing the selection does not count as a change of provider. The fields are emptied when
    // the new choice differs from the last real one, so coming back to MySQL keeps them and going
    // on to SQL Server does not.
    w.cboDataProvider->setCurrentIndex(-1);
    choose(w, QStringLiteral("MySQL / MariaDB Server"));
    EXPECT_EQ(w.txtServer->text(), QStringLiteral("x"));
    choose(w, QStringLiteral("SQL Server Database"));
    for (QLineEdit* f : {w.txtDataSource, w.txtLoginID, w.txtPassword, w.txtServer})
        EXPECT_TRUE(f->text().isEmpty()) << f->objectName().toStdString();
}

TEST_F(ConfigureDatabase, LoadsTheCurrentConnectionWithoutItsPassword)
{
    // The braces make the semicolon part of the password. A parser that split at every semicolon
    // would read UID=root out of it and show that login instead of rs.
    gstrConnectionString = QStringLiteral("DRIVER={MySQL ODBC Driver};SERVER=db1;DATABASE=reserve;UID=rs;"
                                          "PWD={sec;UID=root};OPTION=165932");
    gstrDataDir = QStringLiteral("reserve");
    glngProviderID = ProviderMySQL;
    frmDatabase w;
    EXPECT_EQ(w.cboDataProvider->currentText(), QStringLiteral("MySQL / MariaDB Server"));
    EXPECT_EQ(w.txtDataSource->text(), QStringLiteral("reserve"));
    EXPECT_EQ(w.txtServer->text(), QStringLiteral("db1"));
    EXPECT_EQ(w.txtLoginID->text(), QStringLiteral("rs"));
    // The password is left out even though the string holds one, so it has to be typed again
    // before a new connection is built.
    EXPECT_TRUE(w.txtPassword->text().isEmpty());
    EXPECT_EQ(w.txtPassword->echoMode(), QLineEdit::Password);
}

TEST_F(ConfigureDatabase, OneSupportedProviderIsChosenAndItsListHidden)
{
    // Replaces the three providers from SetUp before the window reads them.
    setSupported({ProviderJet40});
    frmDatabase w;
    EXPECT_FALSE(w.cboDataProvider->isVisibleTo(&w));
    EXPECT_FALSE(w.lblDataProvider->isVisibleTo(&w));
    EXPECT_EQ(w.cboDataProvider->currentIndex(), 0);
    // The fields follow the automatic choice too, without a selection made by hand.
    EXPECT_TRUE(shownFields(w).browse);
}

TEST_F(ConfigureDatabase, RefusesToBuildWithoutWhatTheProviderNeeds)
{
    // The input of one attempt, then the message it must raise and the object name of the widget
    // that must receive the focus.
    struct Case {
        const char* provider;  // empty: none chosen
        const char* dataSource;
        const char* server;
        const char* message;
        const char* focus;
    };
    // The first row lacks everything, yet only the missing provider is reported, because the
    // checks stop at the first failure. The second row has a data source, so the server is what it
    // lacks; the third is the other way round.
    const Case cases[] = {
        {"", "", "", "You must select a Provider Name", "cboDataProvider"},
        {"SQL Server Database", "reserve", "", "You must enter a SQL Server Name", "txtServer"},
        {"MySQL / MariaDB Server", "", "db1", "You must enter a Datasource", "txtDataSource"},
        {"Database File", "", "", "You must enter a Datasource", "txtDataSource"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        services.messages.shown.clear();
        // A new window for each case, so that no field or focus is left from the one before.
        frmDatabase w;
        w.show();
        // Without a provider name the list stays at no selection, which is what the first case is
        // about.
        if (*c.provider) choose(w, QString::fromLatin1(c.provider));
        type(w.txtDataSource, QString::fromLatin1(c.dataSource));
        type(w.txtServer, QString::fromLatin1(c.server));
        click(w.cmdBuildConnection);
        ASSERT_EQ(prompts(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(services.messages.shown[0].style, vb::vbExclamation);
        EXPECT_EQ(services.messages.shown[0].title, QStringLiteral("Select Database"));
        // If no widget holds the focus the name is empty, and the comparison fails instead of
        // following a null pointer.
        EXPECT_EQ(w.focusWidget() ? w.focusWidget()->objectName() : QString(),
                  QString::fromLatin1(c.focus));
        // The refusal comes before a connection is made, so the global one is still unset.
        EXPECT_TRUE(gcnData.isNothing());
        EXPECT_TRUE(w.isVisible());
    }
}

TEST_F(ConfigureDatabase, AFailedConnectionKeepsTheWindowAndReturnReopensThePreviousOne)
{
    openShipped();
    // Taken after the shipped database opened, as the value the failed attempt must not replace.
    const QString before = storedConnection();
    frmDatabase w;
    w.show();
    choose(w, QStringLiteral("Database File"));
    type(w.txtDataSource, dir.path() + QStringLiteral("/missing.mdb"));
    // OK answers the offer to try again; Cancel would choose to exit the program.
    services.messages.script({vb::vbOK});
    click(w.cmdBuildConnection);

    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_TRUE(services.messages.shown[0].prompt.endsWith(
        QStringLiteral("Respond 'OK' to try again, or 'CANCEL' to exit program")));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(gstrConnectionString, jetString(shipped)) << "the in-memory string goes back";
    EXPECT_EQ(storedConnection(), before) << "a string that did not open is not stored";
    // The copy of the settings in memory has to agree with the stored row.
    EXPECT_EQ(gINI.dbConnect, before);
    // The attempt gives up the connection that was open before, so returning to it means opening
    // it again and not merely closing the window.
    EXPECT_FALSE(gcnData.isOpen());
    // This is the string cmdReturn goes back to.
    EXPECT_EQ(frmDatabase::savedConnectionString(), jetString(shipped));

    click(w.cmdReturn);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(gcnData.isOpen());
    EXPECT_EQ(gcnData.DatabaseName(), shipped);
    // Still the one message from the failed build; the reopening itself is silent.
    EXPECT_EQ(services.messages.shown.size(), 1);
}

TEST_F(ConfigureDatabase, WhenThePreviousConnectionCannotBeReopenedTheWindowStays)
{
    openShipped();
    frmDatabase w;
    w.show();
    choose(w, QStringLiteral("Database File"));
    type(w.txtDataSource, dir.path() + QStringLiteral("/missing.mdb"));
    // One answer for the failed build and two for the return: the failure to reopen, then the
    // demand for a valid location, which is the third message checked below.
    services.messages.script({vb::vbOK, vb::vbOK, vb::vbOK});
    click(w.cmdBuildConnection);
    // Deleted only after the failed build, so that the previous database was good at first and is
    // lost by the time of the return.
    ASSERT_TRUE(QFile::remove(shipped));
    click(w.cmdReturn);
    ASSERT_EQ(services.messages.shown.size(), 3);
    EXPECT_EQ(services.messages.shown[2].prompt, QStringLiteral("You must specify a valid database location"));
    EXPECT_TRUE(services.messages.shown[2].title.isEmpty()) << "the program's default title";
    EXPECT_TRUE(w.isVisible());
    // Closing the window closes it in any case.
    services.messages.script({vb::vbOK, vb::vbOK});
    w.close();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(ConfigureDatabase, CancelAtFirstStartClosesWithoutReopening)
{
    // openShipped() is not called, so there is no previous connection to go back to.
    frmDatabase w;
    w.show();
    choose(w, QStringLiteral("Database File"));
    type(w.txtDataSource, dir.path() + QStringLiteral("/missing.mdb"));
    services.messages.script({vb::vbOK});
    click(w.cmdBuildConnection);
    ASSERT_EQ(services.messages.shown.size(), 1);
    // The failed string is taken back here too, and what was there before it was empty.
    EXPECT_TRUE(gstrConnectionString.isEmpty());
    click(w.cmdReturn);
    EXPECT_FALSE(w.isVisible());
    // With an empty previous string the return attempts nothing, so no second message appears,
    // unlike the case where the old file has gone.
    EXPECT_EQ(services.messages.shown.size(), 1);
    // The path typed for the failed attempt must not stay behind as the data location.
    EXPECT_TRUE(gstrDataDir.isEmpty());
}

TEST_F(ConfigureDatabase, MakeConnectionOpensStoresAndCloses)
{
    frmDatabase w;
    w.show();
    choose(w, QStringLiteral("Database File"));
    const QString file = programDir + QStringLiteral("ReserveDB.mdb");
    type(w.txtDataSource, file);
    click(w.cmdBuildConnection);
    // The prompts are printed on failure, since they tell why the connection did not open.
    EXPECT_TRUE(services.messages.shown.isEmpty()) << prompts().join(u'\n').toStdString();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(gcnData.isOpen());
    // The location is the text as typed, the full path of the file.
    EXPECT_EQ(gstrDataDir, file);
    EXPECT_EQ(glngProviderID, ProviderJet40);
    EXPECT_EQ(storedConnection(), jetString(file));
    // After a success there is nothing left to go back to, so the string kept aside is emptied.
    EXPECT_TRUE(frmDatabase::savedConnectionString().isEmpty());
    EXPECT_EQ(label(0), QStringLiteral("Server Database Location:"));
}

TEST_F(ConfigureDatabase, OracleIsBuiltButItsProviderIsNotInstalled)
{
    // The fixture does not support Oracle, so its row has to be switched on before the window
    // fills its list.
    db::Connection cfg = openControlFile();
    cfg.Execute(QStringLiteral("UPDATE DataProviders SET IsSupported = True WHERE ID = 4"));
    cfg.Close();
    frmDatabase w;
    w.show();
    choose(w, QStringLiteral("Oracle Database"));
    type(w.txtServer, QStringLiteral("ORCL"));
    type(w.txtLoginID, QStringLiteral("scott"));
    type(w.txtPassword, QStringLiteral("tiger"));
    services.messages.script({vb::vbOK});
    click(w.cmdBuildConnection);
    ASSERT_EQ(services.messages.shown.size(), 1);
    const QString prompt = services.messages.shown[0].prompt;
    EXPECT_TRUE(prompt.contains(QStringLiteral("not installed"), Qt::CaseInsensitive)) << prompt.toStdString();
    // The report describes a failed connection whose string holds the typed password, so it is
    // checked for it.
    EXPECT_FALSE(prompt.contains(QStringLiteral("tiger")));
    EXPECT_TRUE(w.isVisible());
    // Nothing was stored before this test opened the window, and a failed build must not add a
    // string.
    EXPECT_TRUE(storedConnection().isEmpty());
}

TEST_F(ConfigureDatabase, AnUnsupportedTypeIsRefusedAndTheSelectionCleared)
{
    db::Connection cfg = openControlFile();
    // The row is marked as supported and has a description, so it gets into the list; that the
    // window cannot handle ID 9 shows only when it is chosen.
    cfg.Execute(QStringLiteral("INSERT INTO DataProviders (ID, ProviderName, Description, IsSupported) "
                               "VALUES (9, 'x', 'Other Database', True)"));
    cfg.Close();
    frmDatabase w;
    choose(w, QStringLiteral("Other Database"));
    // The message comes from the selection itself, with no click on the build button. The exact
    // list also shows that clearing the selection afterwards raises no second one.
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("The selected Database Type is not currently supported\r\n"
                                                    "Please make another selection")});
    EXPECT_EQ(services.messages.shown[0].style, vb::vbInformation);
    EXPECT_EQ(w.cboDataProvider->currentIndex(), -1);
}

TEST_F(ConfigureDatabase, BrowseFillsTheLocationAndCancelEmptiesIt)
{
    // With a single provider the file fields and the browse button are there from the start.
    setSupported({ProviderJet40});
    gstrDataDir = programDir;
    frmDatabase w;
    w.show();
    const QString file = programDir + QStringLiteral("ReserveDB.mdb");
    for (const bool accept : {true, false}) {
        // Text that neither outcome may keep: accepting replaces it and cancelling empties it.
        type(w.txtDataSource, QStringLiteral("before"));
        // The click below blocks in the dialog's own event loop, so the code that handles the
        // dialog has to be queued first and runs inside that loop.
        QTimer::singleShot(0, &w, [accept, file] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Open a Database"));
            if (!accept) return dialog->reject();
            dialog->selectFile(file);
            // accept() is protected in QFileDialog but public in QDialog. The call through the
            // base class is virtual and still runs the file dialog's version.
            static_cast<QDialog*>(dialog)->accept();
        });
        click(w.cmdBrowse);
        EXPECT_EQ(w.txtDataSource->text(), accept ? file : QString());
    }
}

TEST_F(ConfigureDatabase, TheWindowSetUpReachesItsMenus)
{
    // The menus are set up while the window is constructed, so these globals have to be in place
    // before it.
    gstrHelpFile.clear();
    gstrWebSite1 = QStringLiteral("https://example.org/");
    gstrWebName1 = QStringLiteral("Reserve Study");
    gstrWebName2 = QStringLiteral("Support");
    frmDatabase w;
    // No help file: no Help Topics. The two web links show with their captions.
    EXPECT_FALSE(w.mnuContents->isVisible());
    EXPECT_TRUE(w.mnuWeb1->isVisible());
    // The caption is the stored name followed by fixed words.
    EXPECT_EQ(w.mnuWeb1->text(), QStringLiteral("Reserve Study on the Web"));
    EXPECT_TRUE(w.mnuWeb2->isVisible());
    EXPECT_EQ(w.mnuWeb2->text(), QStringLiteral("Support on the Web"));
    // The window is registered as soon as it is constructed; it is not shown in this test.
    EXPECT_TRUE(IsFormLoaded(QStringLiteral("frmDatabase")));
}
