// The window base: controls found by name and index, the old properties on Qt widgets, locked lists,
// toolbar buttons by key, the KeyPress event.
#include "platform/forms/Form.h"
#include "platform/forms/KeyPress.h"
#include "platform/forms/Services.h"
#include "platform/forms/StatusBar.h"
#include "platform/forms/Toolbar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using vb::Control;
using vb::ControlKind;

namespace {

// A small window with a tab control of two pages, a control array and a menu.
struct FixtureWindow {
    // Declared first, so it is destroyed last. The widgets below are made without a parent; the
    // constructor's layouts and tab pages hand them to this window, which then deletes them, so
    // the raw pointers here own nothing.
    vb::Form form{QStringLiteral("frmFixture")};
    QTabWidget* tabs = new QTabWidget;
    QLineEdit* name = new QLineEdit;
    QComboBox* units = new QComboBox;
    QListWidget* list = new QListWidget;
    QLineEdit* onPageTwo = new QLineEdit;
    QLabel* label0 = new QLabel(QStringLiteral("zero"));
    QLabel* label1 = new QLabel(QStringLiteral("one"));
    QCheckBox* check = new QCheckBox(QStringLiteral("Check"));
    QRadioButton* optionA = new QRadioButton(QStringLiteral("A"));
    QRadioButton* optionB = new QRadioButton(QStringLiteral("B"));
    // Both stay null until the constructor body runs, since the items can only be made from the
    // window's own menu bar.
    QMenu* fileMenu = nullptr;
    QAction* save = nullptr;

    // Builds the window in two passes: the widgets first go into pages, layouts and menu, then
    // each is registered under the name the tests look it up by. The second pass sets the order in
    // which the form lists its controls.
    FixtureWindow()
    {
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        layout->addWidget(tabs);
        auto* page1 = new QWidget;
        auto* l1 = new QVBoxLayout(page1);
        // The casts give the list one element type; pointers to different widget classes would not
        // deduce one.
        for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(units), static_cast<QWidget*>(list),
                           static_cast<QWidget*>(label0), static_cast<QWidget*>(label1),
                           static_cast<QWidget*>(check), static_cast<QWidget*>(optionA),
                           static_cast<QWidget*>(optionB)})
            l1->addWidget(w);
        // This page is never brought to the front, so its field is hidden by its parent without
        // having been hidden itself. The visibility test depends on that.
        auto* page2 = new QWidget;
        (new QVBoxLayout(page2))->addWidget(onPageTwo);
        tabs->addTab(page1, QStringLiteral("One"));
        tabs->addTab(page2, QStringLiteral("Two"));
        form.setCentralWidget(central);
        fileMenu = form.menuBar()->addMenu(QStringLiteral("&File"));
        save = fileMenu->addAction(QStringLiteral("&Save Record"));
        // The locked list tests count on these positions: Day 0, Week 1, Month 2, with Month the
        // one item starting with M.
        units->addItems({QStringLiteral("Day"), QStringLiteral("Week"), QStringLiteral("Month")});
        list->addItems({QStringLiteral("a"), QStringLiteral("b")});

        // This order is compared item by item in the first test, so a control registered elsewhere
        // in the sequence changes what that test must expect.
        form.addControl(tabs, QStringLiteral("SSTab1"));
        form.addControl(name, QStringLiteral("txtName"));
        form.addControl(units, QStringLiteral("cboUnits"));
        form.addControl(list, QStringLiteral("lstItems"));
        form.addControl(onPageTwo, QStringLiteral("txtOther"));
        // One name registered twice with an index makes a control array; the names registered
        // without an index stay plain controls.
        form.addControl(label0, QStringLiteral("lblDatabase"), 0);
        form.addControl(label1, QStringLiteral("lblDatabase"), 1);
        form.addControl(check, QStringLiteral("chkFlag"));
        form.addControl(optionA, QStringLiteral("optChoice"), 0);
        form.addControl(optionB, QStringLiteral("optChoice"), 1);
        form.addControl(fileMenu, QStringLiteral("mnuFile"));
        form.addControl(save, QStringLiteral("mnuSave"));
    }

    // Tests that check focus need the window active. A failed ASSERT returns from this helper
    // only, so the calling test still runs on after the failure is recorded.
    void showActive()
    {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
};

} // namespace

