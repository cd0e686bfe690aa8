/*
 * Drives the report window frmReports through selection, dates and commands up to the point where
 * it hands a request on. The fixture puts a handler in the receiver's place, which notes number
 * and title together with the output mode, status text and dates in force at that moment. A test
 * fills the report rows first, because the window lists them when it opens, then picks an entry
 * and triggers a command. A single listed report is selected on opening; with several, nothing is,
 * and the output commands stay disabled until a choice is made.
 */
#include "ReportsFixture.h"

#include "reports/ReportDatePresets.h"
#include "reports/frmReports.h"
#include "reports/reports.h"

#include "core/core.h"
#include "main_window/MainMenu.h"
#include "shell/RecordModeSlots.h"
#include "shell/shell.h"

#include "platform/forms/StatusBar.h"
#include "platform/forms/Toolbar.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace reports_test {
namespace {

// One request as the window handed it on. Mode, status and dates are not arguments of the call but
// shared state, so they are copied while it runs; the status text, for one, is back at its default
// once the command has ended.
struct Request {
    short number;
    QString title;
    short outputMode;
    QString status;
    QDate start, end;
};

class ReportsWindow : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // The handler writes to the fixture through this, so it must not be called once the test
        // object is gone. gdtReportDate holds the start at index 0 and the end at index 1. Without
        // an open window the status is noted as empty.
        SetReportRequestHandler([this](short number, const QString& title) {
            requests.append({number, title, gintOutputMode,
                             reportsWindow ? reportsWindow->StatusBar1->panel(1)->text() : QString(), gdtReportDate[0],
                             gdtReportDate[1]});
        });
    }

    static QStringList entries(const frmReports& w)
    {
        QStringList names;
        for (int i = 0; i < w.cboReportNames->count(); ++i) names << w.cboReportNames->itemText(i);
        return names;
    }

    static bool commandsEnabled(const frmReports& w)
    {
        bool all = true, any = false;
        // An enabled item sets any, a disabled one clears all. After four items and four buttons
        // the two agree only if all eight have the same state: seven enabled and one disabled give
        // all = false and any = true, and the check fails.
        for (QAction* a : {w.mnuPrint, w.mnuView, w.mnuPDF, w.mnuText}) (a->isEnabled() ? any : all) = a->isEnabled();
        for (const char* key : {"print", "view", "pdf", "text"}) {
            const bool on = w.Toolbar1->button(QString::fromLatin1(key))->isEnabled();
            (on ? any : all) = on;
        }
        EXPECT_EQ(all, any) << "menu items and buttons change together";
        return any;
    }

    void select(frmReports& w, const QString& name)
    {
        const int index = w.cboReportNames->findText(name);
        // ASSERT_GE leaves just this helper, not the test that called it. findText returns the
        // first match, so of two reports with the same name the second cannot be chosen this way.
        ASSERT_GE(index, 0) << name.toStdString();
        // Setting the index from code does not make QComboBox emit activated as a user's choice
        // does, so the click handler is called by hand.
        w.cboReportNames->setCurrentIndex(index);
        w.cboReportNames_Click();
    }

    QList<Request> requests;
};

