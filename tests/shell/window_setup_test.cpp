/*
 * Checks how InitializeForm prepares a window from its size preset and the global settings, and
 * how the helpers around it handle status messages, loaded windows, the help file and the program
 * display. TestForm supplies the named controls that the set-up looks up, and WindowSetupTest puts
 * the globals into a known state. Settings have to be in place before InitializeForm runs, so a
 * test that changes one builds a new form and sets it up again. Sizes are compared in twips or
 * pixels through the same conversions, and the clock stands still, which lets dates and log times
 * be written out.
 */
#include "core/CoreFixture.h"
#include "shell/shell.h"

#include "platform/forms/Form.h"
#include "platform/forms/StatusBar.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>

using testing_support::CoreFixture;

namespace {

using vb::PixelsToTwips;
using vb::TwipsToPixels;

// A window with the members the set-up looks for, designed at 6000 x 4500 twips.
class TestForm : public vb::Form {
public:
    // The controls are registered under fixed names and not only kept as members, because the
    // set-up receives the form alone and has to look them up.
    explicit TestForm(int designedPanels = 1) : vb::Form(QStringLiteral("frmTest"))
    {
        resize(TwipsToPixels(6000), TwipsToPixels(4500));
        auto* surface = new QWidget(this);
        setCentralWidget(surface);
        company = new QLabel(surface);
        // The top is given in twips, like the form height, so the distance to the bottom edge can
        // be followed when the form grows.
        company->setGeometry(10, TwipsToPixels(4000), 200, 17);
        subTitle = new QLabel(surface);
        subTitle->setGeometry(16, 120, TwipsToPixels(5000), 49);
        background = new QLabel(surface);
        addControl(company, QStringLiteral("CompanyName"));
        addControl(subTitle, QStringLiteral("SubTitle"));
        addControl(background, QStringLiteral("imgBackground"));
        bar = new vb::StatusBar(this);
        // A new status bar already has one panel, so the loop starts at 1: asking for 6 adds five,
        // asking for 1 adds none.
        for (int i = 1; i < designedPanels; ++i) bar->addPanel();
        setStatusBar(bar);
        addControl(bar, QStringLiteral("StatusBar1"));
        QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
        // Each action is captioned with its own control name, so a test can tell a text written by
        // the set-up from the designed one.
        for (const char* name : {"mnuContents", "mnuIndex", "mnuSearchHelp", "mnuD30", "mnuWeb1", "mnuWeb2", "mnuD31"})
            items[QString::fromLatin1(name)] = addControl(help->addAction(QString::fromLatin1(name)),
                                                          QString::fromLatin1(name)).action();
        for (int i = 0; i < 2; ++i) {
            display[i] = new QLabel(surface);
            // Registered under one name with the indexes 0 and 1, as a control array.
            addControl(display[i], QStringLiteral("ProgramDisplay"), i);
        }
    }
    // These pointers are shortcuts for the tests. The widgets belong to the form's child tree, so
    // they end with the form and must not be used after it is deleted.
    QLabel* company;
    QLabel* subTitle;
    QLabel* background;
    vb::StatusBar* bar;
    QMap<QString, QAction*> items;
    QLabel* display[2];
};

// Holds the current form, which tests with several cases delete and build again, and sets the
// texts that show up in captions and panels.
class WindowSetupTest : public CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        // These values replace what the base set-up left, so they must come after it. The empty
        // help and web settings make the matching menu items depend on what a test sets.
        gstrMsgTitle = QStringLiteral("Test Screen");
        gstrDefaultStatus = QStringLiteral("Ready");
        gstrHelpFile.clear();
        gstrWebSite1 = gstrWebName1 = gstrWebName2 = QString();
        gblnDebugMode = false;
    }
    void TearDown() override
    {
        // Some tests create no TestForm; deleting the null pointer then does nothing.
        delete form;
        gblnDebugMode = false;
        CoreFixture::TearDown();
    }
    // Works out the expected top left corner in twips, halves the free space as a float and cuts
    // it to whole twips before going back to pixels. At 15 twips to the pixel, a screen 800 pixels
    // wide and a form of 9630 twips give (12000 - 9630) / 2 = 1185 twips, or 79 pixels.
    QPoint centred(const QSize& size) const
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        return {TwipsToPixels(int((PixelsToTwips(screen.width()) - float(PixelsToTwips(size.width()))) / 2)),
                TwipsToPixels(int((PixelsToTwips(screen.height()) - float(PixelsToTwips(size.height()))) / 2))};
    }
    TestForm* form = nullptr;
};

