// The main window and the association window by keyboard alone: every toolbar command has a menu item with a
// key that follows its toolbar key, a key shown in a menu gives its command also in a text field, and Tab
// reaches every stored and computed value in browse mode.
#include "main_window/MainWindowFixture.h"

#include "core/core.h"
#include "data/data.h"
#include "main_window/MainMenu.h"
#include "main_window/SearchScreen.h"
#include "main_window/frmAssociations.h"
#include "main_window/main_window.h"
#include "shell/RecordModeSlots.h"
#include "shell/SetToolBar.h"

#include "platform/forms/Services.h"
#include "platform/forms/ShowModal.h"
#include "platform/forms/Toolbar.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace main_window_test;

namespace {

class KeyboardTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        gvarSQLWildcard = QStringLiteral("%"); // as every opening of the data database sets it
        RunSeedScript(controlDb, QStringLiteral("resources/control/41_FormFieldsDisabledAssociations.sql"));
        // Enough components for the record keys and the search on the Reserve Detail tab.
        const QString component = QStringLiteral(
            "INSERT INTO [2011ReserveStudy] (AssociationID, Sequence, AccountNumber, Component, ID) VALUES (?, ?, ?, ?, ?)");
        exec(component, {7, 30, 300, QStringLiteral("Fence"), 4});
        exec(component, {7, 40, 400, QStringLiteral("Pool Deck"), 5});
    }
    void TearDown() override
    {
        for (vb::Form* form : vb::Form::loadedForms())
            if (qobject_cast<frmAssociations*>(form) || qobject_cast<SearchScreen*>(form)) delete form;
        MainWindowTest::TearDown();
    }

    MainMenu& shown()
    {
        MainMenu& w = loadAndShow();
        QApplication::setActiveWindow(&w);
        return w;
    }

    // A key pressed in the widget that has the focus (the window's when none has), as a user presses it; an end
    // of the program is thrown from here.
    static void press(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = window->focusWidget() ? window->focusWidget() : window;
        QEventLoop loop;
        vb::EventLoopScope scope(loop);
        QTest::keyClick(focus, Qt::Key(key), modifiers);
        scope.rethrow();
    }

    // Ctrl+M, typing in the box, then Ctrl+Z there, answering Yes to the abandon question: back in browse mode.
    void modifyTypeAndCtrlZ(QWidget* window, QLineEdit* box, const QString& typed, std::int16_t slot)
    {
        press(window, Qt::Key_M, Qt::ControlModifier);
        ASSERT_EQ(gintRecordMode[slot], RecordModeModify);
        box->setFocus();
        QTest::keyClicks(box, typed);
        ASSERT_TRUE(gblnChangesPending);
        services.messages.script({vb::vbYes});
        press(window, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(gintRecordMode[slot], RecordModeBrowse);
    }

    // The menu items and the toolbar keys they carry out, as the windows tie them.
    static QList<QPair<QAction*, QString>> twins(const std::array<QAction*, 5>& navigate, QAction* search,
                                                 QAction* findNext)
    {
        QList<QPair<QAction*, QString>> out;
        for (int i = 1; i <= 4; ++i) out.append({navigate[i], QString::fromLatin1(RecordMenuKeys[i - 1])});
        out.append({search, QString::fromLatin1(RecordMenuKeys[4])});
        if (findNext) out.append({findNext, QString::fromLatin1(RecordMenuKeys[5])});
        return out;
    }

    // Answers the search window as soon as it shows (with the text, or Return for none); true once it was shown.
    std::shared_ptr<bool> closeSearchWhenShown(const QString& text = {})
    {
        auto shownFlag = std::make_shared<bool>(false);
        auto* poll = new QTimer(window.get());
        poll->setInterval(0);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, shownFlag, text] {
            SearchScreen* screen = nullptr;
            for (vb::Form* form : vb::Form::loadedForms())
                if (auto* s = qobject_cast<SearchScreen*>(form); s && s->isVisible()) screen = s;
            if (!screen) return;
            poll->stop();
            *shownFlag = true;
            if (text.isEmpty()) {
                screen->cmdReturn->click();
                return;
            }
            screen->SearchText->setText(text);
            screen->cmdOption[0]->click();
        });
        poll->start();
        return shownFlag;
    }

    frmAssociations& openAssociations()
    {
        if (!window) shown();
        window->mnuAssociations->trigger();
        for (vb::Form* form : vb::Form::loadedForms())
            if (auto* w = qobject_cast<frmAssociations*>(form)) {
                QApplication::setActiveWindow(w);
                return *w;
            }
        ADD_FAILURE() << "no association window";
        throw std::runtime_error("no association window");
    }

    // The widgets Tab stops at, going once round the window from the tab bar.
    static QSet<QWidget*> tabRound(QWidget* window, QWidget* start)
    {
        QSet<QWidget*> reached;
        start->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 80; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (!now || now == start || now->window() != window) break;
            reached.insert(now);
        }
        return reached;
    }
};

