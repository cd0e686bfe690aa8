// The main window's frame: menus, toolbar, the association row, the tab control, the database labels, the
// status bar and the invisible helpers. The tabs' pages are built in MainMenuTabs.cpp.
#include "main_window/FieldRows.h"
#include "main_window/MainMenu.h"

#include "core/core.h"

#include "platform/forms/ShowModal.h"
#include "platform/forms/StatusBar.h"
#include "platform/forms/Toolbar.h"
#include "shell/SetToolBar.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace main_window;

namespace {

// Returns the menu's action and hands the QMenu itself back through the out-parameter. The caller
// needs both: items are added to the QMenu, while hiding a menu on the bar works through its
// action, as mnuUtilities->setVisible(false) does in buildMenus.
QAction* topMenu(vb::Form& form, QMenuBar* bar, const char* name, const QString& caption, QMenu** menu)
{
    *menu = bar->addMenu(caption);
    form.addControl(*menu, QString::fromLatin1(name));
    return (*menu)->menuAction();
}

} // namespace

// A single local menu pointer serves the whole method: each topMenu call points it at a new menu,
// and the items that follow land there. Moving an item past the next topMenu call therefore moves
// it to another menu, and the order of the calls is the order on screen. Most items are only
// created here; the record commands get their handlers in connectRecordCommands, which needs these
// actions to exist.
void MainMenu::buildMenus()
{
    QMenuBar* bar = menuBar();
    QMenu* menu = nullptr;

    mnuFile = topMenu(*this, bar, "mnuFile", QStringLiteral("&File"), &menu);
    mnuNew = addMenuItem(menu, "mnuNew", QStringLiteral("&New Record"), QKeySequence(QStringLiteral("Ctrl+N")));
    mnuModify = addMenuItem(menu, "mnuModify", QStringLiteral("&Modify Record"), QKeySequence(QStringLiteral("Ctrl+M")));
    mnuDelete = addMenuItem(menu, "mnuDelete", QStringLiteral("Delete Record"));
    mnuDelete->setVisible(false); // shown by the toolbar set-up when the window offers Delete
    mnuSave = addMenuItem(menu, "mnuSave", QStringLiteral("&Save Record"), QKeySequence(QStringLiteral("Ctrl+S")));
    mnuCancel = addMenuItem(menu, "mnuCancel", QStringLiteral("&Cancel Changes"), QKeySequence(QStringLiteral("Ctrl+Z")));
    addMenuSeparator(menu);
    mnuPrint = addMenuItem(menu, "mnuPrint", QStringLiteral("&Print Reports"), QKeySequence(QStringLiteral("Ctrl+P")));
    connect(mnuPrint, &QAction::triggered, this, &MainMenu::mnuPrint_Click);
    mnuCalculator = addMenuItem(menu, "mnuCalculator", QStringLiteral("Ca&lculator"), QKeySequence(Qt::Key_F4));
    addMenuSeparator(menu);
    // Ctrl+X is also the usual Cut key in a text field, so the handler asks exitKeyInTextField()
    // first and does not exit when it answers true.
    mnuExit = addMenuItem(menu, "mnuExit", QStringLiteral("E&xit"), QKeySequence(QStringLiteral("Ctrl+X")));
    // Exit and the toolbar's keys can end the program: as event handlers, that end never crosses the
    // toolkit's dispatch (it is not exception-safe, and skips its own clean-up).
    connect(mnuExit, &QAction::triggered, this, [this] {
        vb::RunEventHandler([this] {
            if (!exitKeyInTextField()) mnuExit_Click();
        });
    });

    mnuNavigation = topMenu(*this, bar, "mnuNavigation", QStringLiteral("&Records"), &menu);
    AddRecordMenuItems(*this, menu, mnuNavigateRecord, &mnusearch, &mnuFindNext);

    mnuDatabase = topMenu(*this, bar, "mnuDatabase", QStringLiteral("&Database"), &menu);
    const QString options[3] = {QStringLiteral("Use Local Database"), QStringLiteral("Use Network Database"),
                                QStringLiteral("Refresh Local Database")};
    // The three entries share one control name and are told apart by the index 0 to 2, which is
    // also their place in options. No QActionGroup is set here, so checking one entry does not by
    // itself clear the mark of another.
    for (int i = 0; i < 3; ++i) {
        mnuDatabaseOption[i] = addMenuItem(menu, "mnuDatabaseOption", options[i], {}, i);
        mnuDatabaseOption[i]->setCheckable(true);
        mnuDatabaseOption[i]->setVisible(false);
    }
    // Index 1 is "Use Network Database", the entry marked at the start.
    mnuDatabaseOption[1]->setChecked(true);
    mnuCompact = addMenuItem(menu, "mnuCompact", QStringLiteral("Compact Database"));

    mnuUtilities = topMenu(*this, bar, "mnuUtilities", QStringLiteral("&Utilities"), &menu);
    mnuExport = addMenuItem(menu, "mnuExport", QStringLiteral("Export Reserve Data"), QKeySequence(Qt::Key_F8));
    mnuImport = addMenuItem(menu, "mnuImport", QStringLiteral("Import Reserve Data"), QKeySequence(Qt::Key_F9));
    mnuUtilities->setVisible(false);

    mnuSetup = topMenu(*this, bar, "mnuSetup", QStringLiteral("&Setup"), &menu);
    mnuBackgroundColors = addMenuItem(menu, "mnuBackgroundColors", QStringLiteral("&BackgroundColors"));
    mnuBackgroundColors->setVisible(false);

    // A command of its own on the menu bar.
    // With an access key (Alt+A) like every other entry of the menu bar: the keyboard's only way to it.
    mnuAssociations = bar->addAction(QStringLiteral("&Associations"));
    // This action is put straight on the bar without topMenu, so its registration is written out
    // here. It has no QMenu below it: choosing it runs the command at once.
    addControl(mnuAssociations, QStringLiteral("mnuAssociations"), -1, vb::ControlKind::Menu);
    mnuAssociations->setVisible(false);
    connect(mnuAssociations, &QAction::triggered, this, &MainMenu::mnuAssociations_Click);
    // It leaves the record on show, like the commands of browse mode: offered exactly while Cancel is not,
    // so never while a record is added or modified.
    connect(mnuCancel, &QAction::changed, this, [this] { mnuAssociations->setEnabled(!mnuCancel->isEnabled()); });

    mnuHelp = topMenu(*this, bar, "mnuHelp", QStringLiteral("&Help"), &menu);
    mnuContents = addMenuItem(menu, "mnuContents", QStringLiteral("Help &Topics"), QKeySequence(Qt::Key_F1));
    mnuIndex = addMenuItem(menu, "mnuIndex", QStringLiteral("&Index..."));
    mnuIndex->setVisible(false);
    mnuSearchHelp = addMenuItem(menu, "mnuSearchHelp", QStringLiteral("&Search..."), QKeySequence(QStringLiteral("Ctrl+F")));
    mnuSearchHelp->setVisible(false);
    // Unlike the separators of the File menu, this one and mnuD31 are named and kept in members,
    // so other code can reach them.
    mnuD30 = addMenuSeparator(menu, "mnuD30");
    mnuUpdateCheck = addMenuItem(menu, "mnuUpdateCheck", QStringLiteral("Check for updates"), QKeySequence(Qt::Key_F12));
    mnuAutoUpdate = addMenuItem(menu, "mnuAutoUpdate", QStringLiteral("Disable Automatic Updates"));
    connect(mnuUpdateCheck, &QAction::triggered, this, [] { rtnCheckForUpdates(false); });
    connect(mnuAutoUpdate, &QAction::triggered, this, [this] { rtnSetAutoUpdates(this, mnuAutoUpdate); });
    mnuReleaseContents = addMenuItem(menu, "mnuReleaseContents", QStringLiteral("View Release Contents Report"));
    mnuDocument = addMenuItem(menu, "mnuDocument", QStringLiteral("View User Manual"));
    mnuSupport = addMenuItem(menu, "mnuSupport", QStringLiteral("Technical Support"));
    mnuSupport->setVisible(false);
    mnuWeb1 = addMenuItem(menu, "mnuWeb1", QStringLiteral("Web1"));
    mnuWeb2 = addMenuItem(menu, "mnuWeb2", QStringLiteral("Web2"));
    mnuD31 = addMenuSeparator(menu, "mnuD31");
    mnuAbout = addMenuItem(menu, "mnuAbout", QStringLiteral("&About Program"), QKeySequence(Qt::Key_F2));

    mnuPopUpWork = topMenu(*this, bar, "mnuPopUpWork", QStringLiteral("Work Area for Pop Up Menu Help"), &menu);
    mnuPopUpHelp = addMenuItem(menu, "mnuPopUpHelp", QStringLiteral("???"));
    // Hidden on the bar as soon as it is built; the menu and its one item still exist as objects
    // that code can use.
    mnuPopUpWork->setVisible(false);
}

