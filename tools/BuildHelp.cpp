// Build tool: turns the help sources (Markdown topics listed in resources/help/contents.txt) into the program's
// help collection (one HTML page per topic and a contents page that names every topic's help context number),
// the user manual as one PDF of all topics, and the release notes PDF.
//
//   build_help --sources <dir> --help-dir <dir> --contents-name <file name> --manual <pdf>
//              --release <markdown> --release-pdf <pdf> --title <program title> --version <text>
//
// The contents page is what the program's help lookup reads: each topic is one line
//   <p><a name="context-NNNN" href="topic.html">Title</a></p>
// so a window's help context number finds its page without a separate map.
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>

namespace {

struct Topic {
    int context = 0;
    QString source; // file name of the Markdown source
    QString page;   // file name of the HTML page
    QString title;  // the source's first heading
    QString markdown;
};

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "build_help: %s\n", qPrintable(message));
    std::exit(1);
}

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) fail(QStringLiteral("cannot read ") + path);
    return QString::fromUtf8(file.readAll());
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("cannot write ") + path);
}

QString substitute(QString text, const QString& title, const QString& version)
{
    return text.replace(QStringLiteral("@TITLE@"), title).replace(QStringLiteral("@VERSION@"), version);
}

// contents.txt: one topic per line, "<help context number> <source file>"; '#' starts a comment.
QList<Topic> readContents(const QString& sources, const QString& title, const QString& version)
{
    QList<Topic> topics;
    const QStringList lines = readText(sources + QStringLiteral("/contents.txt")).split(QLatin1Char('\n'));
    static const QRegularExpression line(QStringLiteral("^\\s*(\\d+)\\s+([a-z0-9_]+\\.md)\\s*$"));
    static const QRegularExpression heading(QStringLiteral("^#\\s+(.+?)\\s*$"), QRegularExpression::MultilineOption);
    QSet<int> numbers;
    for (const QString& text : lines) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
        const QRegularExpressionMatch m = line.match(trimmed);
        if (!m.hasMatch()) fail(QStringLiteral("contents.txt: not a topic line: ") + trimmed);
        Topic t;
        t.context = m.captured(1).toInt();
        if (numbers.contains(t.context)) fail(QStringLiteral("contents.txt: help context number twice: ") + m.captured(1));
        numbers.insert(t.context);
        t.source = m.captured(2);
        t.page = QFileInfo(t.source).completeBaseName() + QStringLiteral(".html");
        t.markdown = substitute(readText(sources + QLatin1Char('/') + t.source), title, version);
        const QRegularExpressionMatch h = heading.match(t.markdown);
        if (!h.hasMatch()) fail(t.source + QStringLiteral(": no first heading"));
        t.title = h.captured(1);
        topics.append(t);
    }
    if (topics.isEmpty()) fail(QStringLiteral("contents.txt lists no topic"));
    return topics;
}

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

// Links between topics are written to their sources ("reports.md#the-full-report"); the pages link to pages.
QString pageLinks(QString html)
{
    static const QRegularExpression link(QStringLiteral("href=\"([a-z0-9_]+)\\.md(#[^\"]*)?\""));
    return html.replace(link, QStringLiteral("href=\"\\1.html\\2\""));
}

QFont documentFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(10);
    return font;
}

QString topicPage(const Topic& topic, const QString& contentsName, const QString& title)
{
    QTextDocument doc;
    doc.setDefaultFont(documentFont());
    doc.setMarkdown(topic.markdown);
    QString body = pageLinks(doc.toHtml());
    // A way back to the contents on every page, above the topic.
    const QString back = QStringLiteral("<p><a href=\"") + contentsName + QStringLiteral("\">") +
                         escaped(title) + QStringLiteral(" Help: Contents</a></p>");
    const qsizetype at = body.indexOf(QStringLiteral("<body"));
    const qsizetype end = at < 0 ? -1 : body.indexOf(QLatin1Char('>'), at);
    if (end > 0) body.insert(end + 1, back);
    body.replace(QStringLiteral("<title></title>"),
                 QStringLiteral("<title>") + escaped(topic.title) + QStringLiteral("</title>"));
    return body;
}

