// The help the build ships: every window's help context number (from the field rules or the window's design)
// leads to a page of the collection, the pages link only to pages that exist, and the user manual and the
// release notes are PDF documents that hold their topics.
#include "core/core.h"
#include "shell/HelpTopics.h"
#include "shell/frmHelp.h"
#include "shell/shell.h"
#include "support/MainWindowDatabases.h"
#include "support/TestServices.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QDate>
#include <QLocale>
#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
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

// Every topic's page carries the topic's title, which the help window shows.
TEST(ShippedHelp, EveryTopicsPageIsTitledWithItsTopic)
{
    const QStringList headings = topicHeadings();
    const QDir dir(kProgramDir + QStringLiteral("/HelpFiles"));
    QStringList titles;
    for (const QString& page : dir.entryList({QStringLiteral("*.html")}, QDir::Files)) {
        if (page == QStringLiteral("ReserveStudy.html")) continue;
        QTextDocument doc;
        doc.setHtml(readText(dir.filePath(page)));
        titles << doc.metaInformation(QTextDocument::DocumentTitle);
    }
    titles.sort();
    QStringList expected = headings;
    expected.sort();
    EXPECT_EQ(titles.join(QStringLiteral(", ")).toStdString(), expected.join(QStringLiteral(", ")).toStdString());
}

// The help window names the topic it shows, as the page's title gives it.
TEST(ShippedHelp, TheHelpWindowNamesTheTopicOnShow)
{
    testing_support::ServiceScope services;
    gstrTitle = QStringLiteral("Reserve Study");
    frmHelp help(kContents, nullptr);
    help.showPage(kProgramDir + QStringLiteral("/HelpFiles/search.html"));
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Reserve Study - Help: Search window"));
    help.showPage(kContents);
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Reserve Study - Help"));
}

// Under a dark scheme the pages' links and text take the running palette's colours, also when the scheme changes
// while a page is on show: the pages carry no colour of their own.
TEST(ShippedHelp, LinksAndTextTakeTheRunningSchemesColours)
{
    testing_support::ServiceScope services;
    const QPalette before = QApplication::palette();
    struct Restore {
        QPalette palette;
        ~Restore() { QApplication::setPalette(palette); }
    } restore{before};
    const auto scheme = [](QColor window, QColor text, QColor link) {
        QPalette p;
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            p.setColor(group, QPalette::Window, window);
            p.setColor(group, QPalette::Base, window);
            p.setColor(group, QPalette::Text, text);
            p.setColor(group, QPalette::WindowText, text);
            p.setColor(group, QPalette::Link, link);
        }
        return p;
    };
    // The colours of the page's runs: links apart from the rest.
    const auto colours = [](const QTextDocument* doc, QSet<QRgb>* links, QSet<QRgb>* text, int* linkCount) {
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                const bool link = f.isAnchor() && !f.anchorHref().isEmpty();
                *linkCount += link;
                if (f.hasProperty(QTextFormat::ForegroundBrush)) (link ? links : text)->insert(f.foreground().color().rgb());
            }
        }
    };
    QApplication::setPalette(scheme(QColor(30, 30, 30), QColor(235, 235, 235), QColor(90, 170, 255)));
    frmHelp help(kContents, nullptr);
    help.showPage(kProgramDir + QStringLiteral("/HelpFiles/main_window.html"));
    QSet<QRgb> links, text;
    int count = 0;
    colours(help.browser()->document(), &links, &text, &count);
    EXPECT_GT(count, 3) << "the page has links";
    EXPECT_EQ(links, QSet<QRgb>{QColor(90, 170, 255).rgb()});
    EXPECT_TRUE(text.isEmpty()) << "text is drawn in the scheme's text colour";

    QApplication::setPalette(scheme(QColor(40, 20, 20), QColor(250, 250, 250), QColor(255, 200, 80)));
    // A running application tells every window of the change; the tests' application never started its loop.
    QEvent changed(QEvent::ApplicationPaletteChange);
    QApplication::sendEvent(&help, &changed);
    links.clear();
    text.clear();
    count = 0;
    colours(help.browser()->document(), &links, &text, &count);
    EXPECT_EQ(links, QSet<QRgb>{QColor(255, 200, 80).rgb()}) << "the page is read again in the new scheme";
    EXPECT_EQ(QFileInfo(help.currentPage()).fileName(), QStringLiteral("main_window.html"));
}

