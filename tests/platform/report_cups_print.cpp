// Printing through a real print server: the ctest fixture "cups" starts a private cupsd with a cups-pdf
// queue as its default printer, and a report printed without the dialog must arrive there as a PDF job.
// Its own test binary, so that only it waits for that fixture.
#include "ReportFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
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
