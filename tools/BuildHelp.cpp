// Build tool: turns the help sources (Markdown topics listed in resources/help/contents.txt) into the program's
// help collection (one HTML page per topic and a contents page that names every topic's help context number),
// the user manual as one PDF of all topics, and the release notes PDF.
//
//   build_help --sources <dir> --help-dir <dir> --contents-name <file name> --manual <pdf>
//              --release <markdown> --release-pdf <pdf> --title <program title> --version <text>
//              --date <YYYY-MM-DD>
//
// The contents page is what the program's help lookup reads: each topic is one line
//   <p><a name="context-NNNN" href="topic.html">Title</a></p>
// so a window's help context number finds its page without a separate map.
//
// The manual takes the topics in the order of contents.txt, each from a new page, behind a list of contents that
// gives every topic's page. Links between topics ("reports.md#the-full-report") become links inside the PDF to the
// topic's page, or to the heading the fragment names; a link to a topic that does not exist stops the build. The
// documents carry the release's date alone, so that two builds of one commit write the same files.
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QHashFunctions>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cmath>
#include <cstdio>
#include <memory>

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

struct Release {
    QString title;
    QString version;
    QDate date;
};

QString substitute(QString text, const Release& release)
{
    return text.replace(QStringLiteral("@TITLE@"), release.title)
        .replace(QStringLiteral("@VERSION@"), release.version)
        .replace(QStringLiteral("@DATE@"), release.date.toString(QStringLiteral("MMMM d, yyyy")));
}

// contents.txt: one topic per line, "<help context number> <source file>"; '#' starts a comment.
QList<Topic> readContents(const QString& sources, const Release& release)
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
        t.markdown = substitute(readText(sources + QLatin1Char('/') + t.source), release);
        const QRegularExpressionMatch h = heading.match(t.markdown);
        if (!h.hasMatch()) fail(t.source + QStringLiteral(": no first heading"));
        t.title = h.captured(1);
        topics.append(t);
    }
    if (topics.isEmpty()) fail(QStringLiteral("contents.txt lists no topic"));
    return topics;
}

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

// The fragment that names a heading: its words in lower case joined by "-" ("The full report": the-full-report).
QString slug(const QString& heading)
{
    QString s = heading.toLower();
    s.replace(QRegularExpression(QStringLiteral("[^a-z0-9 -]")), QString());
    return s.simplified().replace(QLatin1Char(' '), QLatin1Char('-'));
}

// Every heading carries its slug as an anchor, so that a link's fragment finds it.
void nameHeadings(QTextDocument& doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0 || block.text().isEmpty()) continue;
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setAnchor(true);
        format.setAnchorNames({slug(block.text())});
        cursor.mergeCharFormat(format);
    }
}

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

// The Markdown reader colours every link with the palette of this tool (blue, for a light page). The pages carry
// no colour of their own: the help window shows links and text in the colours of the running desktop's scheme.
void leaveColoursToTheReader(QTextDocument& doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // Read first, then changed: a change of format merges and splits the block's fragments.
        struct Run {
            int position;
            int length;
            QTextCharFormat format;
        };
        QList<Run> coloured;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextCharFormat format = it.fragment().charFormat();
            if (!format.hasProperty(QTextFormat::ForegroundBrush) && !format.hasProperty(QTextFormat::BackgroundBrush))
                continue;
            format.clearForeground();
            format.clearBackground();
            coloured.append({it.fragment().position(), it.fragment().length(), format});
        }
        for (const Run& run : coloured) {
            QTextCursor cursor(&doc);
            cursor.setPosition(run.position);
            cursor.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
            cursor.setCharFormat(run.format);
        }
    }
}