TEST_F(ReportsWindow, ListsOnlyTheCallingWindowsActiveNamedReportsByName)
{
    // The columns are number, calling window, name, active, date preset, and whether the start and
    // the end calendar are shown. Reports 5 to 8 each break one condition: inactive, another
    // window, empty name, null name.
    setReportRows({{3, "MainMenu", "Zeta Report", true, 0, false, false},
                   {2, "MainMenu", "Alpha Report", true, 0, false, false},
                   {4, "MainMenu", "Alpha Report", true, 0, false, false},
                   {5, "MainMenu", "Inactive Report", false, 0, false, false},
                   {6, "frmAssociations", "Other Window's Report", true, 0, false, false},
                   {7, "MainMenu", "", true, 0, false, false},
                   {8, "MainMenu", QVariant(), true, 0, false, false},
                   {12, "frmAssociations", "Largest Number", false, 0, false, false}});
    frmReports& w = openReports();
    EXPECT_EQ(entries(w), (QStringList{"Alpha Report", "Alpha Report", "Zeta Report"}));
    // The largest number, 12, belongs to a report that is inactive and of another window. Thirteen
    // elements give every number from 0 to 12 an index of its own, whether or not the report is
    // listed.
    EXPECT_EQ(w.ReportDateSettings.size(), 13u) << "sized by the largest number of the whole table";
    EXPECT_EQ(w.cboReportNames->currentIndex(), -1);
    EXPECT_EQ(w.heightTwips(), frmReports::CompactHeight);
    EXPECT_FALSE(commandsEnabled(w));
    EXPECT_TRUE(w.mnuReturn->isEnabled());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Reserve Study - Report Menu"));
    EXPECT_EQ(gstrMsgTitle, QStringLiteral("Reserve Study - Report Menu"));

    // Nothing selected: the command asks for a report and hands nothing on.
    w.ProcessReport();
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].prompt, QStringLiteral("You must Select a report"));
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(ReportsWindow, TheCallingWindowsNameIsAValueNotPartOfTheStatement)
{
    setReportRows({{2, "MainMenu", "Alpha Report", true, 0, false, false}});
    // Pasted between quotes the name would give ReportForm = 'x' OR ReportForm <> 'x', which is
    // true for the MainMenu row, and the window would open. Passed as a value it equals no
    // ReportForm, so ShowReports returns false and says why.
    EXPECT_FALSE(ShowReports(QStringLiteral("x' OR ReportForm <> 'x")));
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].prompt, QStringLiteral("There are no reports associated with this form"));
    EXPECT_EQ(services.messages.shown[0].style, vb::vbInformation);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (vb::Form* form : vb::Form::loadedForms()) EXPECT_NE(form->objectName(), QStringLiteral("frmReports"));
}

TEST_F(ReportsWindow, ASingleListedReportIsSelectedAtOnceWithTheWholeStudyAsItsDates)
{
    setReportRows({{2, "MainMenu", "Reserve Funding Summary", true, 0, false, false},
                   {3, "MainMenu", "Expense Detail", false, 0, false, false}});
    frmReports& w = openReports();
    EXPECT_EQ(entries(w), QStringList{QStringLiteral("Reserve Funding Summary")});
    EXPECT_EQ(w.SelectedReportNumber, 2);
    EXPECT_TRUE(commandsEnabled(w));
    EXPECT_EQ(w.heightTwips(), frmReports::CompactHeight);
    EXPECT_TRUE(w.calStartDate->isHidden());
    EXPECT_TRUE(w.calEndDate->isHidden());

    w.mnuView->trigger();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].number, 2);
    EXPECT_EQ(requests[0].title, QStringLiteral("Reserve Funding Summary"));
    EXPECT_EQ(requests[0].start, QDate(1900, 1, 1));
    EXPECT_EQ(requests[0].end, services.clock.current.date());
}

TEST_F(ReportsWindow, EachCommandSetsItsOutputModeAndStatusAndKeepsTheSelection)
{
    setReportRows({{2, "MainMenu", "Reserve Funding Summary", true, 0, false, false}});
    frmReports& w = openReports();
    const struct {
        QAction* item;
        const char* key;
        short mode;
        const char* status;
    } commands[] = {{w.mnuPrint, "print", OutputModePrint, "Printing"},
                    {w.mnuView, "view", OutputModeView, "Displaying"},
                    {w.mnuPDF, "pdf", OutputModePDF, "Creating PDF File RESERVESTUDY.PDF"},
                    {w.mnuText, "text", OutputModeText, "Creating Text File RESERVESTUDY.TXT"}};
    for (const auto& c : commands) {
        requests.clear();
        c.item->trigger();
        w.Toolbar1->button(QString::fromLatin1(c.key))->trigger();
        ASSERT_EQ(requests.size(), 2) << c.key;
        for (const Request& r : requests) {
            EXPECT_EQ(r.outputMode, c.mode) << c.key;
            EXPECT_EQ(r.status, QString::fromLatin1(c.status)) << c.key;
            EXPECT_EQ(r.number, 2);
        }
        // The handler saw the command's own text during the call; here it has already given way to
        // the default, so the status must be set before the request and reset after it.
        EXPECT_EQ(w.StatusBar1->panel(1)->text(), gstrDefaultStatus) << "the default status text after the report";
        EXPECT_EQ(w.cboReportNames->currentIndex(), 0);
    }
    EXPECT_TRUE(logText().contains(QStringLiteral("Creating PDF File RESERVESTUDY.PDF")));

    // Return closes the window.
    w.Toolbar1->button(QStringLiteral("return"))->trigger();
    EXPECT_FALSE(w.isVisible());
    // Closing hides the window at once but deletes it through the event queue. The events are
    // delivered by hand so that reportsWindow has become null before it is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(reportsWindow.isNull());
}

