// Starting programs with their log lines and failure message, waiting for their end, opening documents and
// web pages, the desktop's program for a kind of document, and finding the calculator.
#include "core/CoreFixture.h"
#include "launch_recorder.h"
#include "shell/shell.h"

#include "platform/forms/Form.h"
#include "platform/forms/StatusBar.h"
#include "platform/os/DesktopApplications.h"

#include <QApplication>
#include <QProcess>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <thread>

using namespace shell_test;

namespace {

// The tests call the shell's launch functions while StartRecorder stands in for the desktop
// launcher, then check three traces: the recorded request, the log messages and the message boxes.
// SetUp installs the recorder after the base fixture; a test that needs a real process calls
// os::setLauncher(nullptr) first. Recorded calls and shown messages pile up during a test, so the
// table loops clear what they check before each case. AssociationTest builds on the same fixture
// and adds private desktop folders, so the registered programs are those the test writes.
class LaunchTest : public testing_support::CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        os::setLauncher(&recorder);
        // The box for a failed start is expected to carry this title, so it is fixed here for the
        // tests.
        gstrMsgTitle = QStringLiteral("Main Menu");
    }
    testing_support::Recorded<QString> messages() const { return loggedMessages(logLines()); }
    // Gives the texts alone, in the order shown; style and title are read from
    // services.messages.shown where they matter.
    QStringList prompts() const
    {
        QStringList out;
        for (const auto& m : services.messages.shown) out << m.prompt;
        return out;
    }
    // A file with the text, made executable when asked.
    QString writeFile(const QString& relative, const QString& text, bool executable = false)
    {
        const QString path = folder.path() + u'/' + relative;
        // Opening a file for writing does not create folders, so "docs/user manual.PDF" needs its
        // "docs" made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // EXPECT rather than ASSERT, because a fatal assertion returns void and cannot stand in a
        // function that returns a string.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        f.close();
        // The execute bit is added to the existing ones, so the file stays readable and writable.
        // Without the flag it is no program, which the calculator test relies on.
        if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    }
    StartRecorder recorder;
    // As a member it restores the variables when the fixture is destroyed, even if an assertion
    // ended the test early.
    ScopedEnvironment environment;
};

} // namespace

