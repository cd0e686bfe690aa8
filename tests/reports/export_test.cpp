/*
 * Exports a recorded report to PDF and text files and checks where they go, what the user is asked
 * and what is refused. A scripted dialog stands in for the save dialog: it hands out prepared
 * answers in order and keeps the arguments of each request, while the recorded report logs that it
 * ran and which format it wrote. The fixture installs the dialog and points the per-user settings
 * into the test's folder before each test. Because the export remembers the folder chosen last,
 * the order of the calls within a test decides which folder is offered next.
 */
#include "ReportsFixture.h"

#include "reports/ReportExport.h"

#include "core/core.h"
#include "core/ControlSettings.h"

#include "platform/os/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace reports_test {
namespace {

// Answers save requests from a prepared list. Once the list is used up it returns an empty name,
// which the export takes as Cancel, so a test that sets no answers is a test of cancelling.
class ScriptedFileDialog : public ExportFileDialog {
public:
    QString chooseSaveFile(const QString& title, const QString& folder, const QString& filter,
                           const QString& initialName, const QString& defaultSuffix) override
    {
        // The tests read these by position: 0 title, 1 folder, 2 filter, 3 initial name, 4 default
        // suffix.
        asked << QStringList{title, folder, filter, initialName, defaultSuffix};
        // The dialog may change the current folder; the export must set it back.
        QDir::setCurrent(QDir::tempPath());
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QStringList answers;
    QList<QStringList> asked;
};

class ReportExportTest : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        SetExportFileDialog(&dialog);
        // The control database's path is also one of the names that the refusal test offers as an
        // export target.
        gstrControlDBFile = gstrAppDir + QStringLiteral("ReserveStudy.CFG");
        report = std::make_unique<RecordedReport>(QStringLiteral("rptSummary"), layouts, QStringList{});
        // Taken before any dialog runs, since the scripted one moves the current folder.
        folderBefore = QDir::currentPath();
        // The folder chosen last is a per-user setting: this test's own.
        os::SetConfigFolder(gstrAppDir + QStringLiteral("config"));
    }
    void TearDown() override
    {
        os::SetConfigFolder(QString());
        // The report was built on the fixture's layouts, so it goes before the base class takes
        // those down.
        report.reset();
        QDir::setCurrent(folderBefore);
        ReportsTest::TearDown();
    }
    // The log of the first layout. It is not cleared between exports, so two exports in one test
    // show up one after the other.
    QStringList outputs() const { return layouts->at(0).outputs; }
    static QByteArray contents(const QString& path)
    {
        // A file that cannot be opened reads as empty, so comparing with a non-empty text also
        // proves that the file exists.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    ScriptedFileDialog dialog;
    std::unique_ptr<RecordedReport> report;
    QString folderBefore;
};

TEST_F(ReportExportTest, TheChosenFileGetsTheReportThroughASaveDialog)
{
    const QString pdf = gstrAppDir + QStringLiteral("Harbor Point.pdf");
    const QString text = gstrAppDir + QStringLiteral("Harbor Point.TXT");
    dialog.answers = {pdf, text};
    // Read before the first export, because choosing a file changes the folder that is offered
    // afterwards.
    const QString offered = ExportFolder();
    EXPECT_TRUE(CreatePDFFile(*report, false, QString()));
    EXPECT_TRUE(CreateTextFile(*report, QString()));
    EXPECT_EQ(contents(pdf), QByteArray("%PDF-1.4 recorded\n"));
    EXPECT_EQ(contents(text), QByteArray("recorded text\n"));
    // The report is run afresh for each file, and before the file is written.
    EXPECT_EQ(outputs(), (QStringList{"run", "pdf", "run", "text"}));
    ASSERT_EQ(dialog.asked.size(), 2);
    EXPECT_EQ(dialog.asked[0], (QStringList{"Select Output File Name", offered, "PDF Files (*.pdf);;All Files (*)",
                                            "ReserveStudy.pdf", "PDF"}));
    // The PDF was saved in gstrAppDir, so the second dialog opens there instead of in the folder
    // offered first.
    EXPECT_EQ(dialog.asked[1][1], gstrAppDir) << "the folder the user chose before";
    EXPECT_EQ(dialog.asked[1][3], QStringLiteral("ReserveStudy.TXT"));
    // The scripted dialog left the current folder at the temporary one, so this holds only if the
    // export put it back.
    EXPECT_EQ(QDir::currentPath(), folderBefore);
    EXPECT_TRUE(services.messages.shown.isEmpty());

    // A given name or the default name asks nothing; the default name lies in the folder chosen before.
    EXPECT_TRUE(CreatePDFFile(*report, true, QString()));
    EXPECT_TRUE(QFileInfo::exists(gstrAppDir + QStringLiteral("ReserveStudy.pdf")));
    EXPECT_TRUE(CreateTextFile(*report, gstrAppDir + QStringLiteral("given.txt")));
    EXPECT_TRUE(QFileInfo::exists(gstrAppDir + QStringLiteral("given.txt")));
    // Still the two requests from the first half: neither the default name nor the given one
    // opened a dialog.
    EXPECT_EQ(dialog.asked.size(), 2);
}

// Exports are offered in the user's documents folder ($XDG_DOCUMENTS_DIR of the desktop's user-dirs.dirs), not
// in the program's data folder, until the user has chosen a folder; a chosen folder that is gone falls back.
TEST_F(ReportExportTest, OfferedInTheDocumentsFolderUntilTheUserChoseAnother)
{
    // A home folder of the test's own, removed with everything in it when the test ends.
    QTemporaryDir home;
    const QString documents = home.path() + QStringLiteral("/Papers");
    ASSERT_TRUE(QDir().mkpath(documents));
    ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/config")));
    QFile dirs(home.path() + QStringLiteral("/config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n");
    dirs.close();
    // The variable belongs to the whole process, so its old value is kept to be put back after the
    // exports.
    const QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());

    const QString elsewhere = gstrAppDir + QStringLiteral("chosen/");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // Two answers for three requests: the third is cancelled and writes nothing, but the folder it
    // offered is still recorded.
    dialog.answers = {elsewhere + QStringLiteral("first.pdf"), elsewhere + QStringLiteral("second.pdf")};
    EXPECT_TRUE(CreatePDFFile(*report, false, QString()));
    EXPECT_TRUE(CreatePDFFile(*report, false, QString()));
    // The remembered folder must be gone before the third export asks for a name.
    ASSERT_TRUE(QDir(elsewhere).removeRecursively());
    EXPECT_FALSE(CreateTextFile(*report, QString()));
    // Put back before the ASSERT below, which would leave the function. A null value means that
    // the variable was not set, so it is removed instead of being set to empty.
    if (configBefore.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", configBefore);

    ASSERT_EQ(dialog.asked.size(), 3);
    EXPECT_EQ(dialog.asked[0][1], documents + QStringLiteral("/"));
    EXPECT_EQ(dialog.asked[1][1], elsewhere);
    EXPECT_EQ(dialog.asked[2][1], documents + QStringLiteral("/")) << "the folder chosen before is gone";
}

TEST_F(ReportExportTest, CancelWritesNothingAfterTheReportHasRun)
{
    EXPECT_FALSE(CreatePDFFile(*report, false, QString()));
    EXPECT_FALSE(CreateTextFile(*report, QString()));
    // The report runs before the name is asked for, so a cancelled export leaves a run in the log
    // but no pdf or text.
    EXPECT_EQ(outputs(), (QStringList{"run", "run"}));
    EXPECT_EQ(QDir(gstrAppDir).entryList({"*.pdf", "*.TXT"}, QDir::Files), QStringList());
    EXPECT_EQ(QDir::currentPath(), folderBefore);
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(ReportExportTest, TheProgramsOwnFilesAreRefusedAndAskedForAgain)
{
    os::SetConfigFolder(gstrAppDir + QStringLiteral("config"));
    QDir().mkpath(gstrAppDir + QStringLiteral("config"));
    // Kept to show at the end that the refused control database was not overwritten.
    const QByteArray control = contents(gstrControlDBFile);
    const QString good = gstrAppDir + QStringLiteral("study.pdf");
    // Five names of the program's own, then a usable one. The "./" in the third shows that a path
    // is recognised even when it is spelled differently. Each refusal brings one message and
    // another dialog, so a single call works through the whole list.
    dialog.answers = {gstrControlDBFile, gstrDataDir, gstrAppDir + QStringLiteral("./ReserveStudy.ini"),
                      gstrAppDir + QStringLiteral("ReserveStudy.log"), gstrAppDir + QStringLiteral("config/Hive.ini"),
                      good};
    EXPECT_TRUE(CreatePDFFile(*report, false, QString()));
    os::SetConfigFolder(QString());
    EXPECT_EQ(services.messages.shown.size(), 5);
    for (const auto& shown : services.messages.shown)
        EXPECT_TRUE(shown.prompt.contains(QStringLiteral("belongs to the program itself"))) << shown.prompt.toStdString();
    EXPECT_EQ(contents(gstrControlDBFile), control);
    EXPECT_EQ(contents(good), QByteArray("%PDF-1.4 recorded\n"));

    // A given name is refused the same way, without a dialog.
    services.messages.shown.clear();
    // With a name given by the caller there is nobody to ask again: one message, and the call
    // fails.
    EXPECT_FALSE(CreateTextFile(*report, gstrDataDir));
    EXPECT_EQ(services.messages.shown.size(), 1);
}

TEST_F(ReportExportTest, AFileThatCannotBeWrittenIsReportedAndTheOldOneKept)
{
    const QString existing = gstrAppDir + QStringLiteral("kept.pdf");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // The export does not create a missing folder; it reports that the file could not be written
    // and returns false.
    dialog.answers = {gstrAppDir + QStringLiteral("no such folder/report.pdf")};
    EXPECT_FALSE(CreatePDFFile(*report, false, QString()));
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_TRUE(services.messages.shown[0].prompt.startsWith(QStringLiteral("The report could not be written to ")));
    EXPECT_EQ(services.messages.shown[0].style, vb::vbExclamation);
    EXPECT_EQ(QDir::currentPath(), folderBefore);

    // A folder in place of the file.
    services.messages.shown.clear();
    QDir().mkpath(gstrAppDir + QStringLiteral("a folder.pdf"));
    // The name is given, so no dialog is involved, and the write itself must fail because a folder
    // already has that name.
    EXPECT_FALSE(CreatePDFFile(*report, false, gstrAppDir + QStringLiteral("a folder.pdf")));
    EXPECT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(contents(existing), QByteArray("old"));
}

} // namespace
} // namespace reports_test
