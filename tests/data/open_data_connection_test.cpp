// Opening the data database at start-up: the default database of a fresh program folder, and the loop that
// asks through the Configure Database window until a database opens or the user ends the program.
#include "DataFixture.h"

#include "shell/RecordModeSlots.h"

#include "platform/db/BusyWait.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

using namespace data_test;

namespace {

const QString kNotAvailable =
    QStringLiteral("Network Database is not available\r\nPlease supply the database connection information");
const QString kNotSelected = QStringLiteral(
    "You have not selected a database location\r\nRespond 'OK' to try again or 'CANCEL' to exit program");
const QString kTryAgain = QStringLiteral("Respond 'OK' to try again, or 'CANCEL' to exit program");

class StartUp : public DataTest {
protected:
    // Start-up's part: the control database with the settings, then the data database.
    void start()
    {
        openControl();
        EXPECT_EQ(rtnOpenNetworkDatabase(), 0);
    }
    WindowScript window;
};

} // namespace

TEST_F(StartUp, FirstStartOfAFreshProgramFolderOpensTheShippedDatabaseWithoutAQuestion)
{
    start();
    const QString file = programDir + QStringLiteral("ReserveDB.mdb");
    EXPECT_TRUE(services.messages.shown.isEmpty()) << prompts().join(u'\n').toStdString();
    EXPECT_EQ(window.shown, 0);
    EXPECT_EQ(gstrConnectionString, jetString(file));
    EXPECT_EQ(glngProviderID, ProviderJet40);
    EXPECT_EQ(gintSQLDialect, SQLDialectJet);
    EXPECT_TRUE(gcnData.isOpen());
    EXPECT_TRUE(grsReserveParameters.isOpen());
    EXPECT_EQ(gstrDBVersion, QStringLiteral("1.00.0000"));
    // The shipped database lies in the program folder, so no status check is due.
    EXPECT_EQ(gstrDataDir, programDir);
    EXPECT_TRUE(SameFolder(gstrDataDir, gstrAppDir));
    EXPECT_EQ(label(0), QStringLiteral("Using Local Database"));
    // Shown in its own letters: in capitals it would name another file.
    EXPECT_EQ(label(1), file);
    EXPECT_EQ(setting("ADIR"), programDir);
    EXPECT_EQ(setting("DDIR"), programDir);
    EXPECT_EQ(setting("NDIR"), QString());
    EXPECT_EQ(storedConnection(), jetString(file));
    EXPECT_EQ(gINI.ProviderIndex, ProviderJet40);
}

TEST_F(StartUp, AStoredConnectionThatNoLongerOpensAsksForAnother)
{
    start();
    const QString moved = dir.path() + QStringLiteral("/moved/ReserveDB.mdb");
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/moved")));
    ASSERT_TRUE(QFile::rename(programDir + QStringLiteral("ReserveDB.mdb"), moved));
    resetState();
    services.messages.shown.clear();

    window.add([&](frmDatabase& w) {
        // One supported provider: the list is hidden and the file fields are offered at once.
        EXPECT_FALSE(w.cboDataProvider->isVisible());
        EXPECT_TRUE(w.cmdBrowse->isVisible());
        type(w.txtDataSource, moved);
        click(w.cmdBuildConnection);
    });
    services.messages.script({vb::vbOK});
    start();

    ASSERT_EQ(services.messages.shown.size(), 2);
    EXPECT_TRUE(services.messages.shown[0].prompt.endsWith(QStringLiteral("\r\n") + kTryAgain));
    EXPECT_EQ(services.messages.shown[0].style, vb::vbOKCancel | vb::vbExclamation);
    EXPECT_EQ(services.messages.shown[1].prompt, kNotAvailable);
    EXPECT_EQ(services.messages.shown[1].style, vb::vbCritical);
    EXPECT_EQ(window.shown, 1);
    EXPECT_EQ(gstrConnectionString, jetString(moved));
    EXPECT_TRUE(gcnData.isOpen());
    EXPECT_EQ(gstrDataDir, dir.path() + QStringLiteral("/moved/"));
    EXPECT_EQ(storedConnection(), jetString(moved));
    EXPECT_EQ(setting("ADIR"), gstrDataDir);
}