QString topicPage(const Topic& topic, const QString& contentsName, const QString& title)
{
    QTextDocument doc;
    doc.setDefaultFont(documentFont());
    doc.setMarkdown(topic.markdown);
    nameHeadings(doc);
    leaveColoursToTheReader(doc);
    QString body = pageLinks(doc.toHtml());
    // The topic's title names the page (the help window shows it), and a way back to the contents stands above
    // the topic on every page. Qt's HTML has a head without a title.
    const qsizetype head = body.indexOf(QStringLiteral("<head>"));
    if (head < 0) fail(topic.source + QStringLiteral(": the page has no head"));
    body.insert(head + 6, QStringLiteral("<title>") + escaped(topic.title) + QStringLiteral("</title>"));
    const QString back = QStringLiteral("<p><a href=\"") + contentsName + QStringLiteral("\">") +
                         escaped(title) + QStringLiteral(" Help: Contents</a></p>");
    const qsizetype at = body.indexOf(QStringLiteral("<body"));
    const qsizetype end = at < 0 ? -1 : body.indexOf(QLatin1Char('>'), at);
    if (end > 0) body.insert(end + 1, back);
    return body;
}

QString contentsPage(const QList<Topic>& topics, const Release& release)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") +
                   escaped(release.title) +
                   QStringLiteral(" Help</title></head>\n<body style=\"font-family:'Liberation Sans'; font-size:10pt\">\n") +
                   QStringLiteral("<h1>") + escaped(release.title) + QStringLiteral(" Help</h1>\n<p>Version ") +
                   escaped(release.version) +
                   QStringLiteral(". Choose a topic. Pressing F1 in a window of the program opens its own topic.</p>\n");
    for (const Topic& t : topics)
        html += QStringLiteral("<p><a name=\"context-%1\" href=\"%2\">%3</a></p>\n")
                    .arg(t.context)
                    .arg(t.page, escaped(t.title));
    html += QStringLiteral("</body></html>\n");
    return html;
}

// ---- PDF documents ----

// Letter pages at 300 dots to the inch, 2 cm margins; the text is laid out once, at the writer's resolution.
constexpr int Resolution = 300;
constexpr qreal PointsPerDot = 72.0 / Resolution;

// An inside link as the layout paints it: "#rs-link-NNNN" and a filler that keeps room for the destination the
// finished file gets in its place (see linkInside).
const QString LinkPrefix = QStringLiteral("#rs-link-");
constexpr int LinkFiller = 40;

struct Target {
    int page = 0;     // from 1
    qreal top = 0;    // dots from the top of that page
};

// A document of parts, each from a new page: the manual's title and contents, then one part per topic, each laid
// out on its own.
class PdfDocument {
public:
    PdfDocument(const QStringList& parts, const QString& documentTitle, const Release& release)
        : m_writer(&m_buffer)
    {
        m_buffer.open(QIODevice::WriteOnly);
        m_writer.setTitle(documentTitle);
        m_writer.setCreator(release.title);
        m_writer.setPageSize(QPageSize(QPageSize::Letter));
        m_writer.setPageMargins(QMarginsF(0, 0, 0, 0)); // the document keeps its own margins and page numbers
        m_writer.setResolution(Resolution);
        m_page = QSizeF(m_writer.width(), m_writer.height());
        m_margin = std::round(2 / 2.54 * Resolution);
        for (const QString& markdown : parts) m_parts.push_back(layOut(markdown));
    }

    // The layout follows a change of format made after it only part of the way (blocks go missing from the
    // pages): every change is followed by a layout of the whole part.
    static void relayOut(QTextDocument& doc) { doc.markContentsDirty(0, doc.characterCount()); }

    qsizetype partCount() const { return qsizetype(m_parts.size()); }
    QTextDocument& part(qsizetype index) { return *m_parts[std::size_t(index)]; }

    int firstPage(qsizetype index) const
    {
        int page = 1;
        for (qsizetype i = 0; i < index; ++i) page += m_parts[std::size_t(i)]->pageCount();
        return page;
    }

    Target targetOf(qsizetype index, const QTextBlock& block) const
    {
        const qreal y = m_parts[std::size_t(index)]->documentLayout()->blockBoundingRect(block).top();
        const int within = int(y / m_page.height());
        return {firstPage(index) + within, y - within * m_page.height()};
    }