TEST_F(WindowSetupTest, SizePresetsCaptionPositionAndLogLine)
{
    // Preset 0 keeps the designed size of 6000 by 4500 twips; the others replace it by a fixed
    // one.
    const struct {
        short preset;
        int width, height;
    } cases[] = {{0, 6000, 4500}, {1, 9630, 7260}, {2, 12030, 9060}, {3, 15390, 11580}};
    for (const auto& c : cases) {
        delete form;
        form = new TestForm;
        // Filled with valid values so that the check below can see them being cleared.
        gvarBookmark = {QVariant(1), QVariant(2), QVariant(3), QVariant(4)};
        // Switched off first, so that a busy pointer afterwards must come from this call.
        services.desktop.busy = false;
        InitializeForm(form, c.preset);
        SCOPED_TRACE(c.preset);
        EXPECT_EQ(form->size(), QSize(TwipsToPixels(c.width), TwipsToPixels(c.height)));
        // The first panel takes the form width less a fixed 3390 twips for the rest of the bar:
        // 6000 leaves 2610, and 9630 leaves 6240.
        EXPECT_EQ(form->bar->panel(1)->widthTwips(), c.width - 3390);
        EXPECT_EQ(form->pos(), centred(form->size()));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Reserve Study - Test Screen"));
        for (const QVariant& bookmark : gvarBookmark) EXPECT_FALSE(bookmark.isValid());
        // The hourglass stays on: the window's own load restores the pointer.
        EXPECT_TRUE(services.desktop.busy);
        EXPECT_TRUE(logLines().last().startsWith(QStringLiteral("Form Loaded: frmTest: ")));
    }
}

TEST_F(WindowSetupTest, SplashPiecesFollowTheGrowth)
{
    form = new TestForm;
    // Both measures must be taken before InitializeForm, which moves and widens these labels.
    const int companyTop = PixelsToTwips(form->company->y());
    const int subTitleWidth = PixelsToTwips(form->subTitle->width());
    InitializeForm(form, FormSize1);
    // The label moves down by the growth in height, 7260 - 4500 = 2760 twips, and so keeps its
    // distance from the bottom. The subtitle widens by the growth in width, 9630 - 6000 = 3630.
    EXPECT_EQ(form->company->y(), TwipsToPixels(companyTop + (7260 - 4500)));
    EXPECT_EQ(form->subTitle->width(), TwipsToPixels(subTitleWidth + (9630 - 6000)));
    // The background fills the whole width but stays 405 twips short of the form height.
    EXPECT_EQ(form->background->size(), QSize(TwipsToPixels(9630), TwipsToPixels(7260 - 405)));
}

TEST_F(WindowSetupTest, StatusBarGetsFiveStandardPanels)
{
    // One designed panel is filled up to five. With six, the first five get the standard settings
    // and the sixth is kept.
    for (int designed : {1, 6}) {
        delete form;
        form = new TestForm(designed);
        InitializeForm(form, FormSize1);
        SCOPED_TRACE(designed);
        vb::StatusBar* bar = form->bar;
        EXPECT_EQ(bar->panelCount(), std::max(designed, 5));
        EXPECT_EQ(bar->heightTwips(), 375);
        EXPECT_FALSE(bar->font().bold());
        EXPECT_EQ(bar->font().pointSize(), 8);
        const int kinds[] = {vb::StatusPanel::sbrText, vb::StatusPanel::sbrNum, vb::StatusPanel::sbrCaps,
                             vb::StatusPanel::sbrDate, vb::StatusPanel::sbrTime};
        const int widths[] = {9630 - 3390, 530, 570, 1000, 880};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(bar->panel(i + 1)->style(), kinds[i]);
            EXPECT_EQ(bar->panel(i + 1)->widthTwips(), widths[i]);
        }
        EXPECT_EQ(bar->panel(1)->text(), QStringLiteral("Ready"));
        // A fixed date can be expected only because the test clock does not move.
        EXPECT_EQ(bar->panel(4)->text(), QStringLiteral("12/15/2012"));
    }
}

TEST_F(WindowSetupTest, HelpItemsFollowTheHelpFile)
{
    form = new TestForm;
    InitializeForm(form, FormSize1);
    // SetUp left no help file, so the three help commands and the mnuD30 item next to them are
    // hidden.
    for (const char* name : {"mnuContents", "mnuIndex", "mnuSearchHelp", "mnuD30"})
        EXPECT_FALSE(form->items[QString::fromLatin1(name)]->isVisible()) << name;

    gstrHelpFile = gstrAppDir + QStringLiteral("ReserveStudy.html");
    // Opening for writing creates an empty file; that it exists is enough for the set-up.
    QFile(gstrHelpFile).open(QIODevice::WriteOnly);
    delete form;
    form = new TestForm;
    // Hidden beforehand, so the check shows that the set-up brings the item back and does not
    // merely leave it alone.
    form->items[QStringLiteral("mnuContents")]->setVisible(false);
    InitializeForm(form, FormSize1);
    EXPECT_TRUE(form->items[QStringLiteral("mnuContents")]->isVisible());
    EXPECT_EQ(form->items[QStringLiteral("mnuContents")]->text(), QStringLiteral("&Contents..."));
    EXPECT_TRUE(form->items[QStringLiteral("mnuD30")]->isVisible());
}

