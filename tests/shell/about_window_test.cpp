// The About window: its lines, the company lines and their parsing, the licence button, the system button,
// and what a failed filling leaves.
#include "core/CoreFixture.h"
#include "launch_recorder.h"
#include "shell/frmAbout.h"
#include "shell/shell.h"

#include "platform/forms/Control.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

using namespace shell_test;

namespace {

// Fixture that gives the About window known versions, a known data path and a program file with a
// fixed date. The recorder is installed as the launcher, so a test can check what a button click
// would start by looking at recorder.calls.
class AboutTest : public testing_support::CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        os::setLauncher(&recorder);
        gstrVersion = QStringLiteral("1.03.0014");
        gstrDBVersion = QStringLiteral("1.03.0014");
        gstrDataDir = QStringLiteral("/srv/Shared/ReserveDB.mdb");
        QFile program(gstrAppDir + gstrExeName);
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.close();
        // The first open only creates the empty file. It is opened again because setFileTime works
        // only on an open file. The date set here, 15 March 2012, is the one expected as
        // (03/15/2012) in the version line.
        ASSERT_TRUE(program.open(QIODevice::ReadWrite));
        ASSERT_TRUE(program.setFileTime(QDateTime(QDate(2012, 3, 15), QTime(10, 30)), QFileDevice::FileModificationTime));
        program.close();
    }
    void TearDown() override
    {
        gstrDBVersion.clear();
        gstrDataDir.clear();
        CoreFixture::TearDown();
    }
    // Empty lines are kept as empty entries, so an index into the result is the line's position in
    // the box.
    static QStringList lines(const QPlainTextEdit* box) { return box->toPlainText().split(u'\n'); }
    StartRecorder recorder;
    ScopedEnvironment environment;
};

} // namespace

TEST_F(AboutTest, ShowsTheProgramTheDatabaseAndTheCompanyLines)
{
    frmAbout w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("About Reserve Study"));
    EXPECT_EQ(lines(w.txtAbout), (QStringList{QStringLiteral("ReserveStudy - Reserve Study"),
                                              QStringLiteral("Version 1.03.0014 (03/15/2012)"),
                                              QStringLiteral("Database last updated: (v1.03.0014) "),
                                              QStringLiteral("Database location:     /srv/Shared/ReserveDB.mdb")}))
        << "the path as it is: in upper case it would name another file";

    // The legal notice line by line, an empty line, then the five company lines (the shipped text has four).
    const QStringList parts = CompanyText().split(u';');
    // The notice is cut at "; " with its blank, while the company text is cut at ";" alone and
    // each part trimmed afterwards.
    QStringList expected = LegalNotice().split(QStringLiteral("; "));
    expected << QString();
    // Missing parts become empty lines. With four parts the loop adds four texts and one empty
    // string, and the line after it adds another, so the expected list ends in two empty entries.
    for (int i = 0; i < 5; ++i) expected << (i < parts.size() ? parts[i].trimmed() : QString());
    expected << QString();
    EXPECT_EQ(lines(w.txtCopyright), expected);
    EXPECT_TRUE(expected[0].startsWith(QStringLiteral("Copyright")));
    EXPECT_TRUE(w.lblWarning->text().contains(QStringLiteral("maximum extent possible under the law")));
    // The window is not shown in this test, so isVisible would be false for every button.
    // isVisibleTo asks whether the button would appear once its window does.
    EXPECT_FALSE(w.cmdEULA->isVisibleTo(&w)) << "no License.txt";
    EXPECT_TRUE(w.cmdSystem->isVisibleTo(&w));
}

// Assistive technology names both text boxes, and each shows whole lines only, in the designed font and in larger
// ones (a larger desktop font or scale), never a last line cut through.
TEST_F(AboutTest, TheTextBoxesAreNamedAndShowWholeLines)
{
    for (const double points : {8.25, 11.0, 16.0}) {
        SCOPED_TRACE(points);
        frmAbout w;
        QFont font = w.font();
        font.setPointSizeF(points);
        w.setFont(font);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QStringList names;
        for (QPlainTextEdit* box : {w.txtAbout, w.txtCopyright}) {
            names << QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name);
            const QRect first = box->cursorRect(QTextCursor(box->document()->firstBlock()));
            ASSERT_GT(first.height(), 0);
            const int shown = box->viewport()->height() - first.top();
            EXPECT_GE(shown, first.height()) << "not one whole line";
            EXPECT_EQ(shown % first.height(), 0) << qPrintable(vb::Control::of(box).name()) << ": a line cut through";
        }
        EXPECT_FALSE(names[0].isEmpty());
        EXPECT_FALSE(names[1].isEmpty());
        EXPECT_NE(names[0], names[1]);
    }
}