// What Tab reaches from the report list, once round: each stop by its accessible name (a calendar by its own
// name: its focus is on its inner day table).
QStringList tabStops(frmReports& w)
{
    QStringList stops;
    w.cboReportNames->setFocus();
    for (int k = 0; k < 20; ++k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus == w.cboReportNames) break;
        if (w.calStartDate->isAncestorOf(focus)) focus = w.calStartDate;
        if (w.calEndDate->isAncestorOf(focus)) focus = w.calEndDate;
        const QString stop = focus->accessibleName().isEmpty() ? focus->objectName() : focus->accessibleName();
        // A calendar can have several inner widgets that take the focus; they were mapped to the
        // calendar above, and a run of the same name counts as a single stop.
        if (stops.isEmpty() || stops.last() != stop) stops << stop;
    }
    return stops;
}

TEST_F(ReportsWindow, TabFollowsWhatIsShownAndReachesEveryCommand)
{
    setReportRows({{2, "MainMenu", "A Summary", true, 0, false, false},
                   {12, "MainMenu", "B Both Dates", true, 20, true, true}});
    frmReports& w = openReports();
    w.show();
    // Key events are sent to QApplication::focusWidget(), which is null as long as no window of
    // the program is active, so the test must not go on before the activation.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    // The report list is named by its caption for assistive technology.
    const auto labels = QAccessible::queryAccessibleInterface(w.cboReportNames)->relations(QAccessible::Label);
    QStringList captions;
    for (const auto& label : labels) captions << label.first->text(QAccessible::Name);
    EXPECT_TRUE(captions.contains("Select Report:")) << captions.join(", ").toStdString();

    // Nothing selected: the compact window shows no calendar, and only Return is enabled.
    EXPECT_TRUE(w.calStartDate->isHidden());
    EXPECT_TRUE(w.calEndDate->isHidden());
    EXPECT_EQ(tabStops(w), QStringList{"Return"});

    select(w, "B Both Dates");
    EXPECT_EQ(tabStops(w), (QStringList{"calStartDate", "calEndDate", "Print Report", "View Report",
                                        "Create PDF File", "Create Text File", "Return"}));
    select(w, "A Summary");
    EXPECT_EQ(tabStops(w), (QStringList{"Print Report", "View Report", "Create PDF File", "Create Text File", "Return"}));

    // A command button takes the keyboard: Space on View asks for the report.
    w.cboReportNames->setFocus();
    QTest::keyClick(w.cboReportNames, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget()->accessibleName(), "View Report");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].outputMode, OutputModeView);
    EXPECT_EQ(requests[0].number, 2);
}

