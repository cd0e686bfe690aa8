// The help the build ships: every window's help context number (from the field rules or the window's design)
// leads to a page of the collection, the pages link only to pages that exist, and the user manual and the
// release notes are PDF documents that hold their topics.
#include "shell/HelpTopics.h"
#include "shell/shell.h"
#include "support/MainWindowDatabases.h"
#include "support/TestServices.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

const QString kProgramDir = QStringLiteral(RS_TEST_PROGRAM_DIR);
const QString kContents = kProgramDir + QStringLiteral("/HelpFiles/ReserveStudy.html");

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The page's text as a reader sees it.
QString pageText(const QString& page)
{
    QTextDocument doc;
    doc.setHtml(readText(page));
    return doc.toPlainText();
}

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The first heading of every topic source, in the order of contents.txt.
QStringList topicHeadings()
{
    QStringList headings;
    const QString sources = QStringLiteral(RS_TEST_SOURCE_DIR "/resources/help/");
    static const QRegularExpression line(QStringLiteral("^(\\d+)\\s+(\\S+\\.md)$"));
    static const QRegularExpression heading(QStringLiteral("^#\\s+(.+)$"), QRegularExpression::MultilineOption);
    for (const QString& text : readText(sources + QStringLiteral("contents.txt")).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(text.trimmed());
        if (!m.hasMatch()) continue;
        headings << heading.match(readText(sources + m.captured(2))).captured(1).trimmed();
    }
    return headings;
}

TEST(ShippedHelp, EveryWindowsHelpContextNumberLeadsToAnExistingTopic)
{
    testing_support::ServiceScope services;
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/rules.CFG");
    db::Connection::CreateDatabase(file);
    db::Connection control(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
    testing_support::RunResourceScript(control, QStringLiteral("control/40_FormFieldsDisabled.sql"));
    testing_support::RunResourceScript(control, QStringLiteral("control/41_FormFieldsDisabledAssociations.sql"));

    struct Expected {
        QString where;
        int number;
        QString heading; // the topic's first words
    };
    QList<Expected> numbers;
    // The data-entry windows carry theirs in the field rules: the window's own row and one per field.
    db::Recordset rs = control.OpenRecordset(QStringLiteral(
        "SELECT FormName, FieldName, TabNumber, HelpContextID FROM FormFieldsDisabled WHERE HelpContextID IS NOT NULL"));
    QSet<QString> forms;
    int fields = 0;
    for (; !rs.eof(); rs.MoveNext()) {
        const QString name = rs.value(QStringLiteral("FieldName")).toString();
        const QString form = rs.value(QStringLiteral("FormName")).toString();
        if (name == QStringLiteral("<FORM>")) forms.insert(form);
        else ++fields;
        numbers.append({form + QLatin1Char('.') + name, rs.value(QStringLiteral("HelpContextID")).toInt(), {}});
    }
    EXPECT_EQ(forms, (QSet<QString>{QStringLiteral("MainMenu"), QStringLiteral("frmAssociations")}));
    EXPECT_GT(fields, 30);

    // The preview's is given by the help; the other windows' are checked on the real windows with the main window.
    numbers.append({QStringLiteral("report preview"), HelpReportPreview, QStringLiteral("Report preview")});

    for (const Expected& e : numbers) {
        SCOPED_TRACE(e.where.toStdString() + " " + std::to_string(e.number));
        const QString page = HelpTopicPage(kContents, e.number);
        ASSERT_FALSE(page.isEmpty());
        const QString text = pageText(page);
        if (!e.heading.isEmpty()) {
            EXPECT_TRUE(text.contains(e.heading)) << text.left(200).toStdString();
        }
    }
    // A number no topic has finds no page (the help then opens at its contents).
    EXPECT_TRUE(HelpTopicPage(kContents, 4242).isEmpty());
    EXPECT_TRUE(HelpTopicPage(kContents, 0).isEmpty());
}

TEST(ShippedHelp, PagesLinkOnlyToPagesThatExist)
{
    const QDir dir(kProgramDir + QStringLiteral("/HelpFiles"));
    const QStringList pages = dir.entryList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_EQ(pages.size(), topicHeadings().size() + 1); // every topic and the contents page
    static const QRegularExpression link(QStringLiteral("href=\"([^\"#]*)(#[^\"]*)?\""));
    for (const QString& page : pages) {
        for (auto it = link.globalMatch(readText(dir.filePath(page))); it.hasNext();) {
            const QString target = it.next().captured(1);
            if (target.isEmpty()) continue;
            EXPECT_TRUE(QFileInfo::exists(dir.filePath(target))) << page.toStdString() << " -> " << target.toStdString();
        }
    }
}

TEST(ShippedHelp, TheManualHoldsEveryTopicAndTheReleaseNotesTheirTitle)
{
    const QString manual = pdfText(kProgramDir + QStringLiteral("/ReserveStudy.PDF"));
    ASSERT_FALSE(manual.isEmpty()) << "pdftotext could not read the manual";
    EXPECT_TRUE(manual.contains(QStringLiteral("Reserve Study User Manual")));
    const QStringList headings = topicHeadings();
    ASSERT_GT(headings.size(), 10);
    // Each heading stands in the list of contents and again where its topic begins, in the order of the list.
    qsizetype at = manual.indexOf(headings.last());
    ASSERT_GE(at, 0);
    for (const QString& heading : headings) {
        const qsizetype topic = manual.indexOf(heading, at + 1);
        EXPECT_GT(topic, at) << heading.toStdString();
        if (topic > at) at = topic;
    }
    // Figures the topics explain stand in it too.
    for (const char* words : {"Too High", "fully funded balance", "Interest after tax"})
        EXPECT_TRUE(manual.contains(QString::fromLatin1(words), Qt::CaseInsensitive)) << words;

    const QString release = pdfText(kProgramDir + QStringLiteral("/RELEASE.PDF"));
    EXPECT_TRUE(release.contains(QStringLiteral("Reserve Study Release Contents"))) << release.left(200).toStdString();
}

} // namespace
