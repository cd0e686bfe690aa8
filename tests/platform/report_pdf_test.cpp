// PDF output: text stays text at the laid-out positions, fonts are embedded, and a page picture is kept
// with the test output for a look.
#include "ReportFixture.h"

#include "platform/report/Report.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace report;
using namespace report_test;

namespace {

struct Word {
    double xMin, yMin, xMax, yMax;
    QString text;
};

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Words of one page of a PDF, in points from the page's top-left corner.
std::vector<Word> pdfWords(const QString& pdf, int page)
{
    const QString html = run("pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    static const QRegularExpression re(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<Word> out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                       m.captured(4).toDouble(), m.captured(5)});
    }
    return out;
}

// The word of that text nearest to a point (texts such as page numbers repeat on a page).
const Word* nearest(const std::vector<Word>& words, const QString& text, QPointF at)
{
    const Word* best = nullptr;
    double bestDistance = 0;
    for (const Word& w : words) {
        if (w.text != text) continue;
        const double d = std::abs(w.xMin - at.x()) + std::abs(w.yMax - at.y());
        if (!best || d < bestDistance) { best = &w; bestDistance = d; }
    }
    return best;
}

} // namespace

TEST(ReportPdf, TextPrintsWhereTheLayoutPutItInEmbeddedFonts)
{
    ItemsDatabase db(60);
    ItemsReport r;
    r.dataControl().setConnection(db.connection);
    r.dataControl().setSource("SELECT * FROM Items ORDER BY ID");
    const QString pdf = outputFolder() + "/items.pdf";
    QFile::remove(pdf);
    r.exportPdf(pdf);
    ASSERT_TRUE(QFile::exists(pdf));

    const QString info = run("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\b"))) << info.toStdString();
    EXPECT_TRUE(info.contains("612 x 792 pts")) << info.toStdString(); // US Letter
    const QString fonts = run("pdffonts", {pdf});
    EXPECT_TRUE(fonts.contains("LiberationSans")) << fonts.toStdString();
    for (const QString& l : fonts.split('\n').mid(2))
        if (!l.trimmed().isEmpty()) {
            EXPECT_TRUE(l.contains(QRegularExpression("Identity-H\\s+yes\\b"))) << l.toStdString();
        }

    // Every laid-out text of page 1 is found within a point of its place (baseline start and width).
    const std::vector<Word> words = pdfWords(pdf, 1);
    int checked = 0;
    for (const PageItem& it : r.pages()[0].items) {
        if (it.kind != PageItem::Kind::Text || it.text.contains(' ')) continue;
        const QFontMetricsF fm(it.font());
        const Word* w = nearest(words, it.text, QPointF(it.origin.x(), it.origin.y() + fm.descent()) / 20);
        ASSERT_NE(w, nullptr) << it.text.toStdString();
        EXPECT_NEAR(w->xMin, it.origin.x() / 20, 1) << it.text.toStdString();
        EXPECT_NEAR(w->xMax, (it.origin.x() + fm.horizontalAdvance(it.text)) / 20, 1) << it.text.toStdString();
        EXPECT_NEAR(w->yMax, (it.origin.y() + fm.descent()) / 20, 1) << it.text.toStdString();
        ++checked;
        if (it.text == "$1.25") {
            EXPECT_NEAR(w->xMax, (1440 + 8730 + 1350) / 20.0, 1); // right-aligned in its box
        }
    }
    EXPECT_GT(checked, 80);

    // A picture of page 1 with the test output, for a look.
    const QString png = outputFolder() + "/items-page1";
    run("pdftoppm", {"-png", "-r", "80", "-f", "1", "-l", "1", "-singlefile", pdf, png});
    EXPECT_TRUE(QFile::exists(png + ".png"));
}

// Texts are measured and drawn from their fonts' glyphs without shaping them; a character the font has
// no glyph for (the check mark and star are not in Liberation Sans) takes the shaped path with a fallback
// font for both. Either way a right-aligned text ends at its box's right edge in print.
TEST(ReportPdf, TextsMeasureAsTheyPrintAlsoWithCharactersTheFontLacks)
{
    const std::vector<QString> texts = {QString::fromUtf8("Caf\u00e9 1,234.50 \u00bd \u2192 \u20ac"),
                                        QString::fromUtf8("Done \u2713"), QString::fromUtf8("\u2605\u2605\u2605"),
                                        QString::fromUtf8("Office affluent AVATAR")};
    std::vector<Control> controls;
    for (size_t i = 0; i < texts.size(); ++i) {
        controls.push_back(label("lblPlain" + QString::number(i), 0, int(i) * 600, 6000, 270, texts[i], 8).right());
        controls.push_back(label("lblSerif" + QString::number(i), 0, int(i) * 600 + 300, 6000, 270, texts[i], 14.5)
                               .fontName("Times New Roman").bold().right());
    }
    Report r(LayoutDescription{"rptGlyphs", 10080, {section(SectionKind::ReportHeader, "ReportHeader", 2400, controls)}});
    const QString pdf = outputFolder() + "/glyphs.pdf";
    QFile::remove(pdf);
    r.exportPdf(pdf);
    ASSERT_EQ(r.pages().size(), 1u);

    const double right = 1440 + 6000;
    int checked = 0;
    for (const PageItem& it : r.pages()[0].items) {
        if (it.kind != PageItem::Kind::Text) continue;
        // The laid-out width is the shaped text's width.
        EXPECT_NEAR(it.origin.x() + QFontMetricsF(it.font()).horizontalAdvance(it.text), right, 1e-6) << it.text.toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, 8);
    const std::vector<Word> words = pdfWords(pdf, 1);
    for (const QString& last : {QString::fromUtf8("\u20ac"), QString::fromUtf8("\u2713"), QString::fromUtf8("\u2605\u2605\u2605"), QString("AVATAR")}) {
        int found = 0;
        for (const Word& w : words)
            if (w.text == last) {
                EXPECT_NEAR(w.xMax, right / 20, 1) << last.toStdString();
                ++found;
            }
        EXPECT_EQ(found, 2) << last.toStdString(); // printed as text, not as empty boxes
    }
    EXPECT_TRUE(run("pdffonts", {pdf}).contains(QRegularExpression("DejaVuSans\\S*\\s+CID TrueType\\s+Identity-H\\s+yes")));
}

TEST(ReportPdf, UnwritableFileRaisesTheFileError)
{
    ItemsDatabase db(2);
    ItemsReport r;
    r.dataControl().setConnection(db.connection);
    r.dataControl().setSource("SELECT * FROM Items");
    try {
        r.exportPdf("/nonexistent-folder/x.pdf");
        FAIL() << "no error";
    } catch (const vb::VBError& e) {
        EXPECT_EQ(e.number(), 75);
        EXPECT_TRUE(e.description().contains("/nonexistent-folder/x.pdf"));
    }
}