TEST(FormsControls, FindsControlsByNameWithoutCaseAndByIndexInDesignOrder)
{
    FixtureWindow w;
    QStringList order;
    // The index is appended for array members only, which keeps the two labels apart as
    // lblDatabase0 and lblDatabase1 while txtName stays bare.
    for (const Control& c : w.form.controls()) order << c.name() + (c.isArrayMember() ? QString::number(c.index()) : "");
    EXPECT_EQ(order, (QStringList{"SSTab1", "txtName", "cboUnits", "lstItems", "txtOther", "lblDatabase0",
                                  "lblDatabase1", "chkFlag", "optChoice0", "optChoice1", "mnuFile", "mnuSave"}));

    // Lookup ignores case, yet the control answers with the spelling it was registered under.
    EXPECT_EQ(w.form.control("TXTNAME").widget(), w.name);
    EXPECT_EQ(w.form.control("txtname").name(), "txtName");
    EXPECT_EQ(w.form.control("lblDatabase", 1).widget(), w.label1);
    // An array's name without an index gives its element 0 here; an index the array lacks gives a
    // null control rather than a neighbour.
    EXPECT_EQ(w.form.control("lblDatabase").widget(), w.label0);
    EXPECT_TRUE(w.form.control("lblDatabase", 2).isNull());
    EXPECT_TRUE(w.form.control("txtName", 0).isNull()) << "a plain control is not element 0 of an array";
    EXPECT_EQ(w.form.controlArray("OPTCHOICE").size(), 2);
    EXPECT_EQ(w.form.control("mnusave").action(), w.save);
    // A whole menu was registered, not an action; its control answers with the action that opens
    // it.
    EXPECT_EQ(w.form.control("mnuFile").action(), w.fileMenu->menuAction());
    EXPECT_TRUE(w.form.control("txtMissing").isNull());

    // Array names stand here without an index, so for them the kind is read from the element a
    // bare name finds.
    struct { const char* name; ControlKind kind; } kinds[] = {
        {"SSTab1", ControlKind::TabControl}, {"txtName", ControlKind::TextBox}, {"cboUnits", ControlKind::ComboBox},
        {"lstItems", ControlKind::ListBox}, {"lblDatabase", ControlKind::Label}, {"chkFlag", ControlKind::CheckBox},
        {"optChoice", ControlKind::OptionButton}, {"mnuSave", ControlKind::Menu},
    };
    for (const auto& k : kinds) EXPECT_EQ(w.form.control(k.name).kind(), k.kind) << k.name;

    // A control whose widget is gone drops out of the walk.
    delete w.label0;
    // Deleting the label also takes it out of its parent, so the window will not delete it again.
    // The fixture's label0 pointer dangles from here on and must not be used later in this test.
    EXPECT_EQ(w.form.controlArray("lblDatabase").size(), 1);
}

TEST(FormsControls, VisibleMeansNotHiddenAlsoOnAPageNotOnShow)
{
    FixtureWindow w;
    w.showActive();
    Control other = w.form.control("txtOther");
    // Qt calls a widget on a covered page not visible; the control's own property reports only
    // whether it was hidden itself.
    EXPECT_FALSE(other.widget()->isVisible());
    EXPECT_TRUE(other.visible());
    other.setVisible(false);
    EXPECT_FALSE(other.visible());
    Control save = w.form.control("mnuSave");
    save.setVisible(false);
    EXPECT_FALSE(save.visible());
    EXPECT_FALSE(w.save->isVisible());
}