// A report picked by the keyboard alone is selected as a click selects it: the commands come on, the calendars
// follow, and View asks for that report (letters typed in the list gave an entry that nothing could be done with).
TEST_F(ReportsWindow, AReportPickedByTheKeyboardIsSelected)
{
    setReportRows({{2, "MainMenu", "Reserve Funding Summary", true, 0, false, false},
                   {1, "MainMenu", "Yearly Reserve Summary (30 Years)", true, 0, false, false},
                   {12, "MainMenu", "Both Dates", true, 20, true, true}});
    // Key_unknown is a filler for rows that type letters; the last row has no letters and uses the
    // key instead. "res" shows that case does not matter, and Down from an empty selection takes
    // the first entry by name, "Both Dates".
    const struct {
        const char* keys;
        Qt::Key key;
        short number;
        bool calendars;
    } picks[] = {{"Yearly", Qt::Key_unknown, 1, false}, {"res", Qt::Key_unknown, 2, false},
                 {"B", Qt::Key_unknown, 12, true}, {"", Qt::Key_Down, 12, true}};
    for (const auto& pick : picks) {
        frmReports& w = openReports();
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.cboReportNames->setFocus();
        ASSERT_FALSE(commandsEnabled(w));
        services.clock.advanceMs(5000);  // a new type-ahead search
        if (*pick.keys) QTest::keyClicks(w.cboReportNames, QString::fromLatin1(pick.keys));
        else QTest::keyClick(w.cboReportNames, pick.key);
        EXPECT_EQ(w.SelectedReportNumber, pick.number) << pick.keys;
        EXPECT_TRUE(commandsEnabled(w)) << pick.keys;
        EXPECT_EQ(!w.calStartDate->isHidden(), pick.calendars) << pick.keys;
        requests.clear();
        // Ctrl+V is pressed while the list still has the focus, so the shortcut must work there
        // and not be swallowed as type-ahead text.
        QTest::keyClick(w.cboReportNames, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(requests.size(), 1) << pick.keys;
        EXPECT_EQ(requests[0].number, pick.number) << pick.keys;
        EXPECT_EQ(requests[0].outputMode, OutputModeView);
        w.mnuReturn->trigger();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(ReportsWindow, CalendarsFollowTheSelectedReportsModeAndPreset)
{
    services.clock.current = QDateTime(QDate(2012, 12, 15), QTime(9, 0)); // a Saturday
    setReportRows({{10, "MainMenu", "A Weekly", true, DateRangeThisWeek, true, false},
                   {11, "MainMenu", "B Monthly", true, 21, false, true},
                   {12, "MainMenu", "C Both", true, 20, true, true},
                   {13, "MainMenu", "D Everything", true, 90, true, false},
                   {14, "MainMenu", "E No Preset", true, 5, true, false},
                   {15, "MainMenu", "F None", true, 40, false, false}});
    frmReports& w = openReports();
    const auto shows = [&w](bool start, bool end) {
        EXPECT_EQ(!w.calStartDate->isHidden(), start);
        EXPECT_EQ(!w.lblStartDate->isHidden(), start);
        EXPECT_EQ(!w.calEndDate->isHidden(), end);
        EXPECT_EQ(!w.lblEndDate->isHidden(), end);
        EXPECT_EQ(w.heightTwips(), start || end ? frmReports::FullHeight : frmReports::CompactHeight);
    };

    select(w, QStringLiteral("A Weekly"));
    shows(true, false);
    EXPECT_EQ(w.lblStartDate->text(), QStringLiteral("Report for Week of:"));
    // The week runs from Monday to Sunday: for Saturday 2012-12-15 it is the 10th to the 16th. The
    // end date is set too, although its calendar stays hidden.
    EXPECT_EQ(w.calStartDate->selectedDate(), QDate(2012, 12, 10));
    EXPECT_EQ(w.calEndDate->selectedDate(), QDate(2012, 12, 16));

    select(w, QStringLiteral("B Monthly"));
    shows(false, true);
    EXPECT_EQ(w.lblEndDate->text(), QStringLiteral("Report for Month ending:"));
    // Code 21 gives the whole previous month, November 1 to 30 as seen from December 15, while
    // code 20 below gives the current one, December 1 to 31.
    EXPECT_EQ(w.calStartDate->selectedDate(), QDate(2012, 11, 1));
    EXPECT_EQ(w.calEndDate->selectedDate(), QDate(2012, 11, 30));

    select(w, QStringLiteral("C Both"));
    shows(true, true);
    EXPECT_EQ(w.lblStartDate->text(), QStringLiteral("Begin Report on:"));
    EXPECT_EQ(w.lblEndDate->text(), QStringLiteral("Report on Records Through:"));
    EXPECT_EQ(w.calStartDate->selectedDate(), QDate(2012, 12, 1));
    EXPECT_EQ(w.calEndDate->selectedDate(), QDate(2012, 12, 31));
    // The user's own dates are handed on.
    w.calStartDate->setSelectedDate(QDate(2012, 12, 3));
    w.mnuPrint->trigger();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].start, QDate(2012, 12, 3));
    EXPECT_EQ(requests[0].end, QDate(2012, 12, 31));

    select(w, QStringLiteral("D Everything"));
    EXPECT_EQ(w.lblStartDate->text(), QStringLiteral("Report for  of:"));
    EXPECT_EQ(w.calStartDate->selectedDate(), QDate(1900, 1, 1));
    EXPECT_EQ(w.calEndDate->selectedDate(), QDate(2012, 12, 15));

    // A code without preset: the start takes the end calendar's date, which stays.
    w.calEndDate->setSelectedDate(QDate(2012, 6, 9));
    // Code 5 takes the date found in the end calendar, which is why that was set before the
    // selection. June 9 differs from the dates used so far, so a start computed from today would
    // show.
    select(w, QStringLiteral("E No Preset"));
    EXPECT_EQ(w.lblStartDate->text(), QStringLiteral("Report for Date of:"));
    EXPECT_EQ(w.calStartDate->selectedDate(), QDate(2012, 6, 9));
    EXPECT_EQ(w.calEndDate->selectedDate(), QDate(2012, 6, 9));

    select(w, QStringLiteral("F None"));
    shows(false, false);
    // Without calendars the dates are still reset, so June 9 of the previous report cannot reach a
    // request for this one.
    EXPECT_EQ(w.calStartDate->selectedDate(), QDate(1900, 1, 1));
    EXPECT_EQ(w.calEndDate->selectedDate(), QDate(2012, 12, 15));
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(ReportsWindow, OpensFromTheMainWindowDuringAnEditAndHandsItBackUnchanged)
{
    MainMenu& main = loadAndShow();
    const QString year = main.txtFYEndingDate->text();
    ASSERT_FALSE(year.isEmpty());
    // An edit in progress on the Reserve Summary.
    gintRecordMode[0] = RecordModeModify;
    main.txtInflationRate->setText(QStringLiteral("4.25%"));
    gblnChangesPending = true;

    int shown = 0;
    // The window is modal, so the call that opens it does not return until it is closed. This
    // function closes it from within its event loop and counts how often it found one; it has to
    // be scheduled before the opening, or the test would hang.
    const auto returnFromReports = [&shown] {
        for (vb::Form* form : vb::Form::loadedForms())
            if (auto* reports = qobject_cast<frmReports*>(form); reports && reports->isVisible()) {
                ++shown;
                EXPECT_TRUE(reports->isModal());
                reports->mnuReturn_Click();
            }
    };
    QTimer::singleShot(0, returnFromReports);
    main.mnuPrint_Click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(gstrReportForm, QStringLiteral("MainMenu"));
    EXPECT_EQ(main.txtInflationRate->text(), QStringLiteral("4.25%"));
    EXPECT_EQ(main.txtFYEndingDate->text(), year);
    EXPECT_EQ(gintRecordMode[0], RecordModeModify);
    EXPECT_TRUE(gblnChangesPending);
    EXPECT_TRUE(requests.isEmpty());

    // Out of the edit the menu item, its shortcut and the toolbar key open the same window.
    gintRecordMode[0] = RecordModeBrowse;
    gblnChangesPending = false;
    RefreshToolbar(main, false, 0);
    ASSERT_TRUE(main.mnuPrint->isEnabled());
    EXPECT_EQ(main.mnuPrint->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    QTimer::singleShot(0, returnFromReports);
    main.mnuPrint->trigger();
    // singleShot fires once, so each opening needs its own timer. One opening during the edit and
    // two here make up the 3.
    QTimer::singleShot(0, returnFromReports);
    pressToolbarKey(QStringLiteral("print"));
    EXPECT_EQ(shown, 3);
}

} // namespace
} // namespace reports_test