TEST_F(AboutTest, AnEmptyDatabaseVersionAndAMissingProgramFile)
{
    // The inner block destroys the first window before the program file is removed, so the two
    // cases do not overlap. The "v" and the brackets stay even when there is no version to put in
    // them.
    gstrDBVersion.clear();
    {
        frmAbout w;
        EXPECT_EQ(lines(w.txtAbout)[2], QStringLiteral("Database last updated: (v) "));
    }
    // Without the program file's date the filling stops: designed texts, no licence button.
    ASSERT_TRUE(QFile::remove(gstrAppDir + gstrExeName));
    // The licence file is there on purpose: with it present, a hidden button can only mean that
    // the filling stopped early, not that there was no licence to show.
    QFile(gstrAppDir + QStringLiteral("License.txt")).open(QIODevice::WriteOnly);
    frmAbout w;
    EXPECT_TRUE(w.txtAbout->toPlainText().isEmpty());
    // "AboutInfo" is the label's designed text, which a completed filling replaces with the
    // warning.
    EXPECT_EQ(w.lblWarning->text(), QStringLiteral("AboutInfo"));
    EXPECT_FALSE(w.cmdEULA->isVisibleTo(&w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("About Reserve Study"));
}

TEST_F(AboutTest, ParsesTheCompanyTextIntoTheBrandWordAndFiveLines)
{
    using Lines = std::array<QString, 5>;
    // The key is the text before the first blank, so "Orvix Software Inc." gives "Orvix". The rule
    // about one character applies only to a last part with no ";" after it: in "A B;2;3;4;5;6" the
    // "5" is closed by a ";" and stored, while the "6" is dropped.
    const struct {
        QString text;
        QString key;
        Lines lines;
    } cases[] = {
        {QStringLiteral("Orvix Software Inc.; 12 Main St ;Town;www.x.example"), QStringLiteral("Orvix"),
         {QStringLiteral("Orvix Software Inc."), QStringLiteral("12 Main St"), QStringLiteral("Town"),
          QStringLiteral("www.x.example"), QString()}},
        // A text ending in ";" stores no empty last part; a last part of one character is not stored.
        {QStringLiteral("A B;C;"), QStringLiteral("A"), {QStringLiteral("A B"), QStringLiteral("C"), {}, {}, {}}},
        {QStringLiteral("A B;C;x"), QStringLiteral("A"), {QStringLiteral("A B"), QStringLiteral("C"), {}, {}, {}}},
        {QStringLiteral("A B;C;xy"), QStringLiteral("A"),
         {QStringLiteral("A B"), QStringLiteral("C"), QStringLiteral("xy"), {}, {}}},
        {QStringLiteral("A B;2;3;4;55"), QStringLiteral("A"),
         {QStringLiteral("A B"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("55")}},
        // A sixth part of one character is not stored, so it does not overflow the lines either.
        {QStringLiteral("A B;2;3;4;5;6"), QStringLiteral("A"),
         {QStringLiteral("A B"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Old text in every slot shows that parsing also empties the lines it has no part for. The
        // company lines are read from index 1 to 5.
        gstrVendorLines.fill(QStringLiteral("old"));
        ParseCompanyInfo(c.text);
        EXPECT_EQ(gstrVendorKey, c.key);
        EXPECT_EQ((Lines{gstrVendorLines[1], gstrVendorLines[2], gstrVendorLines[3], gstrVendorLines[4],
                         gstrVendorLines[5]}),
                  c.lines);
    }
    // Without a blank there is no end to the key, which raises the invalid call error. In the
    // second text the last part, "66", has two characters, so it counts as a sixth line and runs
    // past the five there are.
    const struct {
        QString text;
        long error;
    } failures[] = {{QStringLiteral("NoBlank;A;B"), vb::errInvalidCall},
                    {QStringLiteral("A B;2;3;4;5;66"), vb::errSubscriptOutOfRange}};
    for (const auto& f : failures) {
        try {
            ParseCompanyInfo(f.text);
            // Reached only when parsing raised nothing, so a text that is wrongly accepted fails
            // the test too.
            ADD_FAILURE() << f.text.toStdString();
        } catch (const vb::VBError& e) {
            EXPECT_EQ(e.number(), f.error);
        }
    }
}

TEST_F(AboutTest, TheLicenceOpensWithTheTextProgramAndSystemInformationIsUnavailable)
{
    // The private desktop's settings live under the test folder. mimeapps.list ties text/plain to
    // editor.desktop, so the entry written below must have exactly that file name.
    UsePrivateDesktop(environment, folder.path());
    QFile list(folder.path() + QStringLiteral("/config/mimeapps.list"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("[Default Applications]\ntext/plain=editor.desktop\n");
    list.close();
    QFile entry(folder.path() + QStringLiteral("/data/applications/editor.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=cat %F\n");
    entry.close();
    // The file has to exist before the window is built, as the licence button is hidden without
    // it.
    QFile licence(gstrAppDir + QStringLiteral("License.txt"));
    ASSERT_TRUE(licence.open(QIODevice::WriteOnly));
    licence.close();

    frmAbout w;
    ASSERT_TRUE(w.cmdEULA->isVisibleTo(&w));
    // Cleared first, so the -1 checked after the click must have been set by it.
    gintReturn = 0;
    w.cmdEULA->click();
    ASSERT_EQ(recorder.calls.size(), 1);
    EXPECT_EQ(recorder.calls[0], (StartRecorder::Call{QStringLiteral("process"), QStringLiteral("xdg-open"),
                                                      {gstrAppDir + QStringLiteral("License.txt")}}));
    EXPECT_EQ(gintReturn, -1);

    w.cmdSystem->click();
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].prompt, QStringLiteral("System Information Is Unavailable At This Time"));
    EXPECT_EQ(services.messages.shown[0].style, vb::vbInformation | vb::vbOKOnly);
    EXPECT_EQ(services.messages.shown[0].title, QStringLiteral("Reserve Study"));
    EXPECT_EQ(recorder.calls.size(), 1) << "nothing more started";
}

TEST_F(AboutTest, ShownModallyItReturnsOnOkay)
{
    // ShowAbout(true) does not return until the window closes, so the click is queued beforehand
    // and runs from the event loop of the modal window. The return leaves the lambda at the first
    // visible About window, so the failure is reported only if none was found.
    QTimer::singleShot(0, qApp, [] {
        for (vb::Form* f : vb::Form::loadedForms())
            if (auto* w = qobject_cast<frmAbout*>(f); w && w->isVisible()) return w->cmdOkay->click();
        ADD_FAILURE() << "no About window on screen";
    });
    ShowAbout(true);
    // Okay must unload the form, not just hide it.
    EXPECT_FALSE(IsFormLoaded(QStringLiteral("frmAbout")));
}
