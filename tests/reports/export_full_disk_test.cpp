// Report files meeting a disk that is full for real (a small tmpfs): the chosen file's disk and the temporary
// folder. The user is told the file could not be written, the program goes on, and what was there is kept.
#include "ReportsFixture.h"
#include "support/SmallDisk.h"

#include "report_layouts/CapturedLayout.h"
#include "reports/ReportExport.h"
#include "reports/reports.h"

#include "core/core.h"

#include <QDir>
#include <QFile>

namespace reports_test {
namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ReportFileOnAFullDisk : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        if (HasFatalFailure()) return;
        if (!disk.mounted()) GTEST_SKIP() << disk.reason().toStdString();
        load();
        tempBefore = qgetenv("TMPDIR");
    }
    void TearDown() override
    {
        if (tempBefore.isEmpty()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", tempBefore);
        ReportsTest::TearDown();
    }
    // The Reserve Funding Summary through the report preparation, as the Reports window asks for it, into the
    // file the user chose.
    void request(int outputMode, const QString& file)
    {
        services.messages.shown.clear();
        layout_capture::AnswerFile chosen(file);
        SetExportFileDialog(&chosen);
        gintOutputMode = outputMode;
        PrintReports(2, QStringLiteral("Reserve Funding Summary"));
        SetExportFileDialog(nullptr);
    }

    testing_support::SmallDisk disk{1024 * 1024};
    QByteArray tempBefore;
};

} // namespace

TEST_F(ReportFileOnAFullDisk, IsToldAsAFileThatCannotBeWrittenAndTheFileThereIsKept)
{
    struct Case {
        const char* name;
        int mode;
        const char* file;
    };
    for (const Case& c : {Case{"PDF", OutputModePDF, "summary.pdf"}, Case{"text", OutputModeText, "summary.TXT"}}) {
        SCOPED_TRACE(c.name);
        const QString file = disk.path() + QLatin1String(c.file);
        {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the report of last month");
        }
        disk.fill();

        EXPECT_NO_THROW(request(c.mode, file));

        ASSERT_EQ(services.messages.shown.size(), 1);
        const QString said = services.messages.shown[0].prompt;
        EXPECT_TRUE(said.startsWith(QStringLiteral("The report could not be written to ") + file))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("No space left on device"))) << said.toStdString();
        EXPECT_EQ(services.messages.shown[0].style, vb::vbExclamation | vb::vbOKOnly);
        EXPECT_EQ(contents(file), QByteArray("the report of last month"));
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral("filler"), QLatin1String(c.file)}));
        EXPECT_TRUE(logText().contains(QStringLiteral("Report Completed!")));

        // With room again, the same request writes the file.
        disk.empty();
        request(c.mode, file);
        EXPECT_TRUE(services.messages.shown.isEmpty());
        const QByteArray written = contents(file);
        EXPECT_TRUE(c.mode == OutputModePDF ? written.startsWith("%PDF-")
                                            : written.contains("Report - Reserve Funding Summary"))
            << written.left(40).toStdString();
        QFile::remove(file);
    }
}

// The file goes straight to its folder: a full temporary folder stops nothing.
TEST_F(ReportFileOnAFullDisk, AFullTemporaryFolderDoesNotStopTheFile)
{
    qputenv("TMPDIR", disk.path().toUtf8());
    disk.fill();
    const QString file = gstrAppDir + QStringLiteral("summary.pdf");

    EXPECT_NO_THROW(request(OutputModePDF, file));

    EXPECT_TRUE(services.messages.shown.isEmpty());
    const QByteArray written = contents(file);
    EXPECT_TRUE(written.startsWith("%PDF-"));
    EXPECT_TRUE(written.trimmed().endsWith("%%EOF"));
}

} // namespace reports_test
