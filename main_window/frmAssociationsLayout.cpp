// The association window's frame: menus, toolbar, the association frame with its fields, the status bar.
#include "platform/forms/Services.h"
#include "main_window/FieldRows.h"
#include "main_window/frmAssociations.h"

#include "platform/forms/KeyPress.h"
#include "platform/forms/StatusBar.h"
#include "platform/forms/Toolbar.h"
#include "shell/SetToolBar.h"
#include "shell/modFormControls.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace main_window;

namespace {

// Works on a copy of the widget's font, so only the weight changes and family and size stay as
// they are; the change takes effect only through setFont.
void plainFont(QWidget* widget)
{
    QFont font = widget->font();
    font.setBold(false);
    widget->setFont(font);
}

} // namespace

// Makes the three menus in turn, reusing the one local menu pointer, so each top menu's action has
// to be put into its field before the pointer moves on. The fields hold plain pointers to the
// actions and do not own them.
void frmAssociations::buildMenus()
{
    QMenuBar* bar = menuBar();
    QMenu* menu = bar->addMenu(QStringLiteral("&File"));
    mnuFile = menu->menuAction();
    addControl(menu, QStringLiteral("mnuFile"));
    mnuNew = addMenuItem(menu, "mnuNew", QStringLiteral("&New"), QKeySequence(QStringLiteral("Ctrl+N")));
    mnuModify = addMenuItem(menu, "mnuModify", QStringLiteral("&Modify"), QKeySequence(QStringLiteral("Ctrl+M")));
    mnuSave = addMenuItem(menu, "mnuSave", QStringLiteral("&Save"), QKeySequence(QStringLiteral("Ctrl+S")));
    mnuCancel = addMenuItem(menu, "mnuCancel", QStringLiteral("&Cancel"), QKeySequence(QStringLiteral("Ctrl+Z")));
    mnuDelete = addMenuItem(menu, "mnuDelete", QStringLiteral("Delete"));
    mnuDelete->setVisible(false); // shown by the toolbar set-up, the window offering Delete
    addMenuSeparator(menu, "mnuD4");
    mnuPrint = addMenuItem(menu, "mnuPrint", QStringLiteral("&Print"), QKeySequence(QStringLiteral("Ctrl+P")));
    addMenuSeparator(menu, "mnuD2");
    mnuReturn = addMenuItem(menu, "mnuReturn", QStringLiteral("&Return to Main Menu"), QKeySequence(QStringLiteral("Ctrl+R")));

    menu = bar->addMenu(QStringLiteral("&Records"));
    mnuNavigation = menu->menuAction();
    addControl(menu, QStringLiteral("mnuNavigation"));
    // The array and mnusearch are handed over to be filled there. Elements 1 to 4 carry the same
    // numbers as DataControlFirst to DataControlLast, the actions RecordData takes.
    AddRecordMenuItems(*this, menu, mnuNavigateRecord, &mnusearch, nullptr);

    menu = bar->addMenu(QStringLiteral("&Help"));
    mnuHelp = menu->menuAction();
    addControl(menu, QStringLiteral("mnuHelp"));
    mnuContents = addMenuItem(menu, "mnuContents", QStringLiteral("Help &Topics"), QKeySequence(Qt::Key_F1));
    mnuIndex = addMenuItem(menu, "mnuIndex", QStringLiteral("&Index..."));
    mnuSearchHelp = addMenuItem(menu, "mnuSearchHelp", QStringLiteral("&Search..."));
    mnuD30 = addMenuSeparator(menu, "mnuD30");
    mnuSupport = addMenuItem(menu, "mnuSupport", QStringLiteral("&Technical Support"));
    mnuWeb1 = addMenuItem(menu, "mnuWeb1", QStringLiteral("Web1"));
    mnuWeb2 = addMenuItem(menu, "mnuWeb2", QStringLiteral("Web2"));
    mnuD31 = addMenuSeparator(menu, "mnuD31");
    mnuAbout = addMenuItem(menu, "mnuAbout", QStringLiteral("&About Program"), QKeySequence(Qt::Key_F2));
    // These items are made and then hidden, so their fields still point to real actions. What
    // stays in view is Help Topics, the separator mnuD31 and About.
    for (QAction* hidden : {mnuIndex, mnuSearchHelp, mnuD30, mnuSupport, mnuWeb1, mnuWeb2}) hidden->setVisible(false);
}

