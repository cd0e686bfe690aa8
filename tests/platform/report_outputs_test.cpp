// Outputs and settings of the report engine: the text export's character grid, printing through a
// QPrinter, pictures, fonts, visibility and landscape pages.
#include "ReportFixture.h"

#include "platform/report/Report.h"
#include "platform/report/TextMetrics.h"

#include <QFile>
#include <QFontInfo>
#include <QPrinter>
#include <QProcess>
#include <gtest/gtest.h>

using namespace report;
using namespace report_test;

namespace {

// A file that cannot be opened records a failure without stopping the test, and the empty text
// returned then fails the caller's comparison as well.
QString readAll(const QString& file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    return QString::fromUtf8(f.readAll());
}

// The report comes back set up but not run, so that a test can still hide sections, add hooks or
// turn the page before the layout starts.
std::unique_ptr<ItemsReport> smallItems(const ItemsDatabase& db)
{
    auto r = std::make_unique<ItemsReport>();
    r->dataControl().setConnection(db.connection);
    r->dataControl().setSource("SELECT * FROM Items ORDER BY ID");
    return r;
}

} // namespace

TEST(ReportOutputs, TextExportPlacesEachPagesTextsOnACharacterGridWithFormFeedsBetweenPages)
{
    // Page 1 holds 42 rows under the report header, so 44 rows spill two onto a second page and
    // the export needs exactly one form feed.
    ItemsDatabase db(44);
    auto r = smallItems(db);
    const QString file = outputFolder() + "/items.txt";
    // There is no Run() before this call, nor before printTo() in the next test: each has to
    // produce the pages itself.
    r->exportText(file);
    const QString expected = readAll(QStringLiteral(RS_REPORT_TEST_DATA "/report_items_expected.txt"));
    const QString actual = readAll(file);
    EXPECT_EQ(actual, expected) << "written: " << file.toStdString();
    EXPECT_EQ(actual.count(u'\f'), 1);
}

