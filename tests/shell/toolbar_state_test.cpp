// The toolbar built from a window's command mask, and the commands enabled per record mode.
#include "FieldFormFixture.h"
#include "support/TestServices.h"

#include "platform/vb/VBError.h"

#include <gtest/gtest.h>

using testing_support::FieldForm;

namespace {

// Resets the shared record slots before each test and sets the program title, which ends up in the
// tip of the exit button.
class ToolbarState : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::ResetSlots();
        gstrTitle = QStringLiteral("Reserve Study");
    }
    testing_support::ServiceScope services;
};

} // namespace

TEST_F(ToolbarState, MainWindowMaskBuildsItsButtonsInOrderWithPicturesTipsAndMenus)
{
    FieldForm w;
    SetToolbars(w.form, w.form, 0x6EB4, 32);

    EXPECT_EQ(w.toolbarLayout(),
              (QStringList{"|", "new", "modify", "save", "cancel", "delete", "|", "print", "|", "movefirst", "moveprior",
                           "movenext", "movelast", "|", "search", "findnext", "|", "exit"}));
    QStringList tips;
    QList<int> pictures;
    // Separators have neither tip nor picture of their own and are skipped, so both lists hold the
    // commands alone, in toolbar order.
    for (QAction* b : w.toolbar->buttons()) {
        if (b->isSeparator()) continue;
        tips << b->toolTip();
        pictures << vb::Toolbar::image(b);
        EXPECT_EQ(vb::Toolbar::description(b), b->toolTip());
    }
    EXPECT_EQ(tips, (QStringList{"New Record", "Modify Record", "Save Record", "Cancel Changes", "Delete Record",
                                 "Print Reports", "Move to First Record", "Move to Prior Record", "Move to Next Record",
                                 "Move to Last Record", "Search for Record", "Find Next Record", "Exit Reserve Study"}));
    // Pictures are numbered from 1 in button order without gaps, because separators use up no
    // number.
    EXPECT_EQ(pictures, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));

    // The pictures are the window's imgPicture elements in the order of the commands: new 0, modify 21, save 2,
    // cancel 15, delete 3, print 4, navigation 6 to 9, search 10 and 11, exit 13.
    ASSERT_EQ(w.images->count(), 13);
    EXPECT_EQ(w.images->imageWidth(), 32);
    EXPECT_EQ(w.images->imageHeight(), 32);
    const int sources[] = {0, 21, 2, 15, 3, 4, 6, 7, 8, 9, 10, 11, 13};
    // Image numbers start at 1 but the array at 0, hence n - 1: image 2, for modify, must come
    // from imgPicture 21. Equal cache keys mean the same picture data, not just one that looks
    // alike.
    for (int n = 1; n <= 13; ++n)
        EXPECT_EQ(w.images->image(n).cacheKey(), w.form.control("imgPicture", sources[n - 1]).picture().cacheKey()) << n;
    EXPECT_FALSE(w.images->image(1).isNull()) << "the pictures are shipped";
    EXPECT_EQ(w.images->image(1).pixmap(32, 32).size(), QSize(32, 32));

    // A menu item designed hidden is shown when its command is in the mask.
    EXPECT_TRUE(w.form.control("mnuDelete").visible());
}

TEST_F(ToolbarState, OtherMasksChooseTheirButtonsTipWordAndSeparators)
{
    {
        FieldForm w;
        // This mask differs from 0x6EB4 only in the bits 0x4 and 0x8, and the result is a return
        // button in place of exit.
        SetToolbars(w.form, w.form, 0x6EB8, 32);
        // The first thirteen entries, up to movelast and its separators, are covered by the main
        // window test, so the comparison starts at index 13.
        EXPECT_EQ(w.toolbarLayout().mid(13), (QStringList{"|", "search", "findnext", "|", "return"}));
        // The last command takes the next free picture number, so return gets the 13 that exit has
        // in the other mask.
        EXPECT_EQ(vb::Toolbar::image(w.toolbar->button("return")), 13);
        EXPECT_EQ(w.toolbar->button("exit"), nullptr);
    }
    {
        FieldForm w;
        SetToolbars(w.form, w.form, 0, 32);
        // Two separators are placed even when the mask selects no command at all.
        EXPECT_EQ(w.toolbarLayout(), (QStringList{"|", "|"}));
        EXPECT_EQ(w.images->count(), 0);
        EXPECT_FALSE(w.form.control("mnuDelete").visible());
    }
    {
        FieldForm w;
        SetToolbars(w.form, w.form, 0x7802 | 0x0100, 32);
        QStringList tips;
        for (QAction* b : w.toolbar->buttons())
            if (!b->isSeparator()) tips << b->toolTip();
        // The tips say File where the main window's mask gives Record, and the clipboard commands
        // say Field.
        EXPECT_EQ(tips, (QStringList{"New File", "Open File", "Modify File", "Save File", "Cut Field", "Copy Field",
                                     "Paste Field", "Help"}));
        // Separators are not merged when no button falls between them, so two stand together
        // before help.
        EXPECT_EQ(w.toolbarLayout(),
                  (QStringList{"|", "new", "open", "modify", "save", "|", "cut", "copy", "paste", "|", "|", "help"}));
    }
}