TEST_F(LaunchTest, StartsFromThePathAndArgumentsAndLogsTheCommandLine)
{
    // The quotes belong to the log line alone. In the last case "-a" has no blank and stays bare
    // while "x; rm -rf ~" is quoted, yet the launcher must receive both as separate, unquoted
    // arguments.
    const struct {
        QString program;
        QStringList arguments;
        QString commandLine;
    } cases[] = {
        {QStringLiteral("/opt/My Tools/viewer"), {QStringLiteral("/home/u/user manual.PDF")},
         QStringLiteral("\"/opt/My Tools/viewer\" \"/home/u/user manual.PDF\"")},
        // A path that already holds a quote is not quoted again; no arguments leave one trailing blank.
        {QStringLiteral("/opt/\"odd\" dir/run"), {}, QStringLiteral("/opt/\"odd\" dir/run ")},
        {QStringLiteral("/usr/bin/tool"), {QStringLiteral("-a"), QStringLiteral("x; rm -rf ~")},
         QStringLiteral("/usr/bin/tool -a \"x; rm -rf ~\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        StartNewLogRun();
        recorder.calls.clear();
        // The result is the process id as a double. The last argument, true, means do not wait.
        EXPECT_EQ(LaunchProgram(c.program, c.arguments, vbNormalFocus, true), double(recorder.pid));
        // A fatal check, since calls[0] on an empty list would be out of range.
        ASSERT_EQ(recorder.calls.size(), 1);
        EXPECT_EQ(recorder.calls[0], (StartRecorder::Call{QStringLiteral("process"), c.program, c.arguments}));
        const QStringList logged = messages();
        ASSERT_GE(logged.size(), 3);
        // Compares the last three messages only: with five in the log, mid(2) gives entries 2 to
        // 4. The size check above keeps the start from going negative.
        EXPECT_EQ(logged.mid(logged.size() - 3),
                  (QStringList{c.program + QStringLiteral(" Process Started"), c.commandLine,
                               c.program + QStringLiteral(" Process Complete")}));
    }
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(LaunchTest, AnEmptyPathDoesNothing)
{
    // Waiting is asked for and an argument is given, yet an empty path must return 0 before
    // anything is logged, started or shown.
    EXPECT_EQ(LaunchProgram(QString(), {QStringLiteral("x")}, vbNormalFocus, false), 0.0);
    EXPECT_TRUE(recorder.calls.isEmpty());
    EXPECT_TRUE(readLog().isEmpty());
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(LaunchTest, AProgramThatCannotStartIsShownAndGivesTaskZero)
{
    // The desktop launcher on a program file that does not exist.
    os::setLauncher(nullptr);
    const QString missing = folder.path() + QStringLiteral("/no such program");
    // The call asks to wait, so this also covers that a start without a process returns instead of
    // waiting.
    EXPECT_EQ(LaunchProgram(missing, {}, vbNormalFocus, false), 0.0);
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].prompt, QStringLiteral("Error trying to launch application ") + missing);
    EXPECT_EQ(services.messages.shown[0].style, vb::vbCritical | vb::vbOKOnly);
    EXPECT_EQ(services.messages.shown[0].title, QStringLiteral("Main Menu"));
    // The closing line is logged after a failure too, so it does not by itself show that the
    // program ran.
    EXPECT_EQ(messages().last(), missing + QStringLiteral(" Process Complete"));
}

TEST_F(LaunchTest, WaitsForTheStartedProgramUnlessToldNotTo)
{
    os::setLauncher(nullptr);
    // The active window shows "Processing..." while the program runs.
    vb::Form window(QStringLiteral("frmWaiting"));
    auto* bar = new vb::StatusBar(&window);
    window.setStatusBar(bar);
    window.addControl(bar, QStringLiteral("StatusBar1"));
    window.show();
    window.activateWindow();
    // Makes the window active without relying on a window manager to give it the focus; the launch
    // puts its status text on the active form.
    QApplication::setActiveWindow(&window);
    ASSERT_EQ(vb::Form::activeForm(), &window);

    // The started program ends only when the test lets it ("go"), and then leaves "done": whether the launch
    // waited shows in what exists when it returns, however slow the machine.
    const QString go = folder.path() + QStringLiteral("/go");
    const QString done = folder.path() + QStringLiteral("/done");
    // The loop gives up after 600 rounds of 0.05 seconds, about 30 seconds, and then writes "done"
    // anyway, so a failing test leaves no shell running for good.
    const QString body = QStringLiteral("i=0; while [ ! -e \"$0\" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done; : > \"$1\"");
    // With -c, the words after the script become $0 and $1, so here $0 is the "go" path and $1 the
    // "done" path.
    const QStringList script{QStringLiteral("-c"), body, go, done};
    // "go" comes once the window says it waits, from a thread: the launch blocks this one.
    const QString log = LogFilePath();
    std::thread release([&go, &log] {
        // Looks into the log every 20 ms for at most 30 seconds. When the time runs out "go" is
        // created all the same, so the blocked launch can return and the test fails by its checks
        // instead of hanging.
        for (QDeadlineTimer deadline(30000); !deadline.hasExpired(); QThread::msleep(20)) {
            QFile f(log);
            // The line break before the text and the colon after it tie the match to a whole
            // message at the start of a log line.
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains("\nProcessing...: ")) break;
        }
        // Opening for writing creates the empty file, and the temporary object closes it at the
        // end of the statement.
        QFile(go).open(QIODevice::WriteOnly);
    });
    EXPECT_GT(LaunchProgram(QStringLiteral("/bin/sh"), script, vbNormalFocus, false), 0.0);
    // Must be reached on each path, since destroying a thread that was not joined ends the whole
    // process. That is why the check before it is an EXPECT and not an ASSERT.
    release.join();
    EXPECT_TRUE(QFile::exists(done)) << "the launch came back before the program ended";
    // The script has blanks but is logged bare, because it already holds quotes. "Processing..."
    // has to come between the command line and the closing line.
    EXPECT_EQ(messages().mid(messages().size() - 4),
              (QStringList{QStringLiteral("/bin/sh Process Started"),
                           QStringLiteral("/bin/sh -c ") + body + QLatin1Char(' ') + go + QLatin1Char(' ') + done,
                           QStringLiteral("Processing..."), QStringLiteral("/bin/sh Process Complete")}));

    // Not waiting: back while the program still waits for "go".
    QFile::remove(go);
    // Both files are left from the first run. With "go" still there the script would end at once,
    // and a "done" file would say nothing about waiting.
    QFile::remove(done);
    EXPECT_GT(LaunchProgram(QStringLiteral("/bin/sh"), script, vbNormalFocus, true), 0.0);
    EXPECT_FALSE(QFile::exists(done));
    EXPECT_NE(messages().last(), QStringLiteral("Processing...")) << "nothing was waited for";
    ASSERT_TRUE(QFile(go).open(QIODevice::WriteOnly));
    // Waits for the script to finish, within a limit, because it still writes into the test's
    // folder.
    QDeadlineTimer ends(30000);
    while (!QFile::exists(done) && !ends.hasExpired()) QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(done)) << "the program started without waiting never ended";

    // A program that has ended: back without waiting for anything, and no status text.
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(ended.waitForStarted());
    // Taken while the process is known to QProcess, which gives 0 once it has finished.
    // waitForFinished also collects the ended child, so the id no longer names a process.
    const qint64 pid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    const QStringList before = messages();
    QElapsedTimer clock;
    clock.start();
    WaitForTerm1(double(pid));
    // Zero and -1 are no process ids: to POSIX calls such as kill they mean the caller's own group
    // and every process it may signal. Both must return at once.
    WaitForTerm1(0);
    WaitForTerm1(-1);
    // The limit is wide so that a slow machine passes; only a real hang goes over it.
    EXPECT_LT(clock.elapsed(), 20000) << "a wait for a program that has ended hangs";
    EXPECT_EQ(messages(), before);
}