TEST_F(WindowSetupTest, WebItemsFollowTheSettings)
{
    // mnuWeb1 needs both its site and its name, so either one alone keeps it hidden. mnuWeb2 does
    // not depend on these two and is shown in all four cases.
    const struct {
        const char *site1, *name1, *name2;
        bool web1Shown;
    } cases[] = {{"", "", "", false},
                 {"www.orvix-software.example", "", "Orvix", false},
                 {"", "Orvix", "Orvix", false},
                 {"www.orvix-software.example", "Orvix", "Partner", true}};
    for (const auto& c : cases) {
        delete form;
        form = new TestForm;
        gstrWebSite1 = QString::fromLatin1(c.site1);
        gstrWebName1 = QString::fromLatin1(c.name1);
        gstrWebName2 = QString::fromLatin1(c.name2);
        InitializeForm(form, FormSize1);
        EXPECT_EQ(form->items[QStringLiteral("mnuWeb1")]->isVisible(), c.web1Shown) << c.site1 << c.name1;
        // The caption is compared only when the item is shown.
        if (c.web1Shown) EXPECT_EQ(form->items[QStringLiteral("mnuWeb1")]->text(), QStringLiteral("Orvix on the Web"));
        EXPECT_TRUE(form->items[QStringLiteral("mnuWeb2")]->isVisible());
        EXPECT_EQ(form->items[QStringLiteral("mnuWeb2")]->text(), gstrWebName2 + QStringLiteral(" on the Web"));
        EXPECT_TRUE(form->items[QStringLiteral("mnuD31")]->isVisible());
    }
}

TEST_F(WindowSetupTest, DevelopmentModeStandsAtAFixedPlace)
{
    // Must be set before InitializeForm, which then skips the centring and puts the window at -30,
    // 1110 twips whatever the screen size. TearDown switches the flag off again for the next test.
    gblnDebugMode = true;
    form = new TestForm;
    InitializeForm(form, FormSize1);
    EXPECT_EQ(form->pos(), QPoint(TwipsToPixels(-30), TwipsToPixels(1110)));
}

TEST_F(WindowSetupTest, StatusMessagesAreFlattenedShownAndLogged)
{
    form = new TestForm;
    InitializeForm(form, FormSize1);
    // The results fit a replacement of \r and \n by one blank each, followed by a single pass that
    // turns pairs of blanks into one. So \r\n ends as one blank, three blanks become two (one pair
    // plus one over), and four also become two. In the last case the bar shows the default status
    // text while the log line carries no message.
    const struct {
        QString message, shown, logged;
    } cases[] = {
        {QStringLiteral("Saving record\r\nPlease wait"), QStringLiteral("Saving record Please wait"),
         QStringLiteral("Saving record Please wait")},
        {QStringLiteral("a\nb\rc"), QStringLiteral("a b c"), QStringLiteral("a b c")},
        {QStringLiteral("three   blanks"), QStringLiteral("three  blanks"), QStringLiteral("three  blanks")},
        {QStringLiteral("four    blanks"), QStringLiteral("four  blanks"), QStringLiteral("four  blanks")},
        {QStringLiteral("end\r\n"), QStringLiteral("end "), QStringLiteral("end ")},
        {QString(QLatin1String("")), QStringLiteral("Ready"), QString()},
    };
    for (const auto& c : cases) {
        // The pause counters run on through all the cases, so each case is measured as a
        // difference.
        const long long slept = services.pauses.totalSleptMs;
        const int yields = services.pauses.yields;
        SetStatusMessage(form, c.message);
        EXPECT_EQ(form->bar->panel(1)->text(), c.shown);
        // A log line is the message, a colon and blank, fifty blanks, then the time. The elapsed
        // part stays at zero because the clock does not move between entries.
        EXPECT_EQ(logLines().last(), c.logged + QStringLiteral(": ") + QString(50, QLatin1Char(' ')) +
                                         LogTimeText(QTime(9, 0, 0)) + QStringLiteral(" Elapsed: 00:00:00"));
        EXPECT_EQ(services.pauses.totalSleptMs - slept, 150);
        EXPECT_EQ(services.pauses.yields - yields, 1);
    }
}

TEST_F(WindowSetupTest, NoStatusMessageForNullOrAWindowWithoutStatusBar)
{
    form = new TestForm;
    InitializeForm(form, FormSize1);
    SetStatusMessage(form, QStringLiteral("before"));
    // Kept to show that neither of the next two calls adds a line to the log.
    const QString log = readLog();
    SetStatusMessage(form, QVariant());
    EXPECT_EQ(form->bar->panel(1)->text(), QStringLiteral("before"));
    vb::Form bare(QStringLiteral("frmDatabase"));
    // Without a status bar the message is dropped altogether: it is not logged either, and there
    // is no pause.
    SetStatusMessage(&bare, QStringLiteral("not shown"));
    EXPECT_EQ(readLog(), log);
    // The one pause belongs to the message "before", so InitializeForm and the two ignored calls
    // did not sleep.
    EXPECT_EQ(services.pauses.sleeps, 1);
}