QString contentsPage(const QList<Topic>& topics, const QString& title, const QString& version)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") + escaped(title) +
                   QStringLiteral(" Help</title></head>\n<body style=\"font-family:'Liberation Sans'; font-size:10pt\">\n") +
                   QStringLiteral("<h1>") + escaped(title) + QStringLiteral(" Help</h1>\n<p>Version ") +
                   escaped(version) +
                   QStringLiteral(". Choose a topic. Pressing F1 in a window of the program opens its own topic.</p>\n");
    for (const Topic& t : topics)
        html += QStringLiteral("<p><a name=\"context-%1\" href=\"%2\">%3</a></p>\n")
                    .arg(t.context)
                    .arg(t.page, escaped(t.title));
    html += QStringLiteral("</body></html>\n");
    return html;
}

// One document printed to a PDF: each first-level heading but the first starts a page.
void printPdf(const QString& markdown, const QString& path, const QString& documentTitle, const QString& title)
{
    QTextDocument doc;
    doc.setDefaultFont(documentFont());
    doc.setMarkdown(markdown);
    bool first = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() != 1) continue;
        if (!first) {
            QTextCursor cursor(block);
            QTextBlockFormat format;
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cursor.mergeBlockFormat(format);
        }
        first = false;
    }
    // Written through a save file: a failed run leaves the previous document, never half of one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) fail(QStringLiteral("cannot write ") + path);
    {
        QPdfWriter writer(&file);
        writer.setTitle(documentTitle);
        writer.setCreator(title);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0)); // the document keeps its own margins and page numbers
        writer.setResolution(300);
        doc.print(&writer);
    }
    if (!file.commit()) fail(QStringLiteral("cannot write ") + path);
}

} // namespace

int main(int argc, char** argv)
{
    // Laying out text needs fonts, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption sourcesOption(QStringLiteral("sources"), QStringLiteral("help sources"), QStringLiteral("dir"));
    const QCommandLineOption helpDirOption(QStringLiteral("help-dir"), QStringLiteral("output pages"), QStringLiteral("dir"));
    const QCommandLineOption contentsOption(QStringLiteral("contents-name"), QStringLiteral("contents page"), QStringLiteral("name"));
    const QCommandLineOption manualOption(QStringLiteral("manual"), QStringLiteral("manual PDF"), QStringLiteral("file"));
    const QCommandLineOption releaseOption(QStringLiteral("release"), QStringLiteral("release text"), QStringLiteral("file"));
    const QCommandLineOption releasePdfOption(QStringLiteral("release-pdf"), QStringLiteral("release PDF"), QStringLiteral("file"));
    const QCommandLineOption titleOption(QStringLiteral("title"), QStringLiteral("program title"), QStringLiteral("text"));
    const QCommandLineOption versionOption(QStringLiteral("version"), QStringLiteral("version"), QStringLiteral("text"));
    parser.addOptions({sourcesOption, helpDirOption, contentsOption, manualOption, releaseOption, releasePdfOption,
                       titleOption, versionOption});
    parser.process(app);
    for (const QCommandLineOption* o : {&sourcesOption, &helpDirOption, &contentsOption, &manualOption, &releaseOption,
                                        &releasePdfOption, &titleOption, &versionOption})
        if (parser.value(*o).isEmpty()) fail(QStringLiteral("--") + o->names().first() + QStringLiteral(" is required"));

    const QString title = parser.value(titleOption);
    const QString version = parser.value(versionOption);
    const QString helpDir = parser.value(helpDirOption);
    const QString contentsName = parser.value(contentsOption);
    const QList<Topic> topics = readContents(parser.value(sourcesOption), title, version);
    if (!QDir().mkpath(helpDir)) fail(QStringLiteral("cannot create ") + helpDir);

    for (const Topic& t : topics)
        writeBytes(helpDir + QLatin1Char('/') + t.page, topicPage(t, contentsName, title).toUtf8());
    writeBytes(helpDir + QLatin1Char('/') + contentsName, contentsPage(topics, title, version).toUtf8());

    // The manual: a title and a list of the topics, then every topic in the order of the contents.
    QString manual = QStringLiteral("# ") + title + QStringLiteral(" User Manual\n\nVersion ") + version +
                     QStringLiteral("\n\n## Contents\n\n");
    for (const Topic& t : topics) manual += QStringLiteral("- ") + t.title + QLatin1Char('\n');
    for (const Topic& t : topics) manual += QStringLiteral("\n\n") + t.markdown;
    printPdf(manual, parser.value(manualOption), title + QStringLiteral(" User Manual"), title);

    const QString release = substitute(readText(parser.value(releaseOption)), title, version);
    printPdf(release, parser.value(releasePdfOption), title + QStringLiteral(" Release Contents"), title);
    return 0;
}
