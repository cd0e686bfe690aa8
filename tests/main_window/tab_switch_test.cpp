// Changing tabs on the main window: the refusals with an edit pending or without a study year, the end of
// an edit that typed nothing, and the record buttons each tab shows.
#include "main_window/MainWindowFixture.h"

#include "core/core.h"
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"
#include "shell/RecordModeSlots.h"
#include "shell/SetToolBar.h"
#include "shell/modFormControls.h"

#include "platform/forms/Control.h"
#include "platform/forms/Toolbar.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace main_window_test;

namespace {

// Works the tabs through mouse clicks on the tab bar, so a refusal is met on the path a user
// takes. The helpers reach the window through the fixture's member, so a test calls showActive
// before clickTab, modify or visibleKey.
class TabSwitchTest : public MainWindowTest {
protected:
    MainMenu& showActive()
    {
        MainMenu& w = loadAndShow();
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        // Focus given with setFocus takes effect only in an active window, so typing waits for the
        // activation.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }
    void clickTab(int tab)
    {
        QTabBar* bar = window->SSTab1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        // Events posted by the click are delivered before the caller looks at the result.
        QApplication::processEvents();
    }
    void modify(int tab)
    {
        // Starts an edit without the toolbar: the mode slot is set and the fields are unlocked. No
        // change is pending until a test types something.
        gintRecordMode[tab] = RecordModeModify;
        EnableDisableFormFields(*window, true, tab, false);
    }
    bool visibleKey(const char* key) const { return window->Toolbar1->button(QString::fromLatin1(key))->isVisible(); }
};

TEST_F(TabSwitchTest, AnEditWithTypedChangesKeepsItsTabWhichNeverGivesWayOnScreen)
{
    MainMenu& w = showActive();
    clickTab(1);
    modify(1);
    w.txtComponent->setFocus(Qt::MouseFocusReason);
    // With the old text selected, the typed keys replace it; otherwise they would be added to
    // "Roof".
    w.txtComponent->selectAll();
    QTest::keyClicks(w.txtComponent, QStringLiteral("Roof and gutters"));
    ASSERT_TRUE(gblnChangesPending);

    // The check runs inside the message, so it catches a tab that switches and then jumps back.
    // The index read after the click could not tell that apart from a tab that never moved.
    services.messages.onShow = [&](const testing_support::ShownMessage&) {
        // While the message is up the edited tab is the one on show.
        EXPECT_EQ(w.SSTab1->currentIndex(), 1);
    };
    clickTab(2);
    services.messages.onShow = nullptr;
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].prompt,
              QStringLiteral("Please SAVE your work, or CANCEL your changes before moving to another tab."));
    EXPECT_EQ(services.messages.shown[0].style, vb::vbInformation | vb::vbOKOnly);
    EXPECT_EQ(services.desktop.beeps, 1);
    EXPECT_EQ(w.SSTab1->currentIndex(), 1);
    // The program keeps its own tab number beside the widget's index, and a refusal must leave
    // both on the edited tab.
    EXPECT_EQ(gintTabNumber, 1);
    EXPECT_EQ(gintRecordMode[1], RecordModeModify);
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Roof and gutters"));
    EXPECT_TRUE(w.Toolbar1->button(QStringLiteral("save"))->isEnabled());

    // A click on the tab that holds the changes does nothing.
    clickTab(1);
    // Still the one message of the refused click above.
    EXPECT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Roof and gutters"));

    // Once the changes are given up the same click goes through, and the tab left is browsed again.
    services.messages.script({vb::vbYes});
    ASSERT_TRUE(ConfirmAbandonChanges(w, 1));
    clickTab(2);
    EXPECT_EQ(w.SSTab1->currentIndex(), 2);
    EXPECT_EQ(gintRecordMode[1], RecordModeBrowse);
    EXPECT_TRUE(vb::Control::of(w.txtComponent).locked());
}

TEST_F(TabSwitchTest, AnEditWithoutChangesEndsWhenTheTabIsLeft)
{
    MainMenu& w = showActive();
    clickTab(1);
    modify(1);
    // Shows that the edit really unlocked the field, so the lock found after the click comes from
    // leaving the tab.
    EXPECT_FALSE(vb::Control::of(w.txtComponent).locked());
    clickTab(2);
    EXPECT_TRUE(services.messages.shown.isEmpty());
    EXPECT_EQ(w.SSTab1->currentIndex(), 2);
    EXPECT_EQ(gintRecordMode[1], RecordModeBrowse);
    EXPECT_TRUE(vb::Control::of(w.txtComponent).locked());
    EXPECT_TRUE(logText().contains(QStringLiteral("SSTab1: Setting Toolbars for Tab 2")));
}

TEST_F(TabSwitchTest, WithoutAStudyYearOnlyTheReserveSummaryOpens)
{
    MainMenu& w = showActive();
    // Blanks alone count as no year, so a test for an empty text would not be enough.
    w.txtFYEndingDate->setText(QStringLiteral("   "));
    // Each of the two refused clicks gives one message and one beep, which makes the counts of 2
    // below.
    for (int tab : {1, 3}) {
        services.messages.onShow = [&](const testing_support::ShownMessage&) { EXPECT_EQ(w.SSTab1->currentIndex(), 0); };
        clickTab(tab);
        EXPECT_EQ(w.SSTab1->currentIndex(), 0);
    }
    services.messages.onShow = nullptr;
    ASSERT_EQ(services.messages.shown.size(), 2);
    EXPECT_EQ(services.messages.shown[0].prompt,
              QStringLiteral("Please enter Reserve Study Information before entering any other data."));
    EXPECT_EQ(services.messages.shown[0].style, vb::vbExclamation | vb::vbOKOnly);
    EXPECT_EQ(services.desktop.beeps, 2);
    EXPECT_EQ(gintTabNumber, 0);
}

TEST_F(TabSwitchTest, EachTabShowsItsOwnRecordButtons)
{
    MainMenu& w = showActive();
    EXPECT_FALSE(visibleKey("search"));
    EXPECT_TRUE(visibleKey("new"));
    EXPECT_TRUE(visibleKey("movenext"));
    EXPECT_EQ(vb::Control::of(w.cboAssociations).backColor(), glngColorHighlight);
    clickTab(3);
    // This checks that the keys are hidden, not merely disabled.
    for (const char* key : {"new", "save", "cancel", "movefirst", "movelast", "search", "findnext", "delete", "modify"})
        EXPECT_FALSE(visibleKey(key)) << key;
    EXPECT_EQ(w.lblFYEndingDate->text(), QStringLiteral("Fiscal Year Ending Date: 12/31/2011"));
    clickTab(2);
    // Coming from the calculator tab, these keys must be brought back after having been hidden
    // there.
    for (const char* key : {"new", "movefirst", "search", "findnext", "delete", "modify"}) EXPECT_TRUE(visibleKey(key)) << key;
}

} // namespace