// Builds the window from top to bottom. Only the association frame sits in a layout; everything
// inside it is placed by fixed twips, so a changed position or width has to be checked against its
// neighbours by hand. Widgets get a Qt parent, which deletes them with the window.
void frmAssociations::buildFrame()
{
    Toolbar1 = new vb::Toolbar(this);
    Toolbar1->setMovable(false);
    Toolbar1->setIconSize(QSize(32, 32));
    addToolBar(Qt::TopToolBarArea, Toolbar1);
    addControl(Toolbar1, QStringLiteral("Toolbar1"));
    ImageList1 = new vb::ImageList(this);
    addControl(ImageList1, QStringLiteral("ImageList1"));

    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(Px(120), Px(210), Px(120), Px(60));

    fraAssociationInfo = new QGroupBox(central);
    // At 15 twips a pixel this is 617 by 177 pixels. The lowest row ends at 2160 + 315 = 2475
    // twips, inside the height of 2655.
    fraAssociationInfo->setFixedSize(Px(9255), Px(2655));
    // The colour number has blue in its high byte, the reverse of the usual RGB order, so 0xFF0000
    // is blue and not red.
    SetForeColor(fraAssociationInfo, 0xFF0000);
    addControl(fraAssociationInfo, QStringLiteral("fraAssociationInfo"));
    column->addWidget(fraAssociationInfo);

    Label2 = new QLabel(QStringLiteral("Association Information"), fraAssociationInfo);
    Label2->setGeometry(vb::TwipsRect(120, 0, 2655, 255));
    SetForeColor(Label2, 0xFF0000);
    addControl(Label2, QStringLiteral("Label2"));

    // One line of the frame: a caption and its box. The member entry is the address of the
    // window's field, through which the loop stores the new box; labelIndex is the place in
    // label1, or -1 for the caption kept in lblFullReport.
    struct Row {
        int labelIndex;
        const char* caption;
        const char* box;
        QLineEdit** member;
        int top;
        int width;
        Align align;
    };
    // Tops are 360 twips apart and boxes 315 high, which leaves 45 between rows. The order here is
    // also the order of creation, which Qt takes as the default tab order. A labelIndex must stay
    // below 10, the size of label1.
    const Row rows[] = {
        {2, "Association ID:", "txtAssociationID", &txtAssociationID, 360, 975, Align::Right},
        {0, "Association Name:", "txtAssociationName", &txtAssociationName, 720, 6735, Align::Left},
        {-1, "Association Picture File:", "txtAssociationPicture", &txtAssociationPicture, 1080, 5175, Align::Left},
        {8, "Fiscal Year Ending Date:", "txtFYEndingDate", &txtFYEndingDate, 1440, 1335, Align::Left},
        {9, "Units in Association:", "txtUnits", &txtUnits, 1800, 975, Align::Right},
        {1, "Date of Last Update:", "txtUpdate", &txtUpdate, 2160, 1335, Align::Left},
    };
    for (const Row& row : rows) {
        QLabel* caption = NewCaption(*this, fraAssociationInfo, QString::fromLatin1(row.caption));
        plainFont(caption);
        SetForeColor(caption, 0x000000); // the frame's blue is its own caption's and Label2's only
        if (row.labelIndex >= 0) {
            caption->setGeometry(vb::TwipsRect(360, row.top + 30, 1935, 255));
            label1[row.labelIndex] = caption;
            addControl(caption, QStringLiteral("label1"), row.labelIndex);
        } else {
            // Starts further left to fit the longer text but ends where the other captions do: 120
            // + 2175 = 360 + 1935 = 2295, which is 105 short of the boxes at 2400.
            caption->setGeometry(vb::TwipsRect(120, row.top + 30, 2175, 255));
            lblFullReport = caption;
            addControl(caption, QStringLiteral("lblFullReport"));
        }
        QLineEdit* box = NewTextBox(*this, fraAssociationInfo, row.box, row.width, row.align);
        box->setFixedSize(Px(row.width), Px(315));
        box->move(Px(2400), Px(row.top));
        caption->setBuddy(box);
        *row.member = box;
        // textChanged also fires when the program sets a different text, so filling the boxes in
        // DisplayFields reaches fieldChanged just as typing does.
        connect(box, &QLineEdit::textChanged, this, [this] { fieldChanged(); });
        box->installEventFilter(this);
        // The key code comes by reference, so the handler can change it. The field is looked up
        // through activeControl() at the time of the key press, not taken from the loop.
        vb::OnKeyPress(box, [this](int& keyAscii) { HandleFieldKeyPress(keyAscii, activeControl()); });
    }
    cmdBrowse = new QPushButton(QStringLiteral("BROWSE"), fraAssociationInfo);
    plainFont(cmdBrowse);
    // Fits to the right of the picture box, which ends at 2400 + 5175 = 7575; the button runs from
    // 7680 to 9135, within the frame's 9255.
    cmdBrowse->setGeometry(vb::TwipsRect(7680, 1050, 1455, 375));
    addControl(cmdBrowse, QStringLiteral("cmdBrowse"));
    connect(cmdBrowse, &QPushButton::clicked, this, &frmAssociations::cmdBrowse_Click);

    // Designed hidden: the load shows the picture row; the last three rows stay hidden.
    for (QWidget* hidden : std::initializer_list<QWidget*>{lblFullReport, txtAssociationPicture, cmdBrowse, label1[8],
                                                           txtFYEndingDate, label1[9], txtUnits, label1[1], txtUpdate})
        hidden->setVisible(false);

    StatusBar1 = new vb::StatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    setStatusBar(StatusBar1);
    addControl(StatusBar1, QStringLiteral("StatusBar1"));
}