TEST(FormsControls, LockedTextBoxIsReadOnlyAndLockedListsRefuseTheUserButNotCode)
{
    FixtureWindow w;
    w.showActive();
    Control name = w.form.control("txtName");
    // Locking a text box maps to read-only and leaves it enabled, so it can still take the focus.
    name.setLocked(true);
    EXPECT_TRUE(w.name->isReadOnly());
    EXPECT_TRUE(name.locked());
    EXPECT_TRUE(name.enabled());

    Control units = w.form.control("cboUnits");
    // Starting at Day gives each key something to change: Down would go to Week and M to Month, so
    // an index still at 0 shows that both were refused.
    units.setListIndex(0);
    units.setLocked(true);
    EXPECT_TRUE(units.locked());
    ASSERT_TRUE(units.setFocus());
    QTest::keyClick(w.units, Qt::Key_Down);
    QTest::keyClick(w.units, Qt::Key_M);
    QTest::mouseClick(w.units, Qt::LeftButton);
    EXPECT_EQ(w.units->currentIndex(), 0) << "the user cannot change a locked combo box";
    EXPECT_FALSE(w.units->view()->isVisible()) << "its list does not drop down";
    EXPECT_EQ(QApplication::focusWidget(), w.units) << "it keeps the focus";
    // Leaves Month selected. Once unlocked, the Up key goes from 2 to 1, which shows that it was
    // the lock that stopped the earlier keys.
    units.setListIndex(2);
    EXPECT_EQ(units.listIndex(), 2) << "code still changes it";
    units.setLocked(false);
    QTest::keyClick(w.units, Qt::Key_Up);
    EXPECT_EQ(w.units->currentIndex(), 1);

    Control list = w.form.control("lstItems");
    list.setListIndex(0);
    list.setLocked(true);
    // The rectangle is in viewport coordinates, so the click must be sent to the viewport and not
    // to the list itself.
    const QRect second = w.list->visualItemRect(w.list->item(1));
    QTest::mouseClick(w.list->viewport(), Qt::LeftButton, {}, second.center());
    QTest::keyClick(w.list, Qt::Key_Down);
    EXPECT_EQ(list.listIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), w.list);
    // A locked list still lets Tab move on.
    QTest::keyClick(w.list, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), w.list);
}

TEST(FormsControls, BackColorIsKeptAsPropertyAndPaintedAsItsRgbColour)
{
    FixtureWindow w;
    Control name = w.form.control("txtName");
    EXPECT_EQ(name.backColor(), vb::vbWindowBackground) << "an uncoloured field has the system colour";
    // The number holds blue in its high byte and red in its low one: E6 is blue 230, D8 green 216,
    // C1 red 193, hence QColor(193, 216, 230).
    name.setBackColor(0xE6D8C1);
    EXPECT_EQ(name.backColor(), 0xE6D8C1u);
    EXPECT_EQ(w.name->palette().color(QPalette::Base), QColor(193, 216, 230));
    // The disabled palette group is checked separately, because Qt would otherwise paint a
    // disabled field in that group's own colour.
    EXPECT_EQ(w.name->palette().color(QPalette::Disabled, QPalette::Base), QColor(193, 216, 230));
    EXPECT_EQ(vb::ColorFromOle(vb::OleFromRgb(255, 255, 192)), QColor(255, 255, 192));
    // Red 255 and green 255 fill the two low bytes and blue 192 is C0 on top, giving C0FFFF.
    EXPECT_EQ(vb::OleFromRgb(255, 255, 192), 0xC0FFFFu);
    EXPECT_FALSE(w.form.control("mnuSave").hasBackColor());
}

namespace {

// The colour most of a painted control shows: its box, beside the text, frame and arrow.
QColor mainColour(QWidget* widget)
{
    // Renders the widget to an image and counts every pixel by colour, so the result is what is
    // painted and not what the palette claims.
    const QImage image = widget->grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
    // Zero serves as a start even when no pixel has that value: its count is then 0, and the first
    // colour met replaces it. On a tie the colour met earlier stays.
    QRgb most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(most)) most = it.key();
    // This constructor drops the alpha part, so callers compare opaque colours.
    return QColor(most);
}

} // namespace