TEST_F(KeyboardTest, EveryToolbarKeyOfTheMainWindowHasAMenuItemThatFollowsItOnEveryTab)
{
    MainMenu& w = shown();
    const auto pairs = twins(w.mnuNavigateRecord, w.mnusearch, w.mnuFindNext) +
                       QList<QPair<QAction*, QString>>{{w.mnuCalculator, QStringLiteral("calc")}};
    for (int tab : {0, 1, 2, 3, 0}) {
        SCOPED_TRACE(tab);
        w.SSTab1->setCurrentIndex(tab);
        for (const auto& [item, key] : pairs) {
            const QAction* button = w.Toolbar1->button(key);
            ASSERT_NE(button, nullptr) << key.toStdString();
            EXPECT_FALSE(item->shortcut().isEmpty()) << key.toStdString();
            EXPECT_EQ(item->isEnabled(), button->isEnabled()) << key.toStdString();
            EXPECT_EQ(item->isVisible(), button->isVisible()) << key.toStdString();
        }
        // The Records menu is on the menu bar exactly while one of its keys is.
        EXPECT_EQ(w.mnuNavigation->isVisible(), tab != 3);
    }
    // In an edit every record key is withdrawn, on the toolbar and in the menu alike.
    trigger(w.mnuModify);
    for (const auto& [item, key] : pairs)
        EXPECT_EQ(item->isEnabled(), w.Toolbar1->button(key)->isEnabled()) << key.toStdString();
    EXPECT_FALSE(w.mnuNavigateRecord[3]->isEnabled());
}