// The manual as a reader takes it: getting started first, the contents giving the page each topic begins on, and
// every link a jump to a page of the manual itself, which the contents' links take to those pages.
TEST(ShippedHelp, TheManualsContentsGivePagesAndEveryLinkLeadsInsideIt)
{
    const QString path = kProgramDir + QStringLiteral("/ReserveStudy.PDF");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString pdf = QString::fromLatin1(file.readAll());
    const QStringList headings = topicHeadings();
    ASSERT_EQ(headings.value(0), QStringLiteral("Getting started"));

    // Page objects in the order of the pages.
    QStringList pageObjects;
    static const QRegularExpression pageObject(QStringLiteral("\n(\\d+) 0 obj\n<<\n/Type /Page\n"));
    for (auto it = pageObject.globalMatch(pdf); it.hasNext();) pageObjects << it.next().captured(1);
    ASSERT_GT(pageObjects.size(), headings.size());

    // Every link annotation: a jump to a page of this document, or a web address; never a file of the sources.
    static const QRegularExpression action(QStringLiteral("/Subtype /Link\n.*?/A <<\n/Type /Action\n/S /(\\w+)\n"
                                                          "(?:/D \\[(\\d+) 0 R /XYZ [\\d.]+ [\\d.]+ 0\\]|/URI \\(([^)]*)\\))"),
                                      QRegularExpression::DotMatchesEverythingOption);
    QList<int> firstPageTargets; // the jumps of the contents page, in the order of the file
    const qsizetype firstPageAt = pdf.indexOf(QStringLiteral("/Type /Page\n"));
    int jumps = 0;
    for (auto it = action.globalMatch(pdf); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1) == QStringLiteral("URI")) {
            EXPECT_TRUE(m.captured(3).startsWith(QStringLiteral("https://"))) << m.captured(3).toStdString();
            continue;
        }
        ASSERT_EQ(m.captured(1), QStringLiteral("GoTo"));
        const qsizetype page = pageObjects.indexOf(m.captured(2));
        EXPECT_GE(page, 0) << "a jump to object " << m.captured(2).toStdString() << ", which is no page";
        ++jumps;
        if (m.capturedStart() < firstPageAt) firstPageTargets << int(page + 1);
    }
    EXPECT_EQ(pdf.count(QStringLiteral("/Subtype /Link")), jumps + pdf.count(QStringLiteral("/S /URI")));
    EXPECT_GE(jumps, headings.size() + 25) << "the contents and the topics' cross-references";

    // The contents: each topic with its page number, and the topic's heading heads that page.
    const QString contents = pdfText(path).section(QLatin1Char('\f'), 0, 0);
    QList<int> pages;
    for (const QString& heading : headings) {
        const QRegularExpression line(QStringLiteral("^\\s*") + QRegularExpression::escape(heading) +
                                          QStringLiteral("\\s+(\\d+)\\s*$"),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = line.match(contents);
        ASSERT_TRUE(m.hasMatch()) << heading.toStdString() << " has no page in the contents";
        pages << m.captured(1).toInt();
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), m.captured(1), QStringLiteral("-l"), m.captured(1),
                                              path, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).trimmed().startsWith(heading))
            << heading.toStdString() << " does not begin page " << m.captured(1).toStdString();
    }
    EXPECT_EQ(firstPageTargets, pages);
}

// The release notes name the release, its date, what it does and what it does not do; both documents carry the
// release's date, not the build's.
TEST(ShippedHelp, TheReleaseNotesNameTheReleaseAndItsLimits)
{
    const QString release = pdfText(kProgramDir + QStringLiteral("/RELEASE.PDF"));
    static const QRegularExpression named(QStringLiteral("Version (\\d+\\.\\d\\d\\.\\d{4}), released (\\w+ \\d+, \\d{4})"));
    const QRegularExpressionMatch m = named.match(release);
    ASSERT_TRUE(m.hasMatch()) << release.left(300).toStdString();
    const QDate date = QLocale::c().toDate(m.captured(2), QStringLiteral("MMMM d, yyyy"));
    ASSERT_TRUE(date.isValid()) << m.captured(2).toStdString();
    for (const char* words : {"What this release does", "Known limits", "Oracle", "update check"})
        EXPECT_TRUE(release.contains(QLatin1String(words))) << words;

    for (const char* name : {"/ReserveStudy.PDF", "/RELEASE.PDF"}) {
        QFile file(kProgramDir + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.contains("/CreationDate (D:" + date.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "120000"))
            << name;
    }
}

} // namespace
