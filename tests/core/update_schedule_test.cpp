// The automatic update checks: when one is due, what it stores in the settings row, and the menu caption that
// switches them on and off.
#include "CoreFixture.h"
#include "data/data.h"
#include "support/DbScratch.h"
#include "core/modOpenControlDBKeys.h"
#include "core/modUpdate.h"
#include "shell/RecordModeSlots.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSettings>

using namespace testing_support;

namespace {

const QString ShippedProgramDir = QStringLiteral(RS_TEST_PROGRAM_DIR "/");

class AutomaticChecks : public CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        // Every check starts with the status check of the data database. This one has no program table, so
        // that check ends quietly whatever release a case gives the program.
        gcnData = statusData.open();
        gintSQLDialect = SQLDialectJet;
        for (const char* file : {"ReserveStudy.CFG", "ReserveStudy.ini"})
            ASSERT_TRUE(QFile::copy(ShippedProgramDir + QLatin1String(file), gstrAppDir + QLatin1String(file)));
        const QString password = QSettings(gstrAppDir + QStringLiteral("ReserveStudy.ini"), QSettings::IniFormat)
                                     .value(QStringLiteral("ControlDatabase/Password"))
                                     .toString();
        gcnControl = db::Connection(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + gstrAppDir +
                                    QStringLiteral("ReserveStudy.CFG;JET OLEDB:Database Password=") + password);
        gdbControl = gcnControl;
        gblnINIFileMode = false;
        gINI = INIRecord{};
        gINI.Opt3 = true;
        gINI.Interval = 30;
        gINI.LastDate = QDateTime(QDate(2012, 12, 15), QTime(0, 0));
        // No update host answers: a check that runs only leaves its log lines.
        gstrWebSite2 = QStringLiteral("http://127.0.0.1:1");
        gblnChangesPending = false;
    }
    void TearDown() override
    {
        gcnControl.Close();
        gcnControl = db::Connection();
        gdbControl = db::Connection();
        gINI = INIRecord{};
        CloseDataConnection();
        gintSQLDialect = 0;
        CoreFixture::TearDown();
    }
    void today(int year, int month, int day) { services.clock.current = QDateTime(QDate(year, month, day), QTime(8, 30)); }
    bool checked() const { return logLines().filter(QStringLiteral("Checking for Program Updates: ")).size() > 0; }

    // What the settings row holds now, read back as the next start reads it.
    INIRecord stored() const
    {
        INIRecord record;
        db::Recordset rs = gdbControl.OpenRecordset(QStringLiteral("INI"));
        rs.MoveFirst();
        for (int position : {11, 17, 18}) {
            const QString text = ScrambleText(rs.value(position).toString(), 1, 1);
            if (!text.isEmpty()) ini_keys::setMember(record, ini_keys::keyAt(position), text);
        }
        rs.Close();
        return record;
    }

    QAction menuItem{QStringLiteral("Disable Automatic Updates")};
    testing_support::SqliteScratch statusData;
};

} // namespace

TEST_F(AutomaticChecks, AThirtyDayIntervalAfterDecemberFifteenthIsDueOnJanuaryFourteenth)
{
    today(2013, 1, 13);
    EXPECT_TRUE(rtnCheckForAutoUpdates(&menuItem));
    EXPECT_FALSE(checked());
    EXPECT_EQ(gINI.LastDate.date(), QDate(2012, 12, 15));
    EXPECT_EQ(menuItem.text(), QStringLiteral("&Disable Automatic Updates"));

    today(2013, 1, 14);
    EXPECT_TRUE(rtnCheckForAutoUpdates(&menuItem));
    EXPECT_TRUE(checked());
    // Counted as done although the site did not answer, and silently: no message box.
    EXPECT_EQ(gINI.LastDate, QDateTime(QDate(2013, 1, 14), QTime(0, 0)));
    EXPECT_EQ(stored().LastDate.date(), QDate(2013, 1, 14));
    EXPECT_EQ(stored().Interval, 30);
    EXPECT_TRUE(services.messages.shown.isEmpty());
    EXPECT_EQ(services.desktop.ends, 0);
}

TEST_F(AutomaticChecks, SwitchedOffTheyNeverRunAndTheCaptionOffersToSwitchThemOn)
{
    gINI.Opt3 = false;
    gINI.LastDate = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    EXPECT_FALSE(rtnCheckForAutoUpdates(&menuItem));
    EXPECT_EQ(menuItem.text(), QStringLiteral("&Enable Automatic Updates"));
    EXPECT_FALSE(checked());
}

TEST_F(AutomaticChecks, TheMenuItemSwitchesThemOverAndSwitchingOnRunsADueCheckAtOnce)
{
    today(2013, 2, 1);
    menuItem.setText(QStringLiteral("&Disable Automatic Updates"));
    EXPECT_FALSE(rtnSetAutoUpdates(nullptr, &menuItem));
    EXPECT_EQ(menuItem.text(), QStringLiteral("&Enable Automatic Updates"));
    EXPECT_FALSE(stored().Opt3);
    EXPECT_FALSE(checked());

    EXPECT_TRUE(rtnSetAutoUpdates(nullptr, &menuItem));
    EXPECT_EQ(menuItem.text(), QStringLiteral("&Disable Automatic Updates"));
    EXPECT_TRUE(stored().Opt3);
    EXPECT_TRUE(checked());
    EXPECT_EQ(stored().LastDate.date(), QDate(2013, 2, 1));
}

// At start the due check never holds the start: it is counted as done at once, and runs from the event loop
// once start-up has shown the main window and returned.
TEST_F(AutomaticChecks, AtStartTheDueCheckRunsFromTheEventLoopAfterStartUp)
{
    today(2013, 1, 14);
    EXPECT_TRUE(rtnCheckForAutoUpdates(&menuItem, true));
    EXPECT_FALSE(checked());
    EXPECT_EQ(stored().LastDate.date(), QDate(2013, 1, 14));
    EXPECT_EQ(menuItem.text(), QStringLiteral("&Disable Automatic Updates"));

    update_check::RunDueCheckAfterStart();
    EXPECT_FALSE(checked());
    QDeadlineTimer deadline(60000);
    while (!checked() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(checked());
    EXPECT_TRUE(services.messages.shown.isEmpty());
    // Once only.
    update_check::RunDueCheckAfterStart();
    QCoreApplication::processEvents();
    EXPECT_EQ(logLines().filter(QStringLiteral("Checking for Program Updates: ")).size(), 1);
}