TEST(FormsControls, AComboBoxShowsItsBackColourAsATextBoxDoes)
{
    FixtureWindow w;
    w.showActive();
    // The rows run in order on the same two widgets, so each one sets both colour and enabled
    // state and inherits nothing from the row before.
    const struct {
        const char* state;
        vb::OleColor colour;
        bool enabled;
    } cases[] = {{"enabled", 0xFFFFFF, true}, {"highlighted", 0xC0FFFF, true}, {"disabled", 0xE6D8C1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        for (const char* name : {"txtName", "cboUnits"}) {
            w.form.control(name).setBackColor(c.colour);
            w.form.control(name).widget()->setEnabled(c.enabled);
        }
        // Compared as text such as #ffffc0 for 0xC0FFFF, so a failure prints readable colours.
        const QString colour = vb::ColorFromOle(c.colour).name();
        EXPECT_EQ(mainColour(w.name).name().toStdString(), colour.toStdString());
        EXPECT_EQ(mainColour(w.units).name().toStdString(), colour.toStdString());
    }
}

TEST(FormsControls, TabStopIsTheFocusPolicy)
{
    FixtureWindow w;
    Control name = w.form.control("txtName");
    // Without a tab stop the field still takes the focus by a click; StrongFocus adds Tab to that.
    name.setTabStop(false);
    EXPECT_FALSE(name.tabStop());
    EXPECT_EQ(w.name->focusPolicy(), Qt::ClickFocus);
    name.setTabStop(true);
    EXPECT_TRUE(name.tabStop());
    EXPECT_EQ(w.name->focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(w.form.control("lblDatabase").hasTabStop());

    w.showActive();
    w.name->setFocus();
    // The combo box comes between the text field and the list, so with its tab stop gone one Tab
    // must land on the list.
    w.form.control("cboUnits").setTabStop(false);
    QTest::keyClick(w.name, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.list) << "Tab passes over a control without a tab stop";
}

TEST(FormsControls, ValuesListsAndSelections)
{
    FixtureWindow w;
    Control units = w.form.control("cboUnits");
    units.clear();
    units.addItem("Per Day");
    // newIndex names the item just added, so the data goes to the right entry: 7 to item 0 and -1
    // to item 1.
    units.setItemData(units.newIndex(), 7);
    units.addItem("Per Year");
    units.setItemData(units.newIndex(), -1);
    EXPECT_EQ(units.listCount(), 2);
    EXPECT_EQ(units.itemData(1), -1);
    units.setListIndex(-1);
    EXPECT_EQ(units.listIndex(), -1);
    EXPECT_EQ(units.text(), "");

    Control optionA = w.form.control("optChoice", 0);
    // A chosen option button reads -1, while the ticked check box below reads 1.
    optionA.setValue(-1);
    EXPECT_EQ(optionA.value(), -1);
    // Qt ignores setChecked(false) on the checked button of an exclusive group, so clearing by
    // code needs more than that call.
    optionA.setValue(0);
    EXPECT_EQ(optionA.value(), 0) << "an exclusive option button can be cleared by code";
    Control check = w.form.control("chkFlag");
    check.setValue(1);
    EXPECT_EQ(check.value(), 1);

    Control name = w.form.control("txtName");
    // Eleven characters, all selected. The length limit is tried only afterwards, because
    // QLineEdit cuts a longer text to a new limit and drops the selection.
    name.setText("Harbor View");
    name.setSelStart(0);
    name.setSelLength(name.text().size());
    EXPECT_EQ(w.name->selectedText(), "Harbor View");
    EXPECT_EQ(name.selLength(), 11);
    name.setMaxLength(5);
    EXPECT_EQ(name.maxLength(), 5);
    name.setMaxLength(0);
    EXPECT_EQ(name.maxLength(), 0);
}

TEST(FormsControls, FocusIsRefusedByHiddenAndDisabledControlsAndFoundBack)
{
    FixtureWindow w;
    w.showActive();
    Control name = w.form.control("txtName");
    ASSERT_TRUE(name.setFocus());
    EXPECT_EQ(w.form.activeControl(), name);
    name.setEnabled(false);
    EXPECT_FALSE(name.setFocus());
    // Enabled again before it is hidden, so that the second refusal can only come from the hiding.
    name.setEnabled(true);
    name.setVisible(false);
    EXPECT_FALSE(name.setFocus());
}

TEST(FormsToolbar, ButtonsAreAppendedWithKeysStylesAndPictureNumbers)
{
    vb::Toolbar bar;
    vb::ImageList images;
    images.setImageWidth(32);
    images.setImageHeight(32);
    QPixmap red(32, 32), blue(32, 32);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    // Pictures are numbered from 1 in the order added; addButton takes these same numbers to
    // choose an icon.
    EXPECT_EQ(images.add(QIcon(red)), 1);
    EXPECT_EQ(images.add(QIcon(blue)), 2);
    bar.setImageList(&images);

    // Takes position 1, since buttons are also counted from 1. It has an empty key, yet looking up
    // the empty key below finds nothing.
    bar.addButton({}, vb::Toolbar::tbrSeparator);
    QAction* first = bar.addButton("new", vb::Toolbar::tbrDefault, 1);
    QAction* second = bar.addButton("save", vb::Toolbar::tbrDefault, 2);
    vb::Toolbar::setToolTipText(second, "Save Record");
    EXPECT_EQ(bar.buttonCount(), 3);
    EXPECT_TRUE(bar.button(1)->isSeparator());
    EXPECT_EQ(bar.button("save"), second);
    EXPECT_EQ(bar.button("SAVE"), nullptr) << "keys are exact";
    EXPECT_EQ(bar.button(""), nullptr);
    EXPECT_EQ(bar.iconSize(), QSize(32, 32));
    EXPECT_EQ(first->icon().pixmap(32, 32).toImage().pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(second->toolTip(), "Save Record");

    // Each click is recorded by its key. trigger() stands in for the mouse, so the toolbar need
    // not be shown.
    QList<QString> clicked;
    QObject::connect(&bar, &vb::Toolbar::buttonClick, &bar, [&](QAction* b) { clicked << vb::Toolbar::key(b); });
    second->trigger();
    EXPECT_EQ(clicked, QList<QString>{"save"});
}

TEST(FormsToolbar, SeparatorsShowOnlyBetweenGroupsOfVisibleButtons)
{
    vb::Toolbar bar;
    QList<QAction*> b;
    // An empty key makes a separator. The positions used below are: 1 new, 3 first, 4 last, 6
    // print, 8 exit, with separators at 0, 2, 5 and 7.
    for (const char* key : {"", "new", "", "first", "last", "", "print", "", "exit"})
        b << bar.addButton(key, *key ? vb::Toolbar::tbrDefault : vb::Toolbar::tbrSeparator);
    // Writes the visible row as text: a bar for each separator, a key and a space for each button.
    const auto shown = [&] {
        QString out;
        for (QAction* a : b)
            if (a->isVisible()) out += a->isSeparator() ? QStringLiteral("|") : vb::Toolbar::key(a) + u' ';
        return out;
    };
    // The separator at 0 was added but does not show, as no button stands before it.
    EXPECT_EQ(shown(), "new |first last |print |exit ");
    // With this group hidden, the separators at 2 and 5 have nothing visible between them, and
    // only one bar may remain.
    b[3]->setVisible(false);
    b[4]->setVisible(false);
    EXPECT_EQ(shown(), "new |print |exit ");
    b[1]->setVisible(false);
    b[6]->setVisible(false);
    EXPECT_EQ(shown(), "exit ");
    // Bringing back one button brings back exactly one bar, though two separators lie between it
    // and exit.
    b[3]->setVisible(true);
    EXPECT_EQ(shown(), "first |exit ");
}

TEST(FormsStatusBar, PanelsAreNumberedFromOneWithWidthsInTwips)
{
    vb::StatusBar bar;
    EXPECT_EQ(bar.panelCount(), 1);
    // The bar starts with one panel, so this one becomes number 2.
    bar.addPanel()->setStyle(vb::StatusPanel::sbrNum);
    // 1500 twips at 15 to the pixel give the 100 pixels read back.
    bar.panel(1)->setWidthTwips(1500);
    bar.panel(1)->setText("Ready");
    EXPECT_EQ(bar.panel(1)->width(), 100);
    EXPECT_EQ(bar.panel(1)->text(), "Ready");
    EXPECT_EQ(bar.panel(2)->style(), vb::StatusPanel::sbrNum);
    EXPECT_EQ(bar.panel(3), nullptr);
}

TEST(FormsKeyPress, HandlerSeesCharacterCodesAndSwallowsByZero)
{
    FixtureWindow w;
    w.showActive();
    QList<int> seen;
    // The key arrives by reference: what the handler leaves in it decides whether the field gets
    // the character, and 0 withholds it. Codes are noted before any change, so swallowed keys
    // appear in the list too.
    vb::OnKeyPress(w.name, [&](int& key) {
        seen << key;
        if (key == 13) {
            key = 0;
            vb::SendTab();
        }
        if (key == 'x') key = 0;
    });
    w.name->setFocus();
    // The x is swallowed, leaving "ab"; Backspace reports 8 and, passed on, removes the b.
    QTest::keyClicks(w.name, "axb");
    QTest::keyClick(w.name, Qt::Key_Backspace);
    EXPECT_EQ(w.name->text(), "a");
    // An arrow key has no character code, so it adds nothing to the list.
    QTest::keyClick(w.name, Qt::Key_Left);
    QTest::keyClick(w.name, Qt::Key_Return);
    EXPECT_EQ(seen, (QList<int>{'a', 'x', 'b', 8, 13}));
    EXPECT_EQ(QApplication::focusWidget(), w.units) << "Enter moved on like Tab";
}

// A key that a shown menu item of the window carries is that item's, also in a text field that would take it for
// its own editing; a hidden item's key is the field's again, and a key no item carries always is.
TEST(FormsMenuKeys, AMenuItemsKeyGoesBeforeTheFieldsOwnUseOfIt)
{
    FixtureWindow w;
    // Ctrl+X and Ctrl+Z are chosen because a text field uses them itself, for cut and undo.
    QAction* exit = w.form.addMenuItem(w.fileMenu, "mnuExit", QStringLiteral("E&xit"), QKeySequence(QStringLiteral("Ctrl+X")));
    QAction* cancel = w.form.addMenuItem(w.fileMenu, "mnuCancel", QStringLiteral("&Cancel"), QKeySequence(QStringLiteral("Ctrl+Z")));
    int exits = 0, cancels = 0;
    QObject::connect(exit, &QAction::triggered, [&exits] { ++exits; });
    QObject::connect(cancel, &QAction::triggered, [&cancels] { ++cancels; });
    w.showActive();
    w.name->setFocus();
    w.name->setText(QStringLiteral("Harbor"));
    // The selection gives a wrongly delivered Ctrl+X something to cut; without it the unchanged
    // text would prove nothing.
    w.name->selectAll();

    QTest::keyClick(w.name, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(w.name->text(), QStringLiteral("Harbor")) << "not cut";
    w.name->setReadOnly(true);
    QTest::keyClick(w.name, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(exits, 2) << "a read-only field alike";
    w.name->setReadOnly(false);

    // Not offered at the moment: the key does nothing, it is not the field's undo either.
    QTest::keyClicks(w.name, QStringLiteral("Point"));
    // The typing before this left the field something to undo, so an unchanged "Point" shows that
    // the key did not reach it.
    cancel->setEnabled(false);
    QTest::keyClick(w.name, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(w.name->text(), QStringLiteral("Point"));
    cancel->setEnabled(true);
    QTest::keyClick(w.name, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cancels, 1);

    // A hidden item carries no key: the field cuts; Ctrl+C, which no item carries, copies.
    exit->setVisible(false);
    // Typing left nothing selected, so the text is selected again for the cut. The exit count
    // stays at 2 from the two earlier presses.
    w.name->selectAll();
    QTest::keyClick(w.name, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(exits, 2);
    EXPECT_TRUE(w.name->text().isEmpty()) << "cut";
}

TEST(FormsText, MessagesShowLineBreaksOnly)
{
    // A carriage return with its line feed counts as one break, while either of them alone is a
    // break too.
    EXPECT_EQ(vb::DisplayText(QStringLiteral("one\r\ntwo\rthree\nfour")), QStringLiteral("one\ntwo\nthree\nfour"));
    EXPECT_EQ(vb::DisplayText(QStringLiteral("\r\n\r\n")), QStringLiteral("\n\n"));
    EXPECT_EQ(vb::DisplayText(QStringLiteral("plain")), QStringLiteral("plain"));
}

TEST(FormsText, WindowsScaleByTheDesktopFontInQuarters)
{
    // The expected factors are the desktop size divided by 8.25, rounded down to a quarter and
    // never below 1. For example 10 gives 1.21 and stays at 1.0, 10.4 gives 1.26 and becomes 1.25,
    // and 16 gives 1.94 and becomes 1.75. A size of 0 also gives 1.0.
    struct Case {
        double desktop;
        double factor;
    };
    // Ordinary desktop fonts keep the designed layout; larger ones scale it, never by more than they ask.
    const Case cases[] = {{0, 1.0},     {8.25, 1.0},  {9, 1.0},   {10, 1.0}, {10.4, 1.25},
                          {11, 1.25},   {12, 1.25},   {14, 1.5},  {16, 1.75}, {16.5, 2.0}, {24, 2.75}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(vb::DesktopTextScale(c.desktop), c.factor) << c.desktop;
}