    // The links to "#rs-link-N" go to targets[N]; pages from the second carry their number at the foot.
    QByteArray print(const QList<Target>& targets, bool pageNumbers)
    {
        {
            QPainter painter(&m_writer);
            const QFontMetricsF metrics(documentFont(), &m_writer);
            int number = 0;
            for (const auto& doc : m_parts) {
                for (int index = 0; index < doc->pageCount(); ++index) {
                    if (++number > 1) m_writer.newPage();
                    painter.save();
                    painter.translate(0, -index * m_page.height());
                    QAbstractTextDocumentLayout::PaintContext context;
                    context.clip = QRectF(0, index * m_page.height(), m_page.width(), m_page.height());
                    doc->documentLayout()->draw(&painter, context);
                    painter.restore();
                    if (pageNumbers && number > 1) {
                        painter.setFont(documentFont());
                        const QRectF foot(0, m_page.height() - m_margin + metrics.height(), m_page.width(),
                                          metrics.height());
                        painter.drawText(foot, Qt::AlignHCenter | Qt::AlignTop, QString::number(number));
                    }
                }
            }
        }
        return linkInside(m_buffer.data(), targets);
    }

private:
    std::unique_ptr<QTextDocument> layOut(const QString& markdown)
    {
        auto doc = std::make_unique<QTextDocument>();
        doc->setDefaultFont(documentFont());
        doc->documentLayout()->setPaintDevice(&m_writer);
        doc->setMarkdown(markdown);
        // Tables (the list of contents) span the page, without rules.
        for (QTextFrame* child : doc->rootFrame()->childFrames()) {
            auto* table = qobject_cast<QTextTable*>(child);
            if (!table) continue;
            QTextTableFormat format = table->format();
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
            format.setCellPadding(2);
            table->setFormat(format);
        }
        // The layout scales the frame's margin from the screen's 96 dots to the inch to the writer's.
        QTextFrameFormat frame = doc->rootFrame()->frameFormat();
        frame.setMargin(m_margin * 96 / Resolution);
        doc->rootFrame()->setFrameFormat(frame);
        doc->setPageSize(m_page);
        relayOut(*doc);
        return doc;
    }

    // Qt writes every link as a web address; an inside one becomes a jump to its page, written over the action in
    // the same number of bytes (blanks pad it), so that the file's table of object offsets stays right.
    QByteArray linkInside(QByteArray pdf, const QList<Target>& targets) const
    {
        QList<QByteArray> pageObjects;
        static const QRegularExpression page(QStringLiteral("\n(\\d+) 0 obj\n<<\n/Type /Page\n"));
        const QString text = QString::fromLatin1(pdf);
        for (auto it = page.globalMatch(text); it.hasNext();) pageObjects << it.next().captured(1).toLatin1();
        static const QRegularExpression action(QStringLiteral("/S /URI\n/URI \\(") +
                                               QRegularExpression::escape(LinkPrefix) +
                                               QStringLiteral("(\\d+)_*\\)"));
        for (auto it = action.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const int n = m.captured(1).toInt();
            if (n < 0 || n >= targets.size() || targets[n].page > pageObjects.size())
                fail(QStringLiteral("a link inside the document has no target"));
            const Target& t = targets[n];
            const qreal top = m_page.height() * PointsPerDot - t.top * PointsPerDot;
            QByteArray jump = "/S /GoTo\n/D [" + pageObjects[t.page - 1] + " 0 R /XYZ 0 " +
                              QByteArray::number(std::max<qreal>(0, top), 'f', 2) + " 0]";
            if (jump.size() > m.capturedLength()) fail(QStringLiteral("no room for a link's destination"));
            jump.append(QByteArray(m.capturedLength() - jump.size(), ' '));
            pdf.replace(m.capturedStart(), m.capturedLength(), jump);
        }
        return pdf;
    }

    QBuffer m_buffer;
    QPdfWriter m_writer;
    std::vector<std::unique_ptr<QTextDocument>> m_parts;
    QSizeF m_page;
    qreal m_margin = 0;
};

// The time Qt stamps on the document becomes the release's (noon UTC), in the same number of bytes.
QByteArray releaseStamped(QByteArray pdf, const QDate& date)
{
    static const QRegularExpression stamp(QStringLiteral("/CreationDate \\(D:(\\d{14})"));
    const QRegularExpressionMatch m = stamp.match(QString::fromLatin1(pdf));
    if (!m.hasMatch()) return pdf;
    pdf.replace(m.capturedStart(1), 14, date.toString(QStringLiteral("yyyyMMdd120000")).toLatin1());
    return pdf;
}