TEST_F(LaunchTest, DocumentsAndWebPagesOpenThroughTheDesktopAndOnlyOverHttp)
{
    const QString manual = writeFile(QStringLiteral("docs/user manual.PDF"), QStringLiteral("%PDF"));
    const struct {
        QString target;
        QString opened; // empty: nothing is opened
        QString message;
    } cases[] = {
        {manual, manual, {}},
        {QStringLiteral("https://www.example.org/a b"), QStringLiteral("https://www.example.org/a%20b"), {}},
        {QStringLiteral("http://www.example.org"), QStringLiteral("http://www.example.org"), {}},
        {QStringLiteral("www.example.org"), QStringLiteral("http://www.example.org"), {}},
        {QStringLiteral("file:///etc/passwd"), {}, QStringLiteral("Only web addresses that begin with http:// or https:// can be opened:\r\nfile:///etc/passwd")},
        {QStringLiteral("smb://server/share/setup"), {}, QStringLiteral("Only web addresses that begin with http:// or https:// can be opened:\r\nsmb://server/share/setup")},
        {QStringLiteral("javascript:alert(1)"), {}, QStringLiteral("Only web addresses that begin with http:// or https:// can be opened:\r\njavascript:alert(1)")},
        {folder.path() + QStringLiteral("/RELEASE.PDF"), {}, QStringLiteral("Unable to open ") + folder.path() + QStringLiteral("/RELEASE.PDF")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        recorder.calls.clear();
        services.messages.shown.clear();
        ShellOpenDocument(c.target, nullptr);
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(recorder.calls.isEmpty());
        } else {
            ASSERT_EQ(recorder.calls.size(), 1);
            EXPECT_EQ(recorder.calls[0], (StartRecorder::Call{QStringLiteral("open"), c.opened, {}}));
        }
        // The whole list is compared, so an extra message fails as well as a missing one.
        EXPECT_EQ(prompts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }

    // The desktop's handler failing is shown too.
    recorder.opens = false;
    services.messages.shown.clear();
    ShellOpenDocument(QStringLiteral("https://www.example.org"), nullptr);
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Unable to open https://www.example.org")});
    EXPECT_EQ(services.messages.shown[0].style, vb::vbExclamation | vb::vbOKOnly);
}

// The links of the settings and of a data file are web pages only: a local file, even one that exists (the
// program itself, a private file), is never handed to the desktop's opener.
TEST_F(LaunchTest, WebLinksOpenOnlyHttpAndHttpsPages)
{
    // The file exists and is executable, so its refusal below comes from the form of the link and
    // not from a missing target.
    const QString program = writeFile(QStringLiteral("ReserveStudy"), QStringLiteral("#!/bin/sh\n"), true);
    const QString refusal = QStringLiteral("Only web addresses that begin with http:// or https:// can be opened:\r\n");
    const struct {
        QString link;
        QString opened; // empty: nothing is opened
        QString message;
    } cases[] = {
        {QStringLiteral("https://www.example.org/reserve"), QStringLiteral("https://www.example.org/reserve"), {}},
        {QStringLiteral(" www.example.org "), QStringLiteral("http://www.example.org"), {}},
        {QStringLiteral("file:///etc/passwd"), {}, refusal + QStringLiteral("file:///etc/passwd")},
        {QStringLiteral("/etc/passwd"), {}, refusal + QStringLiteral("/etc/passwd")},
        {program, {}, refusal + program},
        {QStringLiteral("file://") + program, {}, refusal + QStringLiteral("file://") + program},
        {QStringLiteral("ftp://example.org/x"), {}, refusal + QStringLiteral("ftp://example.org/x")},
        {QString(), {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        recorder.calls.clear();
        services.messages.shown.clear();
        ShellOpenWebAddress(c.link, nullptr);
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(recorder.calls.isEmpty());
        } else {
            ASSERT_EQ(recorder.calls.size(), 1);
            EXPECT_EQ(recorder.calls[0], (StartRecorder::Call{QStringLiteral("open"), c.opened, {}}));
        }
        EXPECT_EQ(prompts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

namespace {

// A desktop of its own: configuration and data folders with the associations the test writes. The desktop's
// tools name an application only when its program is on the path, so the entries start "cat".
class AssociationTest : public LaunchTest {
protected:
    void SetUp() override
    {
        LaunchTest::SetUp();
        // Comes after the base SetUp, because the private folders are made inside the test's own
        // folder.
        UsePrivateDesktop(environment, folder.path());
    }
    // An association takes two files: the list names viewer.desktop for the media type, and the
    // entry of that name says what to run. Calling it again overwrites both, so one association
    // exists at a time.
    void associate(const QString& mimeType)
    {
        writeFile(QStringLiteral("config/mimeapps.list"),
                  QStringLiteral("[Default Applications]\n") + mimeType + QStringLiteral("=viewer.desktop;\n"));
        writeFile(QStringLiteral("data/applications/viewer.desktop"),
                  QStringLiteral("[Desktop Entry]\nType=Application\nName=Viewer\nExec=cat %f\n"));
    }
};

} // namespace

TEST_F(AssociationTest, TheDesktopsOpenerStartsTheRegisteredProgramOnTheDocument)
{
    const QString document = QStringLiteral("/home/u/user manual.PDF");
    associate(QStringLiteral("application/pdf"));
    // The extension is first turned into a media type, application/pdf, which is then looked up in
    // the list written above.
    EXPECT_EQ(os::DefaultApplication(QStringLiteral("pdf")), QStringLiteral("viewer.desktop"));
    EXPECT_TRUE(OpenWithAssociatedProgram(QStringLiteral("PDF"), document, true));
    ASSERT_EQ(recorder.calls.size(), 1);
    // The registered entry only decides whether to go ahead. What is started is xdg-open with the
    // document, not the entry's "cat". The kind was given as "PDF", so its case does not matter.
    EXPECT_EQ(recorder.calls[0], (StartRecorder::Call{QStringLiteral("process"), QStringLiteral("xdg-open"), {document}}));
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(AssociationTest, NoRegisteredProgramOrNoDocument)
{
    // Nothing registered for text files: False without a message (the caller has its own notice).
    associate(QStringLiteral("application/pdf"));
    EXPECT_FALSE(OpenWithAssociatedProgram(QStringLiteral("TXT"), QStringLiteral("/x/License.txt"), true));
    EXPECT_FALSE(OpenWithAssociatedProgram(QString(), QStringLiteral("/x/License.txt"), true));
    // A registered program and no document: True, nothing started.
    EXPECT_TRUE(OpenWithAssociatedProgram(QStringLiteral("pdf"), QString(), true));
    EXPECT_TRUE(recorder.calls.isEmpty());
    EXPECT_TRUE(services.messages.shown.isEmpty());

    // An entry whose program is not installed names no application.
    writeFile(QStringLiteral("data/applications/viewer.desktop"),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Viewer\nExec=no-such-viewer %f\n"));
    // The list still names viewer.desktop for PDF; only the program in the entry has changed, so
    // that alone turns the answer to False.
    EXPECT_FALSE(OpenWithAssociatedProgram(QStringLiteral("PDF"), QStringLiteral("/x/RELEASE.PDF"), true));
    EXPECT_TRUE(recorder.calls.isEmpty());
}

TEST_F(AssociationTest, AProgramThatCannotStartShowsBothMessages)
{
    associate(QStringLiteral("application/pdf"));
    // A process id of zero is how the launcher reports a failed start.
    recorder.pid = 0;
    EXPECT_FALSE(OpenWithAssociatedProgram(QStringLiteral("PDF"), QStringLiteral("/d/RELEASE.PDF"), true));
    // One call is expected to show the same text twice, so the two entries are no slip in the
    // list.
    EXPECT_EQ(prompts(), (QStringList{QStringLiteral("Error trying to launch application xdg-open"),
                                      QStringLiteral("Error trying to launch application xdg-open")}));
    EXPECT_EQ(messages().mid(messages().size() - 3),
              (QStringList{QStringLiteral("xdg-open Process Started"), QStringLiteral("xdg-open /d/RELEASE.PDF"),
                           QStringLiteral("xdg-open Process Complete")}));
}

TEST_F(LaunchTest, TheCalculatorIsTheFirstDesktopCalculatorOnThePath)
{
    const QString bin = folder.path() + QStringLiteral("/bin");
    // The path holds this one folder, so calculators installed on the machine cannot affect the
    // result.
    environment.set("PATH", bin);
    const QString xcalc = writeFile(QStringLiteral("bin/xcalc"), QStringLiteral("#!/bin/sh\n"), true);
    EXPECT_EQ(FindWindowsProgram(QStringLiteral("CALC.EXE"), false), xcalc);
    // Both programs now lie in the same folder, so the choice follows the order of the names
    // looked for and not the order of folders.
    const QString kcalc = writeFile(QStringLiteral("bin/kcalc"), QStringLiteral("#!/bin/sh\n"), true);
    EXPECT_EQ(FindWindowsProgram(QStringLiteral("calc.exe"), false), kcalc) << "kcalc comes before xcalc";
    // A file without the execute bit is passed over, and kcalc remains the answer.
    writeFile(QStringLiteral("bin/gnome-calculator"), QStringLiteral("not executable"));
    EXPECT_EQ(FindWindowsProgram(QStringLiteral("CALC.EXE"), true), kcalc);
    EXPECT_TRUE(services.messages.shown.isEmpty());

    QFile::remove(xcalc);
    QFile::remove(kcalc);
    // The file that cannot be executed is now the only one left on the path, and it still does not
    // count. The second argument, true, suppresses the message.
    EXPECT_TRUE(FindWindowsProgram(QStringLiteral("CALC.EXE"), true).isEmpty());
    EXPECT_TRUE(services.messages.shown.isEmpty()) << "quiet";
    services.messages.script({vb::vbOK});
    // Cleared first, so that vbOK afterwards can only be the answer to the box scripted above.
    gintReturn = 0;
    EXPECT_TRUE(FindWindowsProgram(QStringLiteral("CALC.EXE"), false).isEmpty());
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].prompt,
              QStringLiteral("Unable to locate 'CALC.EXE' on the program search path\r\nProcess terminated"));
    EXPECT_EQ(services.messages.shown[0].style, vb::vbCritical | vb::vbOKOnly);
    EXPECT_EQ(gintReturn, vb::vbOK);
}
