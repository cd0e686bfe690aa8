// Printing through a real print server: the ctest fixture "cups" starts a private cupsd with a cups-pdf
// queue as its default printer, and a report printed without the dialog must arrive there as a PDF job; a
// second queue of that server does not accept jobs.
// Its own test binary, so that only it waits for that fixture.
#include "ReportFixture.h"
#include "support/TestServices.h"

#include "platform/vb/VBError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

using namespace report_test;

namespace {

QMap<QString, QString> serverEnv()
{
    QMap<QString, QString> env;
    QFile f(QStringLiteral(RS_TEST_BUILD_DIR "/cups/server.env"));
    if (!f.open(QIODevice::ReadOnly)) return env;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.contains('=')) env[QString::fromUtf8(line.left(line.indexOf('=')))] = QString::fromUtf8(line.mid(line.indexOf('=') + 1));
    return env;
}

} // namespace

TEST(ReportCupsPrinting, AReportPrintedWithoutTheDialogReachesTheDefaultPrinterAsOneJob)
{
    const auto env = serverEnv();
    ASSERT_TRUE(env.contains("CUPS_SERVER")) << "the print server fixture did not start";
    qputenv("CUPS_SERVER", env["CUPS_SERVER"].toUtf8());
    ASSERT_EQ(QPrinterInfo::defaultPrinterName(), env["PRINTER"]);

    ItemsDatabase db(50);
    ItemsReport r;
    r.dataControl().setConnection(db.connection);
    r.dataControl().setSource("SELECT * FROM Items ORDER BY ID");
    r.Tag = QStringLiteral("rsreport%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(r.PrintReport(false));

    // cups-pdf names the file after the job's title.
    const QDir out(env["OUTPUT"]);
    QString job;
    for (QDeadlineTimer deadline(120000); job.isEmpty() && !deadline.hasExpired(); QThread::msleep(200)) {
        const QStringList found = out.entryList({r.Tag + "*.pdf"}, QDir::Files);
        if (!found.isEmpty() && QFileInfo(out.filePath(found.first())).size() > 0) job = out.filePath(found.first());
    }
    ASSERT_FALSE(job.isEmpty()) << "no job arrived in " << env["OUTPUT"].toStdString();
    // The backend may still be writing the file: it is read once it is a whole PDF, its end-of-file mark written.
    // The backend distils the job again, so its texts lose their character map: count the pages instead.
    QString printed;
    for (QDeadlineTimer deadline(60000); !deadline.hasExpired(); QThread::msleep(200)) {
        QFile file(job);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(qMax<qint64>(0, file.size() - 1024)) ||
            !file.readAll().contains("%%EOF"))
            continue;
        QProcess info;
        info.start("pdfinfo", {job});
        ASSERT_TRUE(info.waitForFinished(30000));
        printed = QString::fromUtf8(info.readAllStandardOutput());
        if (info.exitCode() == 0 && printed.contains("Pages:")) break;
    }
    EXPECT_TRUE(printed.contains(QRegularExpression("Pages:\\s+2\\b"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains("612 x 792 pts")) << printed.toStdString();
    QFile::remove(job);
}

// A queue that does not accept jobs (cupsreject) takes the job to the end of the painter and refuses it there:
// the user is told which printer and why, and the request ends as a cancelled one, not as a printed report.
TEST(ReportCupsPrinting, AQueueThatRefusesJobsIsToldAndTheReportIsNotTakenForPrinted)
{
    const auto env = serverEnv();
    ASSERT_TRUE(env.contains("REFUSING")) << "the print server fixture did not start";
    qputenv("CUPS_SERVER", env["CUPS_SERVER"].toUtf8());
    const QByteArray defaultBefore = qgetenv("PRINTER");
    qputenv("PRINTER", env["REFUSING"].toUtf8()); // the print library's default destination
    ASSERT_EQ(QPrinterInfo::defaultPrinterName(), env["REFUSING"]);

    testing_support::ServiceScope services;
    ItemsDatabase db(10);
    ItemsReport r;
    r.dataControl().setConnection(db.connection);
    r.dataControl().setSource("SELECT * FROM Items ORDER BY ID");
    r.Tag = QStringLiteral("rsrefused%1").arg(QCoreApplication::applicationPid());
    const bool printed = r.PrintReport(false);

    // Straight onto a printer of that queue, the refusal is the printing error.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(env["REFUSING"]);
    try {
        r.printTo(printer);
        ADD_FAILURE() << "the refused job raised nothing";
    } catch (const vb::VBError& e) {
        EXPECT_EQ(e.number(), 482);
        EXPECT_TRUE(e.description().contains("not accepting jobs")) << e.description().toStdString();
    }
    if (defaultBefore.isEmpty()) qunsetenv("PRINTER");
    else qputenv("PRINTER", defaultBefore);

    EXPECT_FALSE(printed);
    ASSERT_EQ(services.messages.shown.size(), 1);
    const QString said = services.messages.shown[0].prompt;
    EXPECT_TRUE(said.startsWith("The printer " + env["REFUSING"] + " did not take the report.")) << said.toStdString();
    EXPECT_TRUE(said.contains("is not accepting jobs")) << said.toStdString();
    EXPECT_TRUE(said.contains("The report was not printed.")) << said.toStdString();
    EXPECT_EQ(services.messages.shown[0].style, vb::vbExclamation | vb::vbOKOnly);
    EXPECT_TRUE(QDir(env["OUTPUT"]).entryList({r.Tag + "*"}, QDir::Files).isEmpty());
}