void writePdf(const QString& path, const QByteArray& pdf, const QDate& date)
{
    // Written through a save file: a failed run leaves the previous document, never half of one.
    writeBytes(path, releaseStamped(pdf, date));
}

// The parts of the manual: a title and the list of contents (each topic with its page), then every topic.
QStringList manualParts(const QList<Topic>& topics, const Release& release, const QList<int>& pages)
{
    QString contents = QStringLiteral("# ") + release.title + QStringLiteral(" User Manual\n\nVersion ") +
                       release.version + QStringLiteral(", ") +
                       release.date.toString(QStringLiteral("MMMM d, yyyy")) +
                       QStringLiteral("\n\n## Contents\n\n| Topic | Page |\n|:---|---:|\n");
    for (qsizetype i = 0; i < topics.size(); ++i)
        contents += QStringLiteral("| [%1](%2) | %3 |\n").arg(topics[i].title, topics[i].source).arg(pages.value(i, 99));
    QStringList parts{contents};
    for (const Topic& t : topics) parts << t.markdown;
    return parts;
}

// Points every link to a topic source at its place in the manual: the topic's first heading, or the heading its
// fragment names. Returns the targets, in the order of the "#rs-link-N" numbers given. Part 0 is the contents,
// part i + 1 the topic i.
QList<Target> resolveLinks(PdfDocument& pdf, const QList<Topic>& topics)
{
    QHash<QString, qsizetype> partOf;
    for (qsizetype i = 0; i < topics.size(); ++i) partOf.insert(topics[i].source, i + 1);
    struct Place {
        qsizetype part;
        QTextBlock block;
    };
    QList<Place> places;
    static const QRegularExpression link(QStringLiteral("^([a-z0-9_]+\\.md)(?:#(.+))?$"));
    for (qsizetype p = 0; p < pdf.partCount(); ++p) {
        QTextDocument& doc = pdf.part(p);
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            QList<QTextFragment> links;
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isAnchor() && !it.fragment().charFormat().anchorHref().isEmpty())
                    links << it.fragment();
            for (const QTextFragment& fragment : links) {
                const QString href = fragment.charFormat().anchorHref();
                if (href.startsWith(QStringLiteral("https://")) || href.startsWith(QStringLiteral("http://")) ||
                    href.startsWith(QStringLiteral("mailto:")))
                    continue;
                const QRegularExpressionMatch m = link.match(href);
                if (!m.hasMatch() || !partOf.contains(m.captured(1)))
                    fail(QStringLiteral("a link to no topic of the manual: ") + href);
                const qsizetype part = partOf.value(m.captured(1));
                QTextBlock target = pdf.part(part).begin();
                if (!m.captured(2).isEmpty()) {
                    target = QTextBlock();
                    for (QTextBlock b = pdf.part(part).begin(); b.isValid() && !target.isValid(); b = b.next())
                        if (b.blockFormat().headingLevel() > 0 && slug(b.text()) == m.captured(2)) target = b;
                    if (!target.isValid()) fail(QStringLiteral("a link to no heading: ") + href);
                }
                QTextCursor cursor(&doc);
                cursor.setPosition(fragment.position());
                cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                QTextCharFormat format;
                format.setAnchorHref(LinkPrefix + QString::number(places.size()) +
                                     QString(LinkFiller, QLatin1Char('_')));
                cursor.mergeCharFormat(format);
                places.append({part, target});
            }
        }
    }
    for (qsizetype p = 0; p < pdf.partCount(); ++p) PdfDocument::relayOut(pdf.part(p));
    QList<Target> targets;
    for (const Place& place : places) targets.append(pdf.targetOf(place.part, place.block));
    return targets;
}

