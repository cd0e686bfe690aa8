// A real run on a virtual X display (run under xvfb-run by ctest; skipped elsewhere): the shared database on the
// MariaDB test server, the status check on a running timer, another copy raising the program row's release in
// the middle of the run, and the logoff warning as the screen shows it.
#include "DataSeed.h"
#include "status_fixture.h"
#include "support/OnScreen.h"
#include "support/DbScratch.h"

#include "main_window/MainMenu.h"
#include "platform/forms/ShowModal.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProgressBar>
#include <QScreen>
#include <QSet>
#include <QTest>

using namespace data_test;

namespace {

class StatusScreenshot : public DataTest {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X display";
        DataTest::SetUp();
        QDir().mkpath(QStringLiteral(RS_TEST_BUILD_DIR "/screenshots"));
    }
    void TearDown() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) return;
        for (vb::Form* f : vb::Form::loadedForms()) delete f;
        DataTest::TearDown();
    }
};

int colours(const QImage& image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) seen.insert(image.pixel(x, y));
    return int(seen.size());
}

} // namespace

TEST_F(StatusScreenshot, AReleaseRaisedInTheMiddleOfTheRunShowsTheWarning)
{
    testing_support::MariaDbScratch scratch;
    ASSERT_TRUE(scratch.ok());
    db::Connection seed = scratch.open();
    loadDataSeed(seed);
    seed.Execute(QStringLiteral("UPDATE INIFile SET Version = ?"), {gstrVersion});
    seed.Close();

    openControl();
    gstrConnectionString = scratch.connectionString();
    glngProviderID = ProviderMySQL;
    gstrDataDir = scratch.database();
    ASSERT_EQ(OpenDataConnection(), 0);
    MainMenu* main = MainMenuForm();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));

    // The main window's own timer runs the check; every 300 ms here instead of 65,535.
    QEventLoop run;
    vb::EventLoopScope scope(run);
    QTimer* timer = main->Timer1;
    int checksBeforeRaise = -1;
    const auto checks = [] {
        QFile log(LogFilePath());
        if (!log.open(QIODevice::ReadOnly)) return 0;
        return int(QString::fromUtf8(log.readAll()).count(QStringLiteral("Testing Database Status...")));
    };
    timer->setInterval(300);
    timer->start();
    // Another copy of the program raises the release while this one runs.
    QTimer::singleShot(1000, &run, [&] {
        checksBeforeRaise = checks();
        db::Connection otherCopy = scratch.open();
        otherCopy.Execute(QStringLiteral("UPDATE INIFile SET Version = '1.04.0000' WHERE ProgramName = ?"), {gstrExeName});
        otherCopy.Close();
    });

    QImage shot;
    bool timerStopped = false;
    LogoffScript logoff;
    logoff.add([&](frmLogoff& w) {
        timerStopped = !timer->isActive();
        // The countdown runs on its own timer: the picture is taken once it has moved and is on screen.
        EXPECT_TRUE(QTest::qWaitFor([&w] { return w.ProgressBar1->value() > 0; }, 30000));
        EXPECT_TRUE(testing_support::WaitUntilOnScreen(&w));
        const QRect frame = w.frameGeometry();
        shot = w.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
        EXPECT_TRUE(shot.save(QStringLiteral(RS_TEST_BUILD_DIR "/screenshots/logoff_warning.png")));
        EXPECT_GT(w.ProgressBar1->value(), 0) << "the countdown runs on its own timer";
        w.cmdLogoff->click();
    });
    QTimer::singleShot(30000, &run, [&] {
        ADD_FAILURE() << "no warning within 30 seconds";
        run.quit();
    });
    run.exec();
    EXPECT_THROW(scope.rethrow(), vb::ProgramEnded);

    EXPECT_GE(checksBeforeRaise, 2) << "checks ran quietly before the release was raised";
    EXPECT_TRUE(timerStopped) << "the main window's timer is off while the warning is open";
    EXPECT_EQ(logoff.labels, QStringList{warningLabel(QStringLiteral("A new version (V1.04.0000)  of the Reserve "
                                                                     "Study has been released.\r\n\r\nThis program "
                                                                     "version is V1.00.0000.\r\n\r\n"))});
    EXPECT_TRUE(gcnData.isNothing());
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(colours(shot), 10) << "not blank";
    // Dark text in the notice's part of the window.
    int dark = 0;
    for (int y = shot.height() / 8; y < shot.height() / 2; ++y)
        for (int x = 0; x < shot.width(); ++x) dark += shot.pixelColor(x, y).lightness() < 80;
    EXPECT_GT(dark, 200);
}
