// The search window and the main window's search of the components: the cases a user types, find next, and
// the ways of leaving the search window without searching.
#include "main_window/MainWindowFixture.h"

#include "data/data.h"
#include "main_window/MainMenu.h"
#include "main_window/SearchScreen.h"
#include "main_window/main_window.h"
#include "shell/RecordModeSlots.h"
#include "shell/SetToolBar.h"
#include "shell/modFormControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

using namespace main_window_test;

namespace {

const QString MissSecondLine = QStringLiteral("Be sure the correct key and search function were specified");

constexpr int CancelSearch = -1;
constexpr int CloseBox = -2;

// Answers the search window once its modal show runs: types the text, then clicks the option (or leaves).
// What the window offered is kept for the test.
struct SearchAnswer {
    QStringList offered;
    bool shown = false;
};

std::shared_ptr<SearchAnswer> answerSearch(const QString& text, int option)
{
    auto answer = std::make_shared<SearchAnswer>();
    QTimer::singleShot(0, [=] {
        SearchScreen* screen = nullptr;
        for (vb::Form* form : vb::Form::loadedForms())
            if (auto* s = qobject_cast<SearchScreen*>(form); s && s->isVisible()) screen = s;
        ASSERT_NE(screen, nullptr);
        answer->shown = true;
        for (int i = 0; i < 3; ++i)
            if (screen->cmdOption[i]->isVisibleTo(screen)) answer->offered << screen->SearchLabel[i]->text();
        screen->SearchText->setText(text);
        if (option >= 0) screen->cmdOption[option]->click();
        else if (option == CancelSearch) screen->cmdReturn->click();
        else screen->close();
    });
    return answer;
}

class SearchTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        gvarSQLWildcard = QStringLiteral("%"); // as every opening of the data database sets it
        const QString component = QStringLiteral(
            "INSERT INTO [2011ReserveStudy] (AssociationID, Sequence, AccountNumber, Component, ID) VALUES (?, ?, ?, ?, ?)");
        exec(component, {7, 30, 300, QStringLiteral("O'Hara Fence"), 4});
        exec(component, {7, 40, 400, QStringLiteral("Pool Roof Deck"), 5});
        exec(component, {7, 50, 500, QStringLiteral("Clubhouse roof"), 6});
        exec(component, {7, 60, 600, QStringLiteral("Gate #2 (50% share)"), 7});
        // Another association's component is never found.
        exec(component, {0, 5, 50, QStringLiteral("Sample roof"), 8});
    }

    void TearDown() override
    {
        for (vb::Form* form : vb::Form::loadedForms())
            if (qobject_cast<SearchScreen*>(form)) delete form;
        MainWindowTest::TearDown();
    }

    MainMenu& onReserveDetail()
    {
        MainMenu& w = loadAndShow();
        w.SSTab1->setCurrentIndex(1);
        EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Roof"));
        return w;
    }

    // Moves to the component with that sequence number first, so a search is seen to move.
    void standOn(MainMenu& w, const QString& sequence)
    {
        pressToolbarKey(QStringLiteral("movefirst"));
        while (w.txtSequence->text() != sequence) {
            const QString before = w.txtSequence->text();
            pressToolbarKey(QStringLiteral("movenext"));
            ASSERT_NE(w.txtSequence->text(), before) << sequence.toStdString();
        }
    }
};

TEST_F(SearchTest, TheTypedTextFindsTheFirstMatchingComponentOfTheAssociation)
{
    struct Case {
        int option;
        const char* text;
        const char* found; // Component shown after the search; nullptr: a miss
    };
    const Case cases[] = {
        {0, "20", "Paint"},                      // sequence number, exact
        {0, " 40 ", "Pool Roof Deck"},           // blanks round a number
        {1, "500", "Clubhouse roof"},            // account number
        {2, "ROOF", "Roof"},                     // anywhere in the description, any letter case, in Sequence order
        {2, "Club", "Clubhouse roof"},           // a prefix
        {2, "pool*deck", "Pool Roof Deck"},      // "*" stands for any run of characters
        {2, "O'Hara", "O'Hara Fence"},           // an apostrophe is an ordinary character
        {2, "#2 (50", "Gate #2 (50% share)"},    // pattern and statement signs but the wildcard are themselves
        {2, "Sample", nullptr},                  // another association's component
        {2, "abc", nullptr},
        {0, "abc", nullptr},                     // letters where a number is wanted find nothing
        {0, "12'34", nullptr},
    };
    MainMenu& w = onReserveDetail();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        standOn(w, QStringLiteral("30"));
        services.messages.shown.clear();
        const int beeps = services.desktop.beeps;
        const auto answer = answerSearch(QString::fromUtf8(c.text), c.option);
        pressToolbarKey(QStringLiteral("search"));
        ASSERT_TRUE(answer->shown);
        EXPECT_EQ(answer->offered, (QStringList{QStringLiteral("Search for Sequence #"),
                                                QStringLiteral("Search for Account #"),
                                                QStringLiteral("Search for Component")}));
        if (c.found) {
            EXPECT_EQ(w.txtComponent->text(), QString::fromUtf8(c.found));
            EXPECT_TRUE(services.messages.shown.isEmpty());
        } else {
            // The miss names the text, and the component shown before stays.
            ASSERT_EQ(services.messages.shown.size(), 1);
            EXPECT_EQ(services.messages.shown[0].prompt, QStringLiteral("No information found for '") +
                                                             QString::fromUtf8(c.text) + QStringLiteral("'\r\n") +
                                                             MissSecondLine);
            EXPECT_EQ(services.messages.shown[0].style, vb::vbExclamation);
            EXPECT_EQ(services.desktop.beeps, beeps + 1);
            EXPECT_EQ(w.txtComponent->text(), QStringLiteral("O'Hara Fence"));
        }
        EXPECT_EQ(gintRecordMode[1], RecordModeBrowse);
        EXPECT_FALSE(services.desktop.busy);
        EXPECT_EQ(statusText(), QString());
    }
}