QByteArray manualPdf(const QList<Topic>& topics, const Release& release)
{
    const QString documentTitle = release.title + QStringLiteral(" User Manual");
    // The pages of the topics depend on the length of the contents, which holds them: laid out again until the
    // numbers it shows are the ones it gets.
    QList<int> pages;
    for (int pass = 0; pass < 4; ++pass) {
        PdfDocument pdf(manualParts(topics, release, pages), documentTitle, release);
        const QList<Target> targets = resolveLinks(pdf, topics);
        QList<int> found;
        for (qsizetype i = 0; i < topics.size(); ++i) found << pdf.firstPage(i + 1);
        if (found == pages) return pdf.print(targets, true);
        pages = found;
    }
    fail(QStringLiteral("the pages of the contents do not settle"));
}

} // namespace

int main(int argc, char** argv)
{
    // Laying out text needs fonts, not a display: the same documents whatever the user's desktop settings. The
    // offscreen platform always, and none of the display's scaling; the tool's own arguments never reach the
    // platform (xcb would take --title for itself).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt writes the PDF's fonts in the order of a hash: a fixed seed gives the same file from every run.
    QHashSeed::setDeterministicGlobalSeed();
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI", "QT_ENABLE_HIGHDPI_SCALING",
                             "QT_USE_PHYSICAL_DPI", "QT_QPA_PLATFORMTHEME", "QT_QPA_GENERIC_PLUGINS"})
        qunsetenv(name);
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    int platformArgc = 1;
    QGuiApplication app(platformArgc, argv);
    QCommandLineParser parser;
    const QCommandLineOption sourcesOption(QStringLiteral("sources"), QStringLiteral("help sources"), QStringLiteral("dir"));
    const QCommandLineOption helpDirOption(QStringLiteral("help-dir"), QStringLiteral("output pages"), QStringLiteral("dir"));
    const QCommandLineOption contentsOption(QStringLiteral("contents-name"), QStringLiteral("contents page"), QStringLiteral("name"));
    const QCommandLineOption manualOption(QStringLiteral("manual"), QStringLiteral("manual PDF"), QStringLiteral("file"));
    const QCommandLineOption releaseOption(QStringLiteral("release"), QStringLiteral("release text"), QStringLiteral("file"));
    const QCommandLineOption releasePdfOption(QStringLiteral("release-pdf"), QStringLiteral("release PDF"), QStringLiteral("file"));
    const QCommandLineOption titleOption(QStringLiteral("title"), QStringLiteral("program title"), QStringLiteral("text"));
    const QCommandLineOption versionOption(QStringLiteral("version"), QStringLiteral("version"), QStringLiteral("text"));
    const QCommandLineOption dateOption(QStringLiteral("date"), QStringLiteral("release date"), QStringLiteral("YYYY-MM-DD"));
    parser.addOptions({sourcesOption, helpDirOption, contentsOption, manualOption, releaseOption, releasePdfOption,
                       titleOption, versionOption, dateOption});
    parser.process(arguments);
    for (const QCommandLineOption* o : {&sourcesOption, &helpDirOption, &contentsOption, &manualOption, &releaseOption,
                                        &releasePdfOption, &titleOption, &versionOption, &dateOption})
        if (parser.value(*o).isEmpty()) fail(QStringLiteral("--") + o->names().first() + QStringLiteral(" is required"));

    const Release release{parser.value(titleOption), parser.value(versionOption),
                          QDate::fromString(parser.value(dateOption), Qt::ISODate)};
    if (!release.date.isValid()) fail(QStringLiteral("--date is no YYYY-MM-DD date"));
    const QString helpDir = parser.value(helpDirOption);
    const QString contentsName = parser.value(contentsOption);
    const QList<Topic> topics = readContents(parser.value(sourcesOption), release);
    if (!QDir().mkpath(helpDir)) fail(QStringLiteral("cannot create ") + helpDir);

    for (const Topic& t : topics)
        writeBytes(helpDir + QLatin1Char('/') + t.page, topicPage(t, contentsName, release.title).toUtf8());
    writeBytes(helpDir + QLatin1Char('/') + contentsName, contentsPage(topics, release).toUtf8());

    writePdf(parser.value(manualOption), manualPdf(topics, release), release.date);

    const QString notes = substitute(readText(parser.value(releaseOption)), release);
    PdfDocument releasePdf({notes}, release.title + QStringLiteral(" Release Contents"), release);
    writePdf(parser.value(releasePdfOption), releasePdf.print({}, false), release.date);
    return 0;
}