// Builds the window from top to bottom and calls the page builders on the way. The widgets and
// helpers get the window or the central widget as parent, so Qt deletes them with the window and
// nothing here needs a delete.
void MainMenu::buildFrame()
{
    Toolbar1 = new vb::Toolbar(this);
    Toolbar1->setMovable(false);
    Toolbar1->setIconSize(QSize(32, 32));
    addToolBar(Qt::TopToolBarArea, Toolbar1);
    addControl(Toolbar1, QStringLiteral("Toolbar1"));
    connect(Toolbar1, &vb::Toolbar::buttonClick, this,
            [this](QAction* button) { vb::RunEventHandler([this, button] { Toolbar1_ButtonClick(button); }); });

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(Px(90), Px(60), Px(90), Px(30));
    column->setSpacing(Px(60));

    // The association row, designed hidden; the load shows it.
    auto* associationRow = new QHBoxLayout;
    lblAssociationName = NewCaption(*this, central, QStringLiteral("Select Association Name:"), "lblAssociationName");
    lblAssociationName->setAttribute(Qt::WA_TranslucentBackground);
    cboAssociations = new QComboBox(central);
    cboAssociations->setEditable(false);
    cboAssociations->setFixedSize(Px(4815), Px(315));
    addControl(cboAssociations, QStringLiteral("cboAssociations"));
    lblAssociationName->setBuddy(cboAssociations);
    cboAssociations->setAccessibleName(QStringLiteral("Select Association Name"));
    // Only the user's pick is the selector's Click; a selection made by code has no effect on the association.
    connect(cboAssociations, &QComboBox::activated, this, [this](int) { cboAssociations_Click(); });
    // Equal stretches on both sides keep the caption and the selector centred together.
    associationRow->addStretch(1);
    associationRow->addWidget(lblAssociationName);
    associationRow->addWidget(cboAssociations);
    associationRow->addStretch(1);
    lblAssociationName->setVisible(false);
    cboAssociations->setVisible(false);
    column->addLayout(associationRow);

    SSTab1 = new QTabWidget(central);
    addControl(SSTab1, QStringLiteral("SSTab1"));
    // The order of these calls fixes the tab numbers: 0 summary, 1 detail, 2 expense items, 3 dues
    // calculator. The switches on gintTabNumber and the slots of gintRecordMode rely on them, so a
    // tab inserted in between would shift them all.
    SSTab1->addTab(buildReserveSummaryTab(), QStringLiteral("Reserve Summary"));
    SSTab1->addTab(buildReserveDetailTab(), QStringLiteral("Reserve Detail"));
    SSTab1->addTab(buildExpenseItemsTab(), QStringLiteral("Expense Items"));
    SSTab1->addTab(buildDuesCalculatorTab(), QStringLiteral("Dues Calculator"));
    // As designed the control shows tab 1; the load selects tab 0, which raises the Click.
    SSTab1->setCurrentIndex(1);
    // Must agree with the index just set, because it is the previous tab reported at the first
    // change: when the load selects tab 0, SSTab1_Click receives 1.
    m_shownTab = 1;
    // Qt reports only the new index, so the old one is kept in m_shownTab. It is updated before
    // the call because SSTab1_Click may switch back and re-enter this handler. Going from 1 to 2
    // and being refused, the outer call stores 2, the nested one stores 1, and 1 remains; storing
    // after the call would leave 2. Connecting this late also keeps the handler from running while
    // addTab fills the control.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int index) {
        const int previous = m_shownTab;
        m_shownTab = index;
        SSTab1_Click(static_cast<std::int16_t>(previous));
    });
    column->addWidget(SSTab1, 1);

    auto* foot = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        lblDatabase[i] = new QLabel(QStringLiteral("lblDatabase"), central);
        // Without this, QLabel guesses the format, and text that looks like markup would be
        // rendered instead of shown as it is.
        lblDatabase[i]->setTextFormat(Qt::PlainText);
        addControl(lblDatabase[i], QStringLiteral("lblDatabase"), i);
    }
    // With equal stretch, right alignment on the first label and left alignment on the second make
    // the two texts meet in the middle.
    lblDatabase[0]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblDatabase[1]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    foot->addWidget(lblDatabase[0], 1);
    foot->addWidget(lblDatabase[1], 1);
    column->addLayout(foot);

    buildIncomeItems(central);

    // Kept out of the layout and hidden, the frame takes no room; it is the parent handed over for
    // the toolbar's pictures.
    fraICONs = new QFrame(central);
    fraICONs->setVisible(false);
    addControl(fraICONs, QStringLiteral("fraICONs"));
    AddToolbarPictures(*this, fraICONs);

    setCentralWidget(central);

    StatusBar1 = new vb::StatusBar(this);
    // A window of fixed size has no size grip.
    StatusBar1->setSizeGripEnabled(false);
    setStatusBar(StatusBar1);
    addControl(StatusBar1, QStringLiteral("StatusBar1"));

    ImageList1 = new vb::ImageList(this);
    addControl(ImageList1, QStringLiteral("ImageList1"));

    Timer1 = new QTimer(this);
    // About 65.5 seconds between ticks. Setting the interval does not start the timer:
    // Timer1_Timer runs only after a start() elsewhere.
    Timer1->setInterval(65535);
    addControl(Timer1, QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &MainMenu::Timer1_Timer);

    const char* const borrowed[4] = {"CommonDialog1", "MAPISession1", "MAPIMessages1", "Inet1"};
    // Addresses of the members, in the same order as the names above, so that the loop can fill
    // each one. A new helper needs an entry in both arrays and a higher loop limit. The objects
    // are bare QObjects with no behaviour of their own.
    QObject** holders[4] = {&CommonDialog1, &MAPISession1, &MAPIMessages1, &Inet1};
    for (int i = 0; i < 4; ++i) {
        *holders[i] = new QObject(this);
        addControl(*holders[i], QString::fromLatin1(borrowed[i]));
    }
}