TEST_F(StartUp, CancelAtTheOpeningErrorEndsTheProgram)
{
    start();
    ASSERT_TRUE(QFile::remove(programDir + QStringLiteral("ReserveDB.mdb")));
    resetState();
    services.messages.shown.clear();
    services.messages.script({vb::vbCancel});
    openControl();
    EXPECT_THROW(rtnOpenNetworkDatabase(), vb::ProgramEnded);
    ASSERT_EQ(services.messages.shown.size(), 2);
    EXPECT_TRUE(services.messages.shown[0].prompt.endsWith(kTryAgain));
    EXPECT_EQ(services.messages.shown[1].prompt, QStringLiteral("Program terminated by user"));
    EXPECT_EQ(window.shown, 0);
}

TEST_F(StartUp, SeveralProvidersAskAtOnceAndClosingTheWindowAsksWhetherToGoOn)
{
    setSupported({ProviderJet40, ProviderMySQL});
    window.add([](frmDatabase& w) { click(w.cmdReturn); });
    window.add([](frmDatabase& w) { w.close(); });
    services.messages.script({vb::vbOK, vb::vbCancel});
    openControl();
    EXPECT_TRUE(gstrConnectionString.isEmpty()) << "two providers: no default database";
    EXPECT_THROW(rtnOpenNetworkDatabase(), vb::ProgramEnded);

    EXPECT_EQ(window.shown, 2);
    EXPECT_EQ(prompts(), (QStringList{kNotSelected, kNotSelected, QStringLiteral("Program terminated by user")}));
    EXPECT_EQ(services.messages.shown[0].style, vb::vbOKCancel | vb::vbQuestion);
    EXPECT_TRUE(storedConnection().isEmpty());
}