TEST_F(WindowSetupTest, LoadedWindowsByExactNameAndUnloadedNewestFirst)
{
    // Created without an owner in the test; UnloadAllForms is what disposes of them.
    auto* first = new vb::Form(QStringLiteral("frmReports"));
    auto* second = new vb::Form(QStringLiteral("frmAbout"));
    EXPECT_TRUE(IsFormLoaded(QStringLiteral("frmReports")));
    // The comparison is case-sensitive, so a name in capitals does not find the window.
    EXPECT_FALSE(IsFormLoaded(QStringLiteral("FRMREPORTS")));
    QStringList order;
    // The name is copied when connecting, because by the time destroyed is emitted the form part
    // of the object is already gone.
    for (vb::Form* f : {first, second})
        QObject::connect(f, &QObject::destroyed, [&order, name = f->objectName()] { order << name; });
    UnloadAllForms();
    // Deferred deletion waits for an event loop, which the test does not run, so the pending
    // deletions are delivered by hand. This also has to happen while order, captured by reference,
    // still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(order, (QStringList{QStringLiteral("frmAbout"), QStringLiteral("frmReports")}));
    EXPECT_FALSE(IsFormLoaded(QStringLiteral("frmReports")));
}

TEST_F(WindowSetupTest, ProgressBarColourAndProgramDisplay)
{
    QProgressBar bar;
    SetProgressBarColor(&bar, 0x00C08040);
    // The number holds blue, green and red from high to low byte: 0x00C08040 is blue C0, green 80
    // and red 40, which QColor takes in the opposite order.
    EXPECT_EQ(bar.palette().color(QPalette::Highlight), QColor(0x40, 0x80, 0xC0));

    form = new TestForm;
    gstrVendorKey = QStringLiteral("Orvix");
    gstrDBVersion = QStringLiteral("1.00.0000");
    // Works on a form that has not been through InitializeForm, since it needs only the two
    // ProgramDisplay labels.
    SetProgramDisplay(form);
    EXPECT_EQ(form->display[0]->text(), QStringLiteral("Orvix - Reserve Study"));
    EXPECT_EQ(form->display[1]->text(), QStringLiteral("1.00.0000 (12/01/2012) - 1.00.0000"));
    EXPECT_EQ(form->display[1]->alignment(), Qt::AlignCenter);
}

TEST_F(WindowSetupTest, HelpFileChoice)
{
    // An .html file wins over an .hlp file wherever it lies, and for the same kind the program
    // folder wins over HelpFiles. That is why the third case takes the file in HelpFiles although
    // an .hlp lies in the program folder.
    const struct {
        QStringList present;
        const char* chosen;
    } cases[] = {
        {{}, ""},
        {{"HelpFiles/ReserveStudy.hlp", "ReserveStudy.hlp"}, "ReserveStudy.hlp"},
        {{"ReserveStudy.hlp", "HelpFiles/ReserveStudy.html"}, "HelpFiles/ReserveStudy.html"},
        {{"HelpFiles/ReserveStudy.html", "ReserveStudy.html"}, "ReserveStudy.html"},
    };
    // The folder has to exist first, because opening a file for writing does not create its
    // folder.
    QDir(gstrAppDir).mkpath(QStringLiteral("HelpFiles"));
    for (const auto& c : cases) {
        // All four candidates are removed, or a file left by an earlier case could win the choice.
        for (const QString& f : {QStringLiteral("ReserveStudy.html"), QStringLiteral("ReserveStudy.hlp"),
                                 QStringLiteral("HelpFiles/ReserveStudy.html"), QStringLiteral("HelpFiles/ReserveStudy.hlp")})
            QFile::remove(gstrAppDir + f);
        for (const QString& f : c.present) QFile(gstrAppDir + f).open(QIODevice::WriteOnly);
        // A marker text, so that the case without a help file can prove that the default status
        // was not touched.
        gstrDefaultStatus = QStringLiteral("unchanged");
        SetHelpFile();
        const QString chosen = QString::fromLatin1(c.chosen);
        EXPECT_EQ(gstrHelpFile, chosen.isEmpty() ? QString() : gstrAppDir + chosen);
        EXPECT_EQ(gstrDefaultStatus, chosen.isEmpty() ? QStringLiteral("unchanged")
                                                      : QStringLiteral("Press 'F1' for help on this Form or Highlighted Field"));
    }
}

} // namespace