TEST_F(ToolbarState, WindowWithoutToolbarOrMenusIsLeftAlone)
{
    vb::Form bare(QStringLiteral("frmBare"));
    FieldForm source;
    // The first form supplies the pictures and the second is the window to be set up, which here
    // has neither toolbar nor menus.
    SetToolbars(source.form, bare, 0x6EB4, 32);
    RefreshToolbar(bare, true, 0);
    // Even with nothing to enable, the refresh stores the pending flag it was given.
    EXPECT_TRUE(gblnChangesPending);
}

TEST_F(ToolbarState, RecordModesEnableTheirCommands)
{
    struct Case {
        std::int16_t mode;
        std::int32_t count;
        bool pending;
        QStringList enabled;
    };
    const QStringList all{"new", "modify", "save", "cancel", "delete", "print", "movefirst", "moveprior", "movenext",
                          "movelast", "search", "findnext", "exit"};
    // Browsing a single record offers no navigation or search, since there is nowhere to go; from
    // two records on they are enabled. Save needs pending changes in modify mode, and cancel-only
    // mode withholds it even then. Exit stays on in each of these modes.
    const Case cases[] = {
        {RecordModeBrowse, 1, false, {"new", "modify", "delete", "print", "exit"}},
        {RecordModeBrowse, 2, false,
         {"new", "modify", "delete", "print", "movefirst", "moveprior", "movenext", "movelast", "search", "findnext",
          "exit"}},
        {RecordModeModify, 5, false, {"cancel", "exit"}},
        {RecordModeModify, 5, true, {"save", "cancel", "exit"}},
        {RecordModeAdd, 5, true, {"save", "cancel", "exit"}},
        {RecordModeCancelOnly, 5, true, {"cancel", "exit"}},
        {RecordModeEmpty, 0, false, {"new", "exit"}},
    };
    for (const Case& c : cases) {
        // A new form for each case keeps button states from carrying over into the next.
        FieldForm w;
        SetToolbars(w.form, w.form, 0x6EB4, 32);
        gintRecordMode[0] = c.mode;
        glngRecordCount[0] = c.count;
        RefreshToolbar(w.form, c.pending, 0);
        EXPECT_EQ(w.enabledButtons(), c.enabled) << "mode " << c.mode << " count " << c.count;
        EXPECT_EQ(gblnChangesPending, c.pending);
        // Menu items must follow the buttons, so that a command switched off in one place cannot
        // be reached through the other.
        EXPECT_EQ(w.form.control("mnuSave").enabled(), c.enabled.contains("save"));
        EXPECT_EQ(w.form.control("mnuDelete").enabled(), c.enabled.contains("delete"));
        EXPECT_EQ(w.form.control("mnuNew").enabled(), c.enabled.contains("new"));
    }
}

TEST_F(ToolbarState, SlotsWithoutCountsAndUnknownModes)
{
    FieldForm w;
    SetToolbars(w.form, w.form, 0x6EB4, 32);
    // Slots 4 to 20 keep no record count: navigation and search stay off.
    gintRecordMode[7] = RecordModeBrowse;
    RefreshToolbar(w.form, false, 7);
    EXPECT_EQ(w.enabledButtons(), (QStringList{"new", "modify", "delete", "print", "exit"}));

    // A mode outside 0 to 4 leaves every command as it was.
    gintRecordMode[7] = 9;
    // The enabled list is the one left by the browse refresh above, so the unknown mode neither
    // switched anything on nor cleared it.
    RefreshToolbar(w.form, true, 7);
    EXPECT_EQ(w.enabledButtons(), (QStringList{"new", "modify", "delete", "print", "exit"}));
    // The same holds when a mode below the range is passed straight to SetToolbarMode.
    SetToolbarMode(w.form, -1, 7);
    EXPECT_EQ(w.enabledButtons(), (QStringList{"new", "modify", "delete", "print", "exit"}));

    // Asked to enable while the slot is empty, the commands of a current record stay off.
    gintRecordMode[0] = RecordModeEmpty;
    glngRecordCount[0] = 3;
    // Modify, delete and print were on after the refresh of slot 7 and go off here although the
    // call asks to enable, because the empty mode of slot 0 wins over the request.
    EnableDisableToolbars(w.form, true, 0x72F0, 0);
    EXPECT_EQ(w.enabledButtons(),
              (QStringList{"new", "movefirst", "moveprior", "movenext", "movelast", "search", "findnext", "exit"}));

    // Slots run from 0 to 20, so 21 is the first one out of range. FAIL leaves the test by
    // returning, so the handler below sees only a real error from the call.
    try {
        RefreshToolbar(w.form, false, 21);
        FAIL() << "slot 21 does not exist";
    } catch (const vb::VBError& e) {
        EXPECT_EQ(e.number(), vb::errSubscriptOutOfRange);
    }
}