TEST(ReportOutputs, PrintingToAPdfPrinterPutsThePagesOnPaperAtTheirPlaces)
{
    ItemsDatabase db(50);
    auto r = smallItems(db);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = outputFolder() + "/items-printed.pdf";
    // A PDF left by an earlier run would otherwise satisfy the checks even if printing wrote
    // nothing.
    QFile::remove(pdf);
    printer.setOutputFileName(pdf);
    r->printTo(printer);
    QProcess p;
    // pdftotext must be on the PATH. With -bbox it writes each word with its box in points, and
    // "-" sends the result to standard output.
    p.start("pdftotext", {"-bbox", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(html.count("<page "), 2);
    // "$1.25" ends at the right edge of its box, 11520 twips from the paper's edge = 576 pt.
    const auto at = html.indexOf(">$1.25<");
    // indexOf gives -1 when the price is missing; stopping here keeps the cuts below from working
    // on a wrong position.
    ASSERT_GT(at, 0);
    // Cuts from the last word tag opened before the price up to its closing bracket, so the xMax
    // read next belongs to this word and not to a neighbour.
    const QString tag = html.mid(html.lastIndexOf("<word", at), at - html.lastIndexOf("<word", at));
    const double xMax = tag.section("xMax=\"", 1).section('"', 0, 0).toDouble();
    EXPECT_NEAR(xMax, 576, 1) << tag.toStdString();
}

TEST(ReportOutputs, PicturesAreFittedStretchedOrClippedInTheirBoxWithTheirAlignment)
{
    QImage wide(400, 100, QImage::Format_RGB32); // 96 dpi: 6000 x 1500 twips at its own size
    wide.fill(Qt::blue);
    // 3780 dots per metre is 96.01 dpi, not quite 96, which is why the clipped source below is
    // compared with a tolerance.
    wide.setDotsPerMeterX(3780);
    wide.setDotsPerMeterY(3780);
    struct Case {
        SizeMode mode;
        PictureAlignment align;
        QRectF rect; // within the box at (0, 0), 2000 x 1000
    };
    // Zoom takes the smaller of 2000/6000 and 1000/1500, a third, giving 2000 x 500; centring
    // splits the 500 twips left over into 250 above and 250 below.
    const Case cases[] = {
        {SizeMode::Zoom, PictureAlignment::TopLeft, {0, 0, 2000, 500}},
        {SizeMode::Zoom, PictureAlignment::Center, {0, 250, 2000, 500}},
        {SizeMode::Stretch, PictureAlignment::Center, {0, 0, 2000, 1000}},
        {SizeMode::Clip, PictureAlignment::TopLeft, {0, 0, 2000, 1000}},
    };
    for (const Case& c : cases) {
        Report r({"pictures", 9000, {section(SectionKind::Detail, "Detail", 1200,
                                             {image("imgLogo", 0, 0, 2000, 1000), image("imgEmpty", 3000, 0, 500, 500)})}});
        Control& img = r.control("imgLogo");
        img.picture = wide;
        img.sizeMode = c.mode;
        img.pictureAlignment = c.align;
        r.Run();
        const auto items = itemsOf(r, "imgLogo");
        ASSERT_EQ(items.size(), 1u);
        // The detail is the only section, so its box starts at the corner of the two 1440-twip
        // margins.
        EXPECT_EQ(items[0].item->rect, c.rect.translated(1440, 1440)) << int(c.mode) << "/" << int(c.align);
        if (c.mode == SizeMode::Clip) {
            // Clipping keeps the whole box and narrows the source instead, in image pixels: a
            // third of 400 is 133.3 wide, two thirds of 100 is 66.7 high.
            const QRectF source = items[0].item->imageSource();
            EXPECT_NEAR(source.width(), 400 * 2000 / 6000.0, 0.05);
            EXPECT_NEAR(source.height(), 100 * 1000 / 1500.0, 0.05);
        }
        EXPECT_TRUE(itemsOf(r, "imgEmpty").empty()); // no picture: nothing prints
    }
}

TEST(ReportOutputs, LayoutFontsMapToTheInstalledMetricCompatibleFamilies)
{
    const struct {
        const char* name;
        const char* family;
    } cases[] = {{"Arial", "Liberation Sans"}, {"MS Sans Serif", "Liberation Sans"},
                 {"Times New Roman", "Liberation Serif"}, {"Times New Roman MT Extra Bold", "Liberation Serif"}};
    for (const auto& c : cases) {
        const QFont f = reportFont(Font{c.name, 14.5, true});
        // QFontInfo tells the family really matched, where QFont would only repeat the one asked
        // for, so the Liberation fonts must be installed.
        EXPECT_EQ(QFontInfo(f).family(), c.family) << c.name;
        // 14.5 points x 20 twips = 290: one font pixel stands for one twip.
        EXPECT_EQ(f.pixelSize(), 290) << "twips per em";
        EXPECT_TRUE(f.bold());
    }
}

TEST(ReportOutputs, HiddenSectionsAndControlsPrintNothingButKeepTheirSettings)
{
    ItemsDatabase db(3);
    auto r = smallItems(db);
    r->control("txtName").visible = false;
    r->section("ReportHeader").visible = false;
    int headerFormats = 0;
    r->onFormat("ReportHeader", [&] { ++headerFormats; });
    r->onFormat("Detail", [&] { r->control("txtName").setText("set while hidden"); });
    r->Run();
    EXPECT_TRUE(itemsOf(*r, "txtName").empty());
    EXPECT_TRUE(itemsOf(*r, "lblTitle").empty());
    EXPECT_EQ(headerFormats, 1); // its hook still runs (and could show it again)
    EXPECT_EQ(r->control("txtName").text(), "set while hidden");
    EXPECT_DOUBLE_EQ(itemsOf(*r, "txtID").front().item->rect.top(), 1440 + 360); // the band opens the page
}

TEST(ReportOutputs, LandscapePagesTurnThePaperAndUnknownNamesRaise438)
{
    ItemsDatabase db(30);
    auto r = smallItems(db);
    r->pageSettings.orientation = Orientation::Landscape;
    r->pageSettings.topMargin = r->pageSettings.bottomMargin = 720;
    r->Run();
    EXPECT_EQ(r->paperSize().width, 15840);
    // Body 720 .. 12240 - 720 - 510: 30 rows fit after the header and band.
    ASSERT_EQ(r->pages().size(), 1u);
    EXPECT_DOUBLE_EQ(itemsOf(*r, "Line6").front().item->p1().y(), 12240 - 720 - 510 + 90);
    try {
        // Reaching FAIL() means that nothing was thrown; an exception of another type escapes the
        // catch and fails the test too.
        r->control("lblReportPeriod");
        FAIL();
    } catch (const vb::VBError& e) {
        EXPECT_EQ(e.number(), 438);
    }
}

TEST(ReportOutputs, TheTextExportWritesTextsCutAtTheirBoxesWholeAndKeepsTheirNeighboursApart)
{
    const QString caption = QStringLiteral("Replacement reserve contributions of the year");
    const QString note = QStringLiteral("The pool deck pavers settle near the drains and want resetting before "
                                        "the season opens, with the coping stones along the deep end.");
    Report r(LayoutDescription{QStringLiteral("rptCut"), 10080, {
        section(SectionKind::ReportHeader, "ReportHeader", 1080,
                {label("lblCaption", 0, 0, 900, 270, caption), label("lblNext", 1000, 0, 1500, 270, "Next"),
                 field("txtAmount", 2600, 0, 1350, 270).withText("$1,250.00").right(),
                 field("txtNote", 0, 360, 2000, 540).withText(note)}),
        section(SectionKind::Detail, "Detail", 0)}});
    r.Run();
    // On the page both are cut, and the cut shows.
    ASSERT_FALSE(textsOf(r, "lblCaption").isEmpty());
    EXPECT_TRUE(textsOf(r, "lblCaption").front().endsWith(QChar(0x2026)));
    // The note may print as several items, one for each line, so they are joined before looking at
    // the end.
    EXPECT_TRUE(textsOf(r, "txtNote").join(u' ').endsWith(QChar(0x2026)));

    const QString file = outputFolder() + "/cut.txt";
    r.exportText(file);
    const QStringList lines = readAll(file).split(u'\n');
    EXPECT_FALSE(lines.join(u'\n').contains(QChar(0x2026)));
    ASSERT_GE(lines.size(), 2);
    // The caption whole, then its neighbours on its line in their order, a blank at least between them.
    const QString first = lines[0].trimmed(); // the page's margin before it
    EXPECT_TRUE(first.startsWith(caption + u' ')) << lines[0].toStdString();
    const qsizetype next = first.indexOf(QStringLiteral(" Next "));
    // The blank after the caption is at index caption.size() at the earliest; a missing "Next"
    // gives -1 and fails here.
    EXPECT_GT(next, caption.size() - 1);
    EXPECT_GT(first.indexOf(QStringLiteral("$1,250.00")), next);
    // The note's lines, the ones the box could not hold with the last one it printed.
    QString noteText;
    for (qsizetype k = 1; k < lines.size(); ++k) noteText += lines[k].trimmed() + u' ';
    EXPECT_EQ(noteText.simplified(), note);
}
