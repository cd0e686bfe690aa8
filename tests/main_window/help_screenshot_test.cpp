// F1 on the shown main window, with the help collection the build ships, under Xvfb through ctest: the help window
// opens at the main window's topic, and at a tab's topic from a field of that tab, and fits the screen it opens on
// (ctest runs this on a large screen and on a small one with a scale factor). The screen is saved under
// build/screenshots/help/<platform>-<screen size>/.
#include "main_window/MainWindowFixture.h"

#include "core/core.h"
#include "main_window/MainMenu.h"
#include "shell/frmHelp.h"
#include "shell/HelpTopics.h"
#include "shell/shell.h"
#include "support/OnScreen.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

using namespace main_window_test;

namespace {

class HelpScreenshot : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The program folder of the test gets the shipped help pages.
        const QDir shipped(QStringLiteral(RS_TEST_PROGRAM_DIR "/HelpFiles"));
        ASSERT_TRUE(QDir().mkpath(gstrAppDir + QStringLiteral("HelpFiles")));
        for (const QString& name : shipped.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped.filePath(name), gstrAppDir + QStringLiteral("HelpFiles/") + name));
        SetHelpFile();
        ASSERT_EQ(gstrHelpFile, gstrAppDir + QStringLiteral("HelpFiles/ReserveStudy.html"));
    }
    void TearDown() override
    {
        gstrHelpFile.clear();
        gstrDefaultStatus.clear();
        MainWindowTest::TearDown();
    }
    frmHelp* pressF1(QWidget* focus)
    {
        focus->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(QTest::qWaitFor([focus] { return focus->hasFocus(); }, 30000)) << "the field never had the focus";
        QTest::keyClick(focus, Qt::Key_F1);
        frmHelp* help = nullptr;
        QTest::qWaitFor([&] {
            help = window->findChild<frmHelp*>(QString(), Qt::FindDirectChildrenOnly);
            return help && help->isVisible();
        }, 30000);
        if (help) EXPECT_TRUE(testing_support::WaitUntilOnScreen(help)) << "the help window is not on screen";
        return help;
    }
    void saveScreen(const char* name)
    {
        const QSize screen = QGuiApplication::primaryScreen()->size();
        const QString folder = QStringLiteral(RS_TEST_BUILD_DIR "/screenshots/help/") + QGuiApplication::platformName() +
                               QStringLiteral("-%1x%2").arg(screen.width()).arg(screen.height());
        ASSERT_TRUE(QDir().mkpath(folder));
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        ASSERT_TRUE(image.save(folder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png")));
    }
};

TEST_F(HelpScreenshot, F1OnTheMainWindowOpensItsTopicAndOnAFieldItsTabsTopic)
{
    MainMenu& w = loadAndShow();
    ASSERT_TRUE(testing_support::WaitUntilOnScreen(&w));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(statusText(), QStringLiteral("Press 'F1' for help on this Form or Highlighted Field"));
    EXPECT_TRUE(w.mnuContents->isVisible());

    frmHelp* help = pressF1(w.cboAssociations);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(QFileInfo(help->currentPage()).fileName(), QStringLiteral("main_window.html"));
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("Main Menu window")));
    // Its designed size where the screen has the room, else no larger than the screen it opens on.
    const QRect room = help->screen()->availableGeometry();
    EXPECT_TRUE(room.contains(help->frameGeometry()))
        << "the help window runs off the screen: " << help->frameGeometry().width() << "x"
        << help->frameGeometry().height() << " on " << room.width() << "x" << room.height();
    if (room.width() >= 900 && room.height() >= 800) EXPECT_EQ(help->size(), QSize(760, 640));
    saveScreen("main-window-f1");

    // A field of the Reserve Detail tab: that tab's topic, in the same help window.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.SSTab1->setCurrentIndex(1);
    ASSERT_EQ(w.SSTab1->currentIndex(), 1);
    frmHelp* again = pressF1(w.txtComponent);
    EXPECT_EQ(again, help);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(QFileInfo(again->currentPage()).fileName(), QStringLiteral("reserve_detail.html"));
    saveScreen("reserve-detail-f1");
}

} // namespace