TEST_F(KeyboardTest, EveryCommandOfTheMainWindowByKeyboardAlone)
{
    MainMenu& w = shown();
    w.txtInflationRate->setFocus();
    ASSERT_GE(glngRecordCount[0], 3);
    const std::int32_t count = glngRecordCount[0];

    // The record keys, from a field that has the focus.
    press(&w, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(glngRecordPosition[0], count);
    press(&w, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(glngRecordPosition[0], 1);
    press(&w, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(glngRecordPosition[0], 2);
    press(&w, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(glngRecordPosition[0], 1);

    // Modify, type, and Ctrl+Z in the field: Cancel Changes asks and shows the stored record again.
    const QString stored = w.txtInflationRate->text();
    modifyTypeAndCtrlZ(&w, w.txtUnits, QStringLiteral("77"), 0);
    EXPECT_NE(w.txtUnits->text(), QStringLiteral("77"));
    EXPECT_EQ(w.txtInflationRate->text(), stored);

    // Ctrl+Tab to the Reserve Detail tab of the last year; Search and Find Next there.
    press(&w, Qt::Key_End, Qt::ControlModifier);
    w.txtUnits->setFocus();
    press(&w, Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(gintTabNumber, 1);
    const auto searched = closeSearchWhenShown();
    press(&w, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(*searched) << "Ctrl+F opens the search window";
    QApplication::setActiveWindow(&w); // the search window gave the focus back
    w.txtComponent->setFocus();
    QStringList clicked;
    QObject::connect(w.Toolbar1, &vb::Toolbar::buttonClick, &w,
                     [&clicked](QAction* button) { clicked << vb::Toolbar::key(button); });
    press(&w, Qt::Key_F3);
    // No calculator on the search path: the program says so.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", folder.path().toUtf8());
    press(&w, Qt::Key_F4);
    qputenv("PATH", path);
    EXPECT_EQ(clicked, (QStringList{"findnext", "calc"})) << "F3 and F4 are the toolbar's Find Next and Calculator";

    // Ctrl+X in a text field that takes no input is Exit, which asks first there: No keeps the program, Yes ends it.
    w.txtComponent->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), w.txtComponent);
    services.messages.script({vb::vbNo});
    const qsizetype before = services.messages.shown.size();
    EXPECT_NO_THROW(press(&w, Qt::Key_X, Qt::ControlModifier));
    ASSERT_EQ(services.messages.shown.size(), before + 1);
    EXPECT_EQ(services.messages.shown.last().prompt, QStringLiteral("Exit ") + gstrTitle + QStringLiteral("?"));
    EXPECT_EQ(services.messages.shown.last().style, vb::vbQuestion | vb::vbYesNo | vb::vbDefaultButton2);
    services.messages.script({vb::vbYes});
    EXPECT_THROW(press(&w, Qt::Key_X, Qt::ControlModifier), vb::ProgramEnded);
}

TEST_F(KeyboardTest, TabReachesEveryStoredAndComputedValueInBrowseMode)
{
    MainMenu& w = shown();
    for (int tab = 0; tab < 4; ++tab) {
        SCOPED_TRACE(tab);
        w.SSTab1->setCurrentIndex(tab);
        const QSet<QWidget*> reached = tabRound(&w, w.SSTab1->tabBar());
        for (QLineEdit* box : w.SSTab1->currentWidget()->findChildren<QLineEdit*>()) {
            if (!box->isVisibleTo(&w)) continue;
            // The dues calculator's own inputs stay editable; every stored value is read-only in browse mode.
            if (tab < 3) EXPECT_TRUE(box->isReadOnly()) << box->objectName().toStdString();
            QStringList names;
            for (QWidget* r : reached) names << r->objectName();
            EXPECT_TRUE(reached.contains(box)) << box->objectName().toStdString() << " is not reached by Tab; "
                                               << names.join(u',').toStdString();
        }
    }
}

TEST_F(KeyboardTest, EveryCommandOfTheAssociationWindowByKeyboardAlone)
{
    frmAssociations& w = openAssociations();
    for (const auto& [item, key] : twins(w.mnuNavigateRecord, w.mnusearch, nullptr)) {
        EXPECT_EQ(item->isEnabled(), w.Toolbar1->button(key)->isEnabled()) << key.toStdString();
        EXPECT_TRUE(item->isVisible()) << key.toStdString();
    }
    // Tab reaches the read-only fields too.
    const QSet<QWidget*> reached = tabRound(&w, w.txtAssociationName);
    EXPECT_TRUE(reached.contains(w.txtAssociationID));

    w.txtAssociationName->setFocus();
    press(&w, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(w.txtAssociationName->text(), QStringLiteral("Sample Data"));
    press(&w, Qt::Key_Home, Qt::ControlModifier);
    const QString first = w.txtAssociationName->text();
    press(&w, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_NE(w.txtAssociationName->text(), first);
    press(&w, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(w.txtAssociationName->text(), first);

    // Ctrl+Z in the edited name is Cancel, as the menu shows: it asks, then shows the stored name.
    modifyTypeAndCtrlZ(&w, w.txtAssociationName, QStringLiteral(" East"), AssociationsSlot);
    EXPECT_EQ(w.txtAssociationName->text(), first);

    const auto searched = closeSearchWhenShown(QStringLiteral("Harbor"));
    press(&w, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(*searched);
    EXPECT_EQ(w.txtAssociationName->text(), QStringLiteral("Harbor Point"));
    QApplication::setActiveWindow(&w); // the search window gave the focus back
    w.txtAssociationName->setFocus();

    press(&w, Qt::Key_R, Qt::ControlModifier);
    EXPECT_FALSE(w.isVisible()) << "Ctrl+R returns to the main window";
    EXPECT_TRUE(window->isVisible());
}

} // namespace