TEST_F(StartUp, TheDefaultDatabaseNeedsOneSupportedLocalProviderAndTheShippedFile)
{
    struct Case {
        const char* what;
        QList<int> supported;
        bool removeFile;
    };
    const Case cases[] = {
        {"two providers", {ProviderJet40, ProviderSQLServer}, false},
        {"one server provider", {ProviderMySQL}, false},
        {"no shipped file", {ProviderJet40}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetState();
        setSupported(c.supported);
        const QString file = programDir + QStringLiteral("ReserveDB.mdb");
        if (c.removeFile) QFile::rename(file, file + QStringLiteral(".away"));
        openControl();
        EXPECT_TRUE(gstrConnectionString.isEmpty());
        EXPECT_EQ(glngProviderID, -1);
        EXPECT_TRUE(gcnData.isNothing());
        EXPECT_TRUE(storedConnection().isEmpty());
        if (c.removeFile) QFile::rename(file + QStringLiteral(".away"), file);
    }
}

TEST_F(StartUp, FirstStartShowsOnlyTheSelectedAssociationsFiscalYears)
{
    // A second association with two fiscal years, picked last; the sample association keeps its one year.
    {
        db::Connection cn(jetString(programDir + QStringLiteral("ReserveDB.mdb")));
        cn.Execute(QStringLiteral("INSERT INTO Associations (AssociationID, AssociationName) VALUES (1, 'Second')"));
        for (int year : {2010, 2011})
            cn.Execute(QStringLiteral("INSERT INTO ReserveParameters (AssociationID, FYEndingDate, InflationRate, "
                                      "InterestRate, ReserveBalance, AnnualProvision, Units, MonthlyDues, TaxRate, "
                                      "InflationDues) VALUES (1, ?, 0.03, 0.02, 1000, 500, 12, 80, 0, 0)"),
                       {QDateTime(QDate(year, 6, 30), QTime(0, 0))});
        cn.Execute(QStringLiteral("UPDATE INIFile SET LastAssociationID = 1"));
        cn.Close();
    }
    start();
    ASSERT_EQ(glngAssociationID, 1);
    EXPECT_EQ(grsReserveParameters.RecordCount(), 2);
    EXPECT_EQ(glngRecordCount[0], 2);
    for (grsReserveParameters.MoveFirst(); !grsReserveParameters.eof(); grsReserveParameters.MoveNext())
        EXPECT_EQ(grsReserveParameters.value(QStringLiteral("AssociationID")).toInt(), 1);
    EXPECT_EQ(MainMenuForm()->txtFYEndingDate->text(), QStringLiteral("06/30/2011"));
}

TEST_F(StartUp, ADatabaseAnotherProgramIsWritingToOpensWithoutWriting)
{
    // Another program holds the file's write lock for as long as the start-up runs.
    db::Connection other(jetString(programDir + QStringLiteral("ReserveDB.mdb")));
    other.BeginTrans();
    other.Execute(QStringLiteral("UPDATE Associations SET Units = Units"));
    start();
    EXPECT_TRUE(services.messages.shown.isEmpty()) << prompts().join(u'\n').toStdString();
    EXPECT_TRUE(gcnData.isOpen());
    EXPECT_TRUE(grsReserveParameters.isOpen());
    other.RollbackTrans();
    other.Close();
}

TEST_F(StartUp, ADatabaseThatCanOnlyBeReadOpensWithANoticeOrIsRefusedWhenItNeedsARepair)
{
    start();
    services.messages.shown.clear();
    gstrConnectionString.replace(QStringLiteral("Mode=ReadWrite"), QStringLiteral("Mode=Read"));
    ASSERT_TRUE(gstrConnectionString.endsWith(QStringLiteral(";Mode=Read")));
    ASSERT_EQ(OpenDataConnection(), 0);
    ASSERT_EQ(services.messages.shown.size(), 1) << prompts().join(u'\n').toStdString();
    EXPECT_EQ(services.messages.shown[0].prompt,
              QStringLiteral("This database can only be read:\r\n") + programDir +
                  QStringLiteral("ReserveDB.mdb\r\nIts records can be viewed, but changes cannot be saved."));
    EXPECT_EQ(services.messages.shown[0].style, vb::vbInformation);
    EXPECT_TRUE(gcnData.IsReadOnly());

    // Opened again in the same run (a compaction reopens it, for one): no second notice. Another database that
    // can only be read gets its own, and the first, opened once more, none.
    const QString first = gstrConnectionString;
    const auto reopen = [](const QString& connection) {
        grsReserveParameters = db::Recordset();
        CloseDataConnection();
        gstrConnectionString = connection;
        return OpenDataConnection();
    };
    ASSERT_EQ(reopen(first), 0);
    EXPECT_EQ(services.messages.shown.size(), 1) << prompts().join(u'\n').toStdString();
    const QString otherFile = programDir + QStringLiteral("Other.mdb");
    ASSERT_TRUE(QFile::copy(programDir + QStringLiteral("ReserveDB.mdb"), otherFile));
    ASSERT_EQ(reopen(QString(first).replace(QStringLiteral("ReserveDB.mdb"), QStringLiteral("Other.mdb"))), 0);
    ASSERT_EQ(services.messages.shown.size(), 2) << prompts().join(u'\n').toStdString();
    EXPECT_TRUE(services.messages.shown[1].prompt.contains(otherFile)) << services.messages.shown[1].prompt.toStdString();
    ASSERT_EQ(reopen(first), 0);
    EXPECT_EQ(services.messages.shown.size(), 2) << prompts().join(u'\n').toStdString();
    services.messages.shown.clear();

    // A Null that the verification would repair cannot be written: the opening refuses and asks again.
    CloseDataConnection();
    grsReserveParameters = db::Recordset();
    {
        db::Connection cn(jetString(programDir + QStringLiteral("ReserveDB.mdb")));
        cn.Execute(QStringLiteral("UPDATE ReserveParameters SET MonthlyDues = Null"));
        cn.Close();
    }
    services.messages.shown.clear();
    services.messages.script({vb::vbOK});
    EXPECT_EQ(OpenDataConnection(), db::errReadOnly);
    ASSERT_EQ(services.messages.shown.size(), 1) << prompts().join(u'\n').toStdString();
    const QString& refusal = services.messages.shown[0].prompt;
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("Cannot update. Database or object is read-only."))) << refusal.toStdString();
    EXPECT_TRUE(refusal.endsWith(QStringLiteral("\r\n") + kTryAgain));
}