TEST_F(SearchTest, FindNextShowsTheFollowingMatchesAndSaysWhenThereIsNoMore)
{
    MainMenu& w = onReserveDetail();
    answerSearch(QStringLiteral("roof"), 2);
    pressToolbarKey(QStringLiteral("search"));
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Roof"));
    EXPECT_EQ(gstrFindCriteria, QStringLiteral("Component LIKE '%roof%'"));
    // Every search starts at the first component again.
    answerSearch(QStringLiteral("roof"), 2);
    pressToolbarKey(QStringLiteral("search"));
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Roof"));

    pressToolbarKey(QStringLiteral("findnext"));
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Pool Roof Deck"));
    pressToolbarKey(QStringLiteral("findnext"));
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Clubhouse roof"));
    EXPECT_TRUE(services.messages.shown.isEmpty());

    pressToolbarKey(QStringLiteral("findnext"));
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].prompt,
              QStringLiteral("No information found for 'roof'\r\n") + MissSecondLine);
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Clubhouse roof"));
    // The navigation counts on from where it stood before the search.
    pressToolbarKey(QStringLiteral("moveprior"));
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Pool Roof Deck"));
}

TEST_F(SearchTest, LeavingTheSearchWindowSearchesNothing)
{
    MainMenu& w = onReserveDetail();
    standOn(w, QStringLiteral("20"));
    for (int option : {CancelSearch, CloseBox}) {
        answerSearch(QStringLiteral("roof"), option);
        pressToolbarKey(QStringLiteral("search"));
        EXPECT_EQ(gstrSearchText, QString());
        EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Paint"));
    }
    // An option clicked without a text is the same.
    answerSearch(QString(), 2);
    pressToolbarKey(QStringLiteral("search"));
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Paint"));
    EXPECT_TRUE(services.messages.shown.isEmpty());
    EXPECT_EQ(statusText(), QString());
}

TEST_F(SearchTest, EnterInTheSearchTextMovesOnWithoutSearching)
{
    SearchScreen* screen = SearchScreenForm();
    screen->show();
    screen->SearchText->setFocus();
    screen->SearchText->setText(QStringLiteral("roof"));
    gstrSearchText.clear();
    int key = 13;
    HandleFieldKeyPress(key, vb::Control::of(screen->SearchText));
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(gstrSearchText.isEmpty());
    EXPECT_TRUE(screen->isVisible());
    delete screen;
}

TEST_F(SearchTest, KeepingUnsavedChangesKeepsTheSearchWindowClosed)
{
    MainMenu& w = onReserveDetail();
    gintRecordMode[1] = RecordModeModify;
    RefreshToolbar(w, true, 1);
    services.messages.script({vb::vbNo});
    w.FindRecords();
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_TRUE(services.messages.shown[0].prompt.startsWith(QStringLiteral("The changes that you are currently")));
    for (vb::Form* form : vb::Form::loadedForms()) EXPECT_FALSE(qobject_cast<SearchScreen*>(form) && form->isVisible());
    EXPECT_TRUE(gblnChangesPending);
}

TEST_F(SearchTest, TheOtherTabsOnlyShowTheirRecordAgain)
{
    MainMenu& w = onReserveDetail();
    w.SSTab1->setCurrentIndex(2);
    const QString item = w.txtExpenseItem->text();
    w.FindRecords();
    w.FindNextRecord();
    EXPECT_EQ(w.txtExpenseItem->text(), item);
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

} // namespace
