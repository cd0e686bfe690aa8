// The Reports window: its frame, load, report list, selection and commands. The calendar presets are in
// frmReportsDates.cpp.
#include "reports/frmReports.h"
#include "reports/reports.h"

#include "core/core.h"
#include "core/ControlSettings.h"
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"
#include "shell/HelpTopics.h"
#include "shell/shell.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Recordset.h"
#include "platform/forms/LightScheme.h"
#include "platform/forms/KeyPress.h"
#include "platform/forms/Services.h"
#include "platform/forms/ShowModal.h"
#include "platform/forms/StatusBar.h"
#include "platform/forms/Toolbar.h"
#include "platform/vb/Conversions.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

// The name of the window the report list is for. ShowReports sets it before the form is built,
// LoadReportNames filters the reports by it, and formActivate compares it with the name last
// loaded.
QString gstrReportForm;

namespace {

const QString kWindowName = QStringLiteral("frmReports");

int px(int twips) { return vb::TwipsToPixels(twips); }

QLabel* blueLabel(QWidget* parent, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

// The caption and borders of a designed window height, which belong to the window manager here.
constexpr int kFrameTwips = 645;

// Holds the handler that SetReportRequestHandler installs. Being a local static it is built on
// first use, so it is ready for a caller at any point of the program's start.
ReportRequestHandler& requestHandler()
{
    static ReportRequestHandler handler;
    return handler;
}

// Passes the request to the installed handler, or to PrintReports when there is none. Only the
// number and title are arguments: the date range and output mode must already be in gdtReportDate
// and gintOutputMode.
void RequestReport(short number, const QString& title)
{
    if (requestHandler()) requestHandler()(number, title);
    else PrintReports(number, title);
}

} // namespace

frmReports::frmReports(QWidget* parent) : vb::Form(kWindowName, parent)
{
    setHelpContextID(HelpReportsWindow);
    // A fixed single border without minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    setFont(font);
    // Its blue captions were chosen for the light window face: the face comes with them.
    vb::UseLightScheme(this, QColor(240, 240, 240));
    // The order counts. buildFrame ends by setting the height, which reads the menu bar's size,
    // and Form_Load fills controls that both builders made. Form_Load can also close the window
    // when the list is empty, so whoever creates the form must ask unloadedWhileLoading before
    // showing it.
    buildMenus();
    buildFrame();
    Form_Load();
}

void frmReports::buildMenus()
{
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    mnuFile = file->menuAction();
    addControl(file, QStringLiteral("mnuFile"));
    mnuPrint = addMenuItem(file, "mnuPrint", QStringLiteral("&Print Report"), QKeySequence(QStringLiteral("Ctrl+P")));
    mnuView = addMenuItem(file, "mnuView", QStringLiteral("&View Report"), QKeySequence(QStringLiteral("Ctrl+V")));
    mnuPDF = addMenuItem(file, "mnuPDF", QStringLiteral("Create PDF &File"), QKeySequence(QStringLiteral("Ctrl+F")));
    mnuText = addMenuItem(file, "mnuText", QStringLiteral("Create &Text File"), QKeySequence(QStringLiteral("Ctrl+T")));
    mnuD1 = addMenuSeparator(file, "mnuD1");
    mnuReturn = addMenuItem(file, "mnuReturn", QStringLiteral("&Return to Previous Form"),
                     QKeySequence(QStringLiteral("Ctrl+R")));
    // The toolbar set-up shows the commands it builds buttons for.
    for (QAction* command : {mnuPrint, mnuView, mnuPDF, mnuText, mnuReturn}) command->setVisible(false);
    // The toolbar buttons end in these same slots through Toolbar1_ButtonClick, so a change to a
    // command belongs in its slot, where the menu, the shortcut and the button all get it.
    connect(mnuPrint, &QAction::triggered, this, &frmReports::mnuPrint_Click);
    connect(mnuView, &QAction::triggered, this, &frmReports::mnuView_Click);
    connect(mnuPDF, &QAction::triggered, this, &frmReports::mnuPDF_Click);
    connect(mnuText, &QAction::triggered, this, &frmReports::mnuText_Click);
    connect(mnuReturn, &QAction::triggered, this, &frmReports::mnuReturn_Click);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    mnuHelp = help->menuAction();
    addControl(help, QStringLiteral("mnuHelp"));
    mnuContents = addMenuItem(help, "mnuContents", QStringLiteral("Help &Topics"), QKeySequence(Qt::Key_F1));
    mnuIndex = addMenuItem(help, "mnuIndex", QStringLiteral("&Index..."));
    mnuSearchHelp = addMenuItem(help, "mnuSearchHelp", QStringLiteral("&Search..."));
    mnuIndex->setVisible(false);
    mnuSearchHelp->setVisible(false);
    mnuD30 = addMenuSeparator(help, "mnuD30");
    mnuWeb1 = addMenuItem(help, "mnuWeb1", QStringLiteral("Web1"));
    mnuWeb2 = addMenuItem(help, "mnuWeb2", QStringLiteral("Web2"));
    mnuD31 = addMenuSeparator(help, "mnuD31");
    mnuAbout = addMenuItem(help, "mnuAbout", QStringLiteral("&About Program"));
    // The help file opens as it does from the main window.
    connect(mnuContents, &QAction::triggered, this, [] { vb::RunEventHandler([] { rtnHelpContents(); }); });
    // The address is read at the click and not captured here, so a gstrWebSite1 set after the menu
    // was built still counts.
    connect(mnuWeb1, &QAction::triggered, this, [this] { ShellOpenWebAddress(gstrWebSite1, this); });
    connect(mnuWeb2, &QAction::triggered, this, [this] { ShellOpenWebAddress(gstrWebSite2, this); });
    connect(mnuAbout, &QAction::triggered, this, [] { vb::RunEventHandler([] { ShowAbout(true); }); });
}

void frmReports::buildFrame()
{
    Toolbar1 = new vb::Toolbar(this);
    Toolbar1->setMovable(false);
    Toolbar1->setIconSize(QSize(32, 32));
    Toolbar1->setFixedHeight(px(630));
    addToolBar(Qt::TopToolBarArea, Toolbar1);
    addControl(Toolbar1, QStringLiteral("Toolbar1"));
    connect(Toolbar1, &vb::Toolbar::buttonClick, this, &frmReports::Toolbar1_ButtonClick);
    ImageList1 = new vb::ImageList(this);
    addControl(ImageList1, QStringLiteral("ImageList1"));

    // Designed positions are measured from the top of the client area, which starts with the 630 twips toolbar.
    auto* client = new QWidget(this);
    setCentralWidget(client);
    // Converts a designed top into one inside the client widget: Frame2's 720 becomes 90 twips
    // below the toolbar.
    const auto below = [](int top) { return top - 630; };

    // The frames stand 120 twips in from the window's left edge, as the search window's does (their right edges
    // stay): this style draws a frame's caption at its left edge, which the designed left of 0 put on the
    // window's edge.
    constexpr int inset = 120;
    Frame2 = new QGroupBox(QStringLiteral("Report Selection"), client);
    Frame2->setGeometry(vb::TwipsRect(inset, below(720), 6675 - inset, 900));
    addControl(Frame2, QStringLiteral("Frame2"));
    Label1 = blueLabel(Frame2, QStringLiteral("Select Report:"));
    Label1->setGeometry(vb::TwipsRect(120, 360, 1095, 255));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addControl(Label1, QStringLiteral("Label1"), 6);
    cboReportNames = new QComboBox(Frame2);
    cboReportNames->setEditable(false);
    cboReportNames->setGeometry(vb::TwipsRect(1320, 360, 5055, 315));
    cboReportNames->setToolTip(QStringLiteral("Select a Report Name from List"));
    cboReportNames->setAccessibleName(QStringLiteral("Select Report"));
    Label1->setBuddy(cboReportNames);
    addControl(cboReportNames, QStringLiteral("cboReportNames"));
    // The activated signal comes from the user's picks only and not from setCurrentIndex, which is
    // why LoadReportNames calls cboReportNames_Click itself after it selects a single report.
    connect(cboReportNames, &QComboBox::activated, this, [this] { cboReportNames_Click(); });
    vb::OnKeyPress(cboReportNames, [this](int& keyAscii) {
        const int before = cboReportNames->currentIndex();
        HandleComboKeyPress(vb::Control::of(cboReportNames), keyAscii);
        // The entry found by typing is picked as a click picks it (the list's activation is a pick by the
        // mouse or the arrow keys only): without it the commands stayed off for a report chosen by its name.
        if (cboReportNames->currentIndex() != before) cboReportNames_Click();
    });

    Frame1 = new QGroupBox(QStringLiteral("Report Data Date Range"), client);
    Frame1->setGeometry(vb::TwipsRect(inset, below(1680), 6690 - inset, 3705));
    addControl(Frame1, QStringLiteral("Frame1"));
    lblStartDate = blueLabel(Frame1, QStringLiteral("Begin Report On"));
    lblStartDate->setGeometry(vb::TwipsRect(360, 480, 1560 + 1200, 225));
    lblStartDate->setVisible(false);
    addControl(lblStartDate, QStringLiteral("lblStartDate"));
    lblEndDate = blueLabel(Frame1, QStringLiteral("Report on records through"));
    lblEndDate->setGeometry(vb::TwipsRect(3600, 480, 2250 + 600, 195 + 30));
    lblEndDate->setVisible(false);
    addControl(lblEndDate, QStringLiteral("lblEndDate"));
    const auto calendar = [this](const char* name, int left, const QString& tip, QLabel* caption) {
        auto* cal = new QCalendarWidget(Frame1);
        cal->setGeometry(vb::TwipsRect(left, 840, 2700, 2370));
        cal->setToolTip(tip);
        cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        // The grid's rows start on Sunday, while the week presets of DateRangePreset run Monday to
        // Sunday, so a preset week ends on the first cell of the next row.
        cal->setFirstDayOfWeek(Qt::Sunday);
        // Lets eventFilter see when the calendar takes the focus, to show its hint in the status
        // bar.
        cal->installEventFilter(this);
        caption->setBuddy(cal);
        addControl(cal, QString::fromLatin1(name));
        return cal;
    };
    calStartDate = calendar("calStartDate", 360, QStringLiteral("Report Start Date"), lblStartDate);
    calEndDate = calendar("calEndDate", 3600, QStringLiteral("Report End Date"), lblEndDate);
    cboReportNames->installEventFilter(this);

    StatusBar1 = new vb::StatusBar(this);
    setStatusBar(StatusBar1);
    addControl(StatusBar1, QStringLiteral("StatusBar1"));

    // The designed size; the load then sets the height it needs.
    setFixedWidth(px(6720));
    setHeightTwips(5775);
}

// Takes a designed window height, caption and borders included, and fixes the real one: 5775 less
// kFrameTwips leaves 5130 twips, which are turned into pixels before the menu bar's height is
// added. m_heightTwips keeps the designed figure. The height is fixed, so the user cannot drag it;
// the selection code switches between CompactHeight and FullHeight.
void frmReports::setHeightTwips(int twips)
{
    m_heightTwips = twips;
    // The menu bar is part of the window here; the designed height counted it with the caption.
    const int top = y();
    setFixedHeight(px(twips - kFrameTwips) + menuBar()->sizeHint().height());
    // The top was read before the resize and is put back here, so the window grows and shrinks at
    // its lower edge.
    move(x(), top);
}

// Prepares the window while the constructor runs. m_loading stays set throughout, because
// LoadReportNames closes the window when it finds no reports, and mnuReturn_Click must then note
// that this happened during the load. ReportDateSettings has to get its size before
// LoadReportNames, which only writes to entries that exist.
void frmReports::Form_Load()
{
    m_loading = true;
    try {
        gstrMsgTitle = gstrTitle + QStringLiteral(" - Report Menu");
        vb::SetBusyPointer(true);
        InitializeForm(this, KeepDesignedSize);
        // The caption is the screen's title itself.
        setWindowTitle(gstrMsgTitle);
        SetToolbars();
        // Must follow SetToolbars: the buttons are looked up by key, and one that does not exist
        // yet would be passed over. The commands stay off until a report is picked.
        setCommandsEnabled(false);

        db::Recordset rs = gdbControl.OpenRecordset(QStringLiteral("SELECT MAX(ReportNumber) AS MaxReportNumber FROM Reports"));
        if (!rs.eof()) {
            const QVariant largest = rs.value(QStringLiteral("MaxReportNumber"));
            // The table is indexed by the report number itself, so a largest number of 15 needs 16
            // entries, 0 to 15. MAX over an empty table returns one row holding null, so checking
            // eof alone would not do.
            if (!vb::IsNull(largest) && vb::CInt(largest) >= 0)
                ReportDateSettings.assign(std::size_t(vb::CInt(largest)) + 1, ReportDateSetting{});
        }
        rs.Close();

        LoadReportNames();
        vb::SetBusyPointer(false);
    } catch (const vb::VBError& e) {
        // Cleared before the error is passed on, so that the flag does not depend on
        // ReportUnexpectedError coming back.
        m_loading = false;
        ReportUnexpectedError(kWindowName + QStringLiteral(":Form_Load"), e);
    }
    m_loading = false;
}

void frmReports::SetToolbars()
{
    try {
        ImageList1->setImageWidth(32);
        ImageList1->setImageHeight(32);
        MainMenu* main = MainMenuForm();
        // The button table below names these pictures by their place in this list, 1 to 5: picture
        // 22 stands third and serves the pdf button as image 3. Reordering the list changes the
        // icons.
        for (int picture : {4, 5, 22, 23, 12})
            ImageList1->add(main->control(QStringLiteral("imgPicture"), picture).picture());
        Toolbar1->setImageList(ImageList1);
        Toolbar1->addButton({}, vb::Toolbar::tbrSeparator);
        Toolbar1->addButton({}, vb::Toolbar::tbrSeparator);
        struct Button {
            const char* key;
            int image;
            const char* tip;
        };
        // The keys tie the toolbar to the rest of the form: setCommandsEnabled looks the buttons
        // up by them and Toolbar1_ButtonClick compares them, so a renamed key must change in all
        // three places. A null key makes a separator.
        const Button buttons[] = {{"print", 1, "Print Report"},
                                  {"view", 2, "View Report"},
                                  {"pdf", 3, "Create PDF File"},
                                  {"text", 4, "Create Text File"},
                                  {nullptr, 0, nullptr},
                                  {"return", 5, "Return"}};
        for (const Button& b : buttons) {
            if (!b.key) {
                Toolbar1->addButton({}, vb::Toolbar::tbrSeparator);
                continue;
            }
            QAction* button = Toolbar1->addButton(QString::fromLatin1(b.key), vb::Toolbar::tbrDefault, b.image);
            vb::Toolbar::setToolTipText(button, QString::fromLatin1(b.tip));
            vb::Toolbar::setDescription(button, QString::fromLatin1(b.tip));
        }
        for (QAction* command : {mnuPrint, mnuView, mnuPDF, mnuText, mnuReturn}) command->setVisible(true);
        // The command buttons follow the report list and its calendars in the Tab order, so every command is
        // reachable from the keyboard (Space presses the focused button).
        QWidget* previous = cboReportNames;
        // Each pass links one pair of widgets. previous carries on into the toolbar loop, so the
        // result is a single chain from the list over both calendars to the buttons.
        for (QWidget* next : {static_cast<QWidget*>(calStartDate), static_cast<QWidget*>(calEndDate)}) {
            setTabOrder(previous, next);
            previous = next;
        }
        for (const char* key : {"print", "view", "pdf", "text", "return"}) {
            QWidget* widget = Toolbar1->widgetForAction(Toolbar1->button(QString::fromLatin1(key)));
            // A button without a widget is left out and previous stays as it was, so the chain
            // closes over the gap.
            if (!widget) continue;
            widget->setFocusPolicy(Qt::TabFocus);
            widget->setAccessibleName(vb::Toolbar::description(Toolbar1->button(QString::fromLatin1(key))));
            setTabOrder(previous, widget);
            previous = widget;
        }
        Toolbar1->setWrappable(false);
        Toolbar1->setAllowCustomize(false);
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(QStringLiteral("SetToolbars"), e);
    }
}

// Switches each menu command together with its toolbar button, so the shortcut and the button
// agree. Return is in neither list and works without a selected report.
void frmReports::setCommandsEnabled(bool enabled)
{
    for (QAction* command : {mnuPrint, mnuView, mnuPDF, mnuText}) command->setEnabled(enabled);
    for (const char* key : {"print", "view", "pdf", "text"})
        if (QAction* button = Toolbar1->button(QString::fromLatin1(key))) button->setEnabled(enabled);
}

// Fills the list with the active reports of the calling window and notes for each, under its
// number, which dates it needs. It runs at load and again from formActivate when the calling
// window has changed. With no reports it says so, closes the window and returns false.
bool frmReports::LoadReportNames()
{
    try {
        // Noted before the query, so a list that comes back empty is not loaded again at each
        // activation for the same window.
        LoadedReportForm = gstrReportForm;
        // The calling window's name is a value, never part of the statement.
        db::Recordset rs = gdbControl.OpenRecordset(QStringLiteral("SELECT * FROM Reports WHERE ReportForm = ? "
                                                                   "AND IsActive = TRUE ORDER BY ReportName"),
                                                    {gstrReportForm});
        cboReportNames->clear();
        if (rs.eof()) {
            rs.Close();
            gstrMsgText = QStringLiteral("There are no reports associated with this form");
            gintReturn = short(vb::MsgBox(gstrMsgText, vb::vbInformation | vb::vbOKOnly, gstrMsgTitle));
            mnuReturn_Click();
            return false;
        }
        // Any value but zero counts as set, so it makes no difference whether the database gives
        // true as 1 or as -1. Null counts as not set.
        const auto flag = [&rs](const char* column) {
            const QVariant v = rs.value(QString::fromLatin1(column));
            return !vb::IsNull(v) && vb::CInt(v) != 0;
        };
        long rows = 0;
        for (; !rs.eof(); rs.MoveNext()) {
            // Counts the unnamed rows too, although they never reach the list. Two rows of which
            // one has no name leave one entry, and that entry is not selected by itself.
            ++rows;
            const QVariant name = rs.value(QStringLiteral("ReportName"));
            if (vb::IsNull(name) || name.toString().isEmpty()) continue;
            const std::int16_t number = vb::CInt(rs.value(QStringLiteral("ReportNumber")));
            // The report number goes along as the entry's data. The list is sorted by name, so an
            // entry's position says nothing about its number.
            cboReportNames->addItem(name.toString(), int(number));
            // A number outside the table is still listed, only without date settings, and is later
            // treated as a report without calendars.
            if (number >= 0 && std::size_t(number) < ReportDateSettings.size()) {
                ReportDateSetting& setting = ReportDateSettings[std::size_t(number)];
                // CalendarMode adds up two flags: 1 for a start date and 2 for an end date, so 3
                // asks for both and 0 for none.
                setting.CalendarMode = 0;
                setting.DateRange = vb::CInt(rs.value(QStringLiteral("DateRange")));
                if (flag("UseStartDate")) setting.CalendarMode += 1;
                if (flag("UseEndDate")) setting.CalendarMode += 2;
            }
        }
        rs.Close();
        // One report is selected at once; an empty name leaves nothing to select.
        if (rows == 1 && cboReportNames->count() == 1) {
            cboReportNames->setCurrentIndex(0);
            cboReportNames_Click();
        } else {
            // A QComboBox makes the first entry added to an empty list current by itself. Without
            // this a report would look chosen although cboReportNames_Click had not run for it.
            cboReportNames->setCurrentIndex(-1);
            setHeightTwips(CompactHeight);
            // The compact window cuts the calendars off: hidden, they take no focus until a report asks for them.
            ShowCalendar(calStartDate, false);
            ShowCalendar(calEndDate, false);
        }
        return true;
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(kWindowName + QStringLiteral(":Form_Activate"), e);
    }
}

// Returns a copy, and a default setting for a number outside the table, so callers need no range
// check of their own.
frmReports::ReportDateSetting frmReports::selectedSetting() const
{
    if (SelectedReportNumber < 0 || std::size_t(SelectedReportNumber) >= ReportDateSettings.size()) return {};
    return ReportDateSettings[std::size_t(SelectedReportNumber)];
}

// Brings the window in line with the picked report: it remembers the number, turns the commands
// on, presets the dates and shows just the calendars the report asks for, with the height to
// match. It is reached by a pick, by typing in the list, and from LoadReportNames for a single
// report.
void frmReports::cboReportNames_Click()
{
    // Every step of the selection passes over its failures.
    const auto step = [](const std::function<void()>& work) {
        // Only VBError is swallowed, and only for the one step, so the following steps still run;
        // other exceptions pass through.
        try {
            work();
        } catch (const vb::VBError&) {
        }
    };
    const int index = cboReportNames->currentIndex();
    if (index < 0) return;
    step([&] { SelectedReportNumber = std::int16_t(cboReportNames->itemData(index).toInt()); });
    if (SelectedReportNumber >= 0) setCommandsEnabled(true);
    // Everything goes first, so nothing the previous report showed is left over; the cases below
    // bring back what the new one needs.
    for (QWidget* w : {static_cast<QWidget*>(calStartDate), static_cast<QWidget*>(lblStartDate),
                       static_cast<QWidget*>(calEndDate), static_cast<QWidget*>(lblEndDate)})
        w->setVisible(false);
    const ReportDateSetting setting = selectedSetting();
    step([&] { ResetCalendarDates(); });
    switch (setting.CalendarMode) {
    case 0:
        setHeightTwips(CompactHeight);
        ShowCalendar(calStartDate, false);
        ShowCalendar(calEndDate, false);
        // The hidden calendars still get dates because ProcessReport copies them in any case: a
        // report without calendars is handed January 1, 1900 to today.
        calStartDate->setSelectedDate(QDate(1900, 1, 1));
        calEndDate->setSelectedDate(vb::Date());
        break;
    case 1:
    case 2:
    case 3:
        step([&] { SetCalendarDates(setting.DateRange); });
        // Mode 1 passes only this test and shows the start date, mode 2 passes only the next and
        // shows the end date, and mode 3 passes both.
        if (setting.CalendarMode != 2) ShowCalendar(calStartDate, true);
        if (setting.CalendarMode != 1) ShowCalendar(calEndDate, true);
        setHeightTwips(FullHeight);
        break;
    default: break;
    }
}

// Shows or hides a calendar together with its tab stop and its caption. The caption is chosen by
// the calendar's object name, whatever its letter case. False means that no caption matched: an
// object that is no calendar is left alone, but a calendar of another name has by then been
// switched.
bool frmReports::ShowCalendar(QObject* calendar, bool visible)
{
    auto* widget = qobject_cast<QCalendarWidget*>(calendar);
    if (!widget) return false;
    widget->setVisible(visible);
    vb::Control::of(widget).setTabStop(visible);
    const QString name = widget->objectName().toUpper();
    if (name == QLatin1String("CALSTARTDATE")) {
        lblStartDate->setVisible(visible);
        return true;
    }
    if (name == QLatin1String("CALENDDATE")) {
        lblEndDate->setVisible(visible);
        return true;
    }
    return false;
}

// The shared path of the four output commands, which differ only in mode and status text. The mode
// is set first because ProcessReport passes on just a number and a title. The text is also cleared
// when ProcessReport stops at a missing selection or date.
void frmReports::runCommand(short outputMode, const QString& statusText)
{
    vb::RunEventHandler([&] {
        gintOutputMode = outputMode;
        SetStatusMessage(this, statusText);
        ProcessReport();
        SetStatusMessage(this, QString());
    });
}

void frmReports::mnuPrint_Click() { runCommand(OutputModePrint, QStringLiteral("Printing")); }

void frmReports::mnuView_Click() { runCommand(OutputModeView, QStringLiteral("Displaying")); }

void frmReports::mnuPDF_Click()
{
    runCommand(OutputModePDF, QStringLiteral("Creating PDF File ") + gstrExeName.toUpper() + QStringLiteral(".PDF"));
}

void frmReports::mnuText_Click()
{
    runCommand(OutputModeText, QStringLiteral("Creating Text File ") + gstrExeName.toUpper() + QStringLiteral(".TXT"));
}

// Serves the menu, the toolbar and LoadReportNames when it finds no reports. In that last case
// during the load, the flag tells ShowReports to drop the window and not show it.
void frmReports::mnuReturn_Click()
{
    vb::SetBusyPointer(false);
    if (m_loading) m_unloadedWhileLoading = true;
    unload();
}

// Runs the menu slot that belongs to the button's key from SetToolbars. A key that matches none
// does nothing.
void frmReports::Toolbar1_ButtonClick(QAction* button)
{
    const QString key = vb::Toolbar::key(button);
    if (key == QLatin1String("print")) mnuPrint_Click();
    else if (key == QLatin1String("view")) mnuView_Click();
    else if (key == QLatin1String("pdf")) mnuPDF_Click();
    else if (key == QLatin1String("text")) mnuText_Click();
    else if (key == QLatin1String("return")) mnuReturn_Click();
}

// Checks the selection and dates, stores the date range and requests the report. A failed check
// shows a message, moves the focus to the control concerned and returns before the stored dates
// are touched.
void frmReports::ProcessReport()
{
    const int index = cboReportNames->currentIndex();
    if (index < 0) {
        gstrMsgText = QStringLiteral("You must Select a report");
        gintReturn = short(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
        cboReportNames->setFocus();
        return;
    }
    const std::int16_t number = std::int16_t(cboReportNames->itemData(index).toInt());
    // The order of the tests matters: the sign and the size are checked before the table is
    // indexed, since a negative number cast to size_t would become a huge index.
    const bool hasCalendars = number >= 0 && std::size_t(number) < ReportDateSettings.size() &&
                              ReportDateSettings[std::size_t(number)].CalendarMode != 0;
    // Both dates are required even when the report shows one calendar (modes 1 and 2), as both are
    // handed on.
    if (hasCalendars) {
        if (!GetCalendarDate(calStartDate).isValid()) {
            gstrMsgText = QStringLiteral("A Start Date is Required");
            gintReturn = short(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
            calStartDate->setFocus();
            return;
        }
        if (!GetCalendarDate(calEndDate).isValid()) {
            gstrMsgText = QStringLiteral("An End Date is Required");
            gintReturn = short(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
            calEndDate->setFocus();
            return;
        }
    }
    // Entry 0 is the start and entry 1 the end. They are filled before RequestReport, which takes
    // no dates.
    gdtReportDate[0] = GetCalendarDate(calStartDate);
    gdtReportDate[1] = GetCalendarDate(calEndDate);
    RequestReport(number, cboReportNames->itemText(index));
    vb::SetBusyPointer(false);
}

void frmReports::formActivate()
{
    // The list is loaded again only when another window has asked for reports since; otherwise the
    // user's selection and dates survive the activation.
    if (LoadedReportForm != gstrReportForm) LoadReportNames();
}

// cancel is never changed, so nothing here holds up a close. What it shares with mnuReturn_Click
// is taking off the busy pointer.
void frmReports::queryUnload(bool& cancel, int unloadMode)
{
    Q_UNUSED(cancel);
    // Closing by the close box or the system runs Return first; the close goes on.
    if (unloadMode == 0 && isVisible()) vb::SetBusyPointer(false);
}

// Shows a hint for the list or calendar that takes the focus. It only looks on: the base class
// gets each event and decides whether it is consumed.
bool frmReports::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == cboReportNames) SetStatusMessage(this, QStringLiteral("Select a Report Name"));
        else if (watched == calStartDate) SetStatusMessage(this, QStringLiteral("Select a Report Start Date"));
        else if (watched == calEndDate) SetStatusMessage(this, QStringLiteral("Select a Report Ending Date"));
    }
    return vb::Form::eventFilter(watched, event);
}

// An empty handler restores the direct call of PrintReports.
void SetReportRequestHandler(ReportRequestHandler handler) { requestHandler() = std::move(handler); }

// Opens the Reports window for the named caller and waits until it closes. True means it was
// shown; false means that it closed itself during the load or that a VBError was raised.
bool ShowReports(const QString& callingWindow)
{
    try {
        // Must come before the window is created, because the constructor already loads the list
        // by this name.
        gstrReportForm = callingWindow;
        // A QPointer turns null when its window is deleted elsewhere, so the deletes below then
        // act on null and do nothing.
        QPointer<frmReports> window = new frmReports;
        if (!window || window->unloadedWhileLoading()) {
            delete window.data();
            return false;
        }
        // Deletes the window however the block is left, by the return or by an exception from
        // ShowModal. It holds a reference to the pointer, not a copy, and so sees its state at
        // that moment.
        struct Release {
            QPointer<frmReports>& window;
            ~Release() { delete window.data(); }
        } release{window};
        vb::ShowModal(window);
        return true;
    } catch (const vb::VBError&) {
        return false;
    }
}