// Another program holds the file locked for as long as it likes (the sqlite3 shell inside BEGIN EXCLUSIVE): the
// opening says within seconds that the database is in use, says so while it waits, and opens once the other
// program lets go. Only a file that is no database is called an unrecognized format.
TEST_F(StartUp, ADatabaseAnotherProgramHoldsLockedIsReportedInUseWithinSeconds)
{
    start();
    const QString file = programDir + QStringLiteral("ReserveDB.mdb");
    CloseDataConnection();
    QProcess holder;
    holder.start(QStringLiteral("sqlite3"), {file});
    ASSERT_TRUE(holder.waitForStarted(5000));
    holder.write("BEGIN EXCLUSIVE;\nSELECT 'held';\n");
    QElapsedTimer locking;
    locking.start();
    for (QByteArray said; !(said += holder.readAllStandardOutput()).contains("held");) {
        ASSERT_LT(locking.elapsed(), 10000) << "the shell did not take the lock";
        holder.waitForReadyRead(200);
    }
    services.messages.shown.clear();
    services.messages.script({vb::vbOK});
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(OpenDataConnection(), db::errFileInUse);
    EXPECT_LT(timer.elapsed(), 10000);
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].prompt,
              QStringLiteral("The database '") + file +
                  QStringLiteral("' is in use by another program. Try again when that program has finished with it."
                                 "\r\n") +
                  kTryAgain);
    QFile log(programDir + QStringLiteral("ReserveStudy.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Waiting for the database, which another program is using: "));

    holder.write("ROLLBACK;\n.quit\n");
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(5000));
    services.messages.shown.clear();
    EXPECT_EQ(OpenDataConnection(), 0) << prompts().join(u'\n').toStdString();
    EXPECT_TRUE(services.messages.shown.isEmpty());

    // A file that is no database at all.
    CloseDataConnection();
    grsReserveParameters = db::Recordset();
    {
        QFile text(file);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
        text.write(QByteArray(4096, 'x'));
    }
    services.messages.script({vb::vbOK});
    EXPECT_EQ(OpenDataConnection(), db::errProviderFailure);
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_TRUE(services.messages.shown[0].prompt.startsWith(QStringLiteral("Unrecognized database format '") + file +
                                                             QStringLiteral("'.\r\n")))
        << services.messages.shown[0].prompt.toStdString();
}

// One table page zeroed inside an otherwise sound file: the opening says that the file is damaged and asks
// again, as for a file that is no database, instead of ending in the fatal-error report.
TEST_F(StartUp, ADatabaseWithADamagedTablePageIsToldAndAskedForAgain)
{
    start();
    const QString file = programDir + QStringLiteral("ReserveDB.mdb");
    const int page = gcnData.ExecuteScalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'ReserveParameters'")).toInt();
    const int pageSize = gcnData.ExecuteScalar(QStringLiteral("PRAGMA page_size")).toInt();
    ASSERT_GT(page, 1);
    CloseDataConnection();
    grsReserveParameters = db::Recordset();
    {
        QFile data(file);
        ASSERT_TRUE(data.open(QIODevice::ReadWrite));
        ASSERT_TRUE(data.seek(qint64(page - 1) * pageSize));
        ASSERT_EQ(data.write(QByteArray(pageSize, '\0')), pageSize);
    }
    services.messages.shown.clear();
    services.messages.script({vb::vbOK});
    EXPECT_EQ(OpenDataConnection(), db::errProviderFailure);
    ASSERT_EQ(services.messages.shown.size(), 1) << prompts().join(u'\n').toStdString();
    const QString& told = services.messages.shown[0].prompt;
    EXPECT_TRUE(told.startsWith(QStringLiteral("The database file is damaged ("))) << told.toStdString();
    EXPECT_TRUE(told.endsWith(QStringLiteral("\r\n") + kTryAgain)) << told.toStdString();
    EXPECT_EQ(services.desktop.ends, 0);
}
