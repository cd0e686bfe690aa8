// A study whose balances run to eight digits and more: every figure of the yearly summary and of the full
// report stays inside its box, apart from its neighbours, on the laid-out pages and in the PDF. An
// association name too long for the report header's two lines keeps inside the header's box. A study of
// extreme values (five-digit IDs, eleven- and twelve-digit amounts, a 60-character name) prints every
// figure whole and every name whole, and a study of 2,000 components has its year captions on every page.
#include "LayoutStudy.h"

#include "report_layouts/rptContributionBreakdown.h"
#include "report_layouts/rptFullReport.h"
#include "report_layouts/rptPercentFunded.h"
#include "report_layouts/rptSummary.h"
#include "report_layouts/rptYearlySummary.h"

#include "reports/reports.h"

#include "platform/db/Recordset.h"
#include "platform/report/TextMetrics.h"
#include "platform/vb/Format.h"

#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace layout_study {
namespace {

using report::Page;
using report::PageItem;

class WideFigures : public LayoutStudyTest {
protected:
    void SetUp() override
    {
        LayoutStudyTest::SetUp();
        exec(QStringLiteral("UPDATE ReserveParameters SET ReserveBalance = 48500000, AnnualProvision = 7250000 "
                            "WHERE AssociationID = 40000"));
        addComponent(21, 50, 1060, QStringLiteral("Tower Facade"), 36000000.0, 2001, 30, 2);
        addComponent(22, 60, 1070, QStringLiteral("Parking Structure"), 88000000.0, 1990, 40, 19);
    }
};

// Texts of one page that share a line (their boxes' tops within a twip), left to right.
std::vector<std::vector<const PageItem*>> linesOf(const Page& page)
{
    std::vector<const PageItem*> texts;
    for (const PageItem& it : page.items)
        if (it.kind == PageItem::Kind::Text) texts.push_back(&it);
    std::stable_sort(texts.begin(), texts.end(), [](const PageItem* a, const PageItem* b) {
        return a->rect.top() != b->rect.top() ? a->rect.top() < b->rect.top() : a->origin.x() < b->origin.x();
    });
    std::vector<std::vector<const PageItem*>> lines;
    for (const PageItem* it : texts) {
        if (lines.empty() || std::fabs(it->rect.top() - lines.back().front()->rect.top()) > 1) lines.emplace_back();
        lines.back().push_back(it);
    }
    return lines;
}

// Each text inside its box, and neighbouring texts on a line apart (some layouts let the boxes of
// neighbouring captions overlap where their texts leave room).
void expectLaidOutApart(const std::vector<Page>& pages, int& figures)
{
    for (size_t p = 0; p < pages.size(); ++p)
        for (const auto& line : linesOf(pages[p]))
            for (size_t k = 0; k < line.size(); ++k) {
                const PageItem& it = *line[k];
                const double width = report::reportMetrics(it.font()).horizontalAdvance(it.text);
                EXPECT_GE(it.origin.x(), it.rect.left() - 0.01) << "page " << p + 1 << ": " << it.text.toStdString();
                EXPECT_LE(it.origin.x() + width, it.rect.right() + 0.01) << "page " << p + 1 << ": " << it.text.toStdString();
                if (it.text.size() >= 10 && it.text.front().isDigit()) ++figures;
                if (k > 0) {
                    const PageItem& before = *line[k - 1];
                    const double end = before.origin.x() + report::reportMetrics(before.font()).horizontalAdvance(before.text);
                    EXPECT_LE(end, it.origin.x()) << "page " << p + 1 << ": " << before.text.toStdString() << " | "
                                                  << it.text.toStdString();
                }
            }
}

struct Word {
    int page;
    double xMin, yMin, xMax, yMax;
    QString text;
};

QList<Word> pdfWords(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral(
        "<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<Word> words;
    int page = 0;
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const auto w = m.next();
        if (w.captured(0) == QLatin1String("<page ")) {
            ++page;
            continue;
        }
        words.append({page, w.captured(1).toDouble(), w.captured(2).toDouble(), w.captured(3).toDouble(),
                      w.captured(4).toDouble(), w.captured(5)});
    }
    return words;
}

// In the PDF: words that share a line stand at least 1 pt apart, and no word holds two figures run together.
void expectPdfWordsApart(const QString& file)
{
    const QList<Word> words = pdfWords(file);
    ASSERT_FALSE(words.isEmpty());
    static const QRegularExpression figure(QStringLiteral("^\\(?-?\\$?(\\d{1,3}(,\\d{3})*|\\d{4,5})(\\.\\d+)?%?\\)?$"));
    int checked = 0;
    for (const Word& a : words) {
        if (a.text.front().isDigit() || a.text.front() == u'-' || a.text.front() == u'$') {
            EXPECT_TRUE(figure.match(a.text).hasMatch() || a.text == u'-' || a.text.contains(u'/')) << a.text.toStdString();
        }
        for (const Word& b : words) {
            if (&a == &b || a.page != b.page || b.xMin < a.xMin) continue;
            const double middleA = (a.yMin + a.yMax) / 2, middleB = (b.yMin + b.yMax) / 2;
            if (std::fabs(middleA - middleB) > 3) continue;
            // The nearest word to the right of a on its line.
            bool nearest = true;
            for (const Word& c : words)
                if (&c != &a && &c != &b && c.page == a.page && std::fabs((c.yMin + c.yMax) / 2 - middleA) <= 3
                    && c.xMin >= a.xMin && c.xMin < b.xMin)
                    nearest = false;
            if (!nearest) continue;
            ++checked;
            EXPECT_GE(b.xMin - a.xMax, 1.0) << "page " << a.page << ": " << a.text.toStdString() << " | "
                                             << b.text.toStdString();
        }
    }
    EXPECT_GT(checked, 100);
}

} // namespace

TEST_F(WideFigures, ReportOneKeepsEveryFigureInsideItsColumn)
{
    view<rptYearlySummary>(1, QStringLiteral("Yearly Reserve Summary (30 Years)"));
    ASSERT_FALSE(pages.empty());
    int figures = 0;
    expectLaidOutApart(pages, figures);
    EXPECT_GT(figures, 20) << "the study has figures of ten characters and more";
    pdf<rptYearlySummary>(1, QStringLiteral("Yearly Reserve Summary (30 Years)"), QStringLiteral("wide-report1"));
    expectPdfWordsApart(QStringLiteral(RS_TEST_BUILD_DIR "/screenshots/wide-report1.pdf"));
}

TEST_F(WideFigures, TheFullReportKeepsEveryFigureInsideItsColumn)
{
    view<rptFullReport>(15, QStringLiteral("Full Reserve Study Report"));
    ASSERT_FALSE(pages.empty());
    int figures = 0;
    expectLaidOutApart(pages, figures);
    EXPECT_GT(figures, 20);
    pdf<rptFullReport>(15, QStringLiteral("Full Reserve Study Report"), QStringLiteral("wide-report15"));
    expectPdfWordsApart(QStringLiteral(RS_TEST_BUILD_DIR "/screenshots/wide-report15.pdf"));
}

TEST_F(LayoutStudyTest, AnAssociationNameTooLongForTheHeaderPrintsSmallerInsideItsBoxAboveTheRule)
{
    const QString name = QStringLiteral(
        "The Residences at Willow Creek Landing and Harbor View Towers Condominium Owners Association, "
        "Phases One, Two and Three, Incorporated");
    exec(QStringLiteral("UPDATE Associations SET AssociationName = ? WHERE AssociationID = 40000"), {name});
    view<rptSummary>(2, QStringLiteral("Reserve Funding Summary"));
    ASSERT_FALSE(pages.empty());
    std::vector<const PageItem*> header;
    const PageItem* rule = nullptr;
    for (const PageItem& it : pages.front().items) {
        if (it.control() == QLatin1String("lblReportHeader")) header.push_back(&it);
        if (it.control() == QLatin1String("Line5")) rule = &it;
    }
    ASSERT_NE(rule, nullptr);
    ASSERT_GE(header.size(), 2u);
    // The header's box: 900 to 1440 twips into the report header, whose rule stands at 1710.
    const double top = rule->rect.top() - 810, bottom = rule->rect.top() - 270;
    QStringList words;
    for (const PageItem* it : header) {
        const QFontMetricsF& fm = report::reportMetrics(it->font());
        EXPECT_LT(it->font().pixelSize(), 240) << it->text.toStdString();
        EXPECT_GE(it->origin.y() - fm.ascent(), top) << it->text.toStdString();
        EXPECT_LE(it->rect.bottom(), bottom + 0.01) << it->text.toStdString();
        EXPECT_GE(it->origin.x(), it->rect.left() - 0.01);
        EXPECT_LE(it->origin.x() + fm.horizontalAdvance(it->text), it->rect.right() + 0.01);
        words << it->text;
    }
    // Smaller is enough: the whole name and the title print.
    EXPECT_EQ(words.join(u' '), name + QStringLiteral(" FY2011 Reserve Funding Summary"));
    pdf<rptSummary>(2, QStringLiteral("Reserve Funding Summary"), QStringLiteral("long-name-report2"));
}

TEST_F(WideFigures, ReportOnesTextExportReadsAsATableOfRightAlignedColumns)
{
    prepareStudy();
    const QString file = gstrAppDir + QStringLiteral("report1.txt");
    layout_capture::AnswerFile answer(file);
    SetExportFileDialog(&answer);
    gintOutputMode = OutputModeText;
    PrintReports(1, QStringLiteral("Yearly Reserve Summary (30 Years)"));
    SetExportFileDialog(nullptr);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(in.readAll()).split(u'\n');

    // Each table: the YEAR line, then its rows; every row has its caption and 15 figures, the k-th figure
    // of every row ends on one character column, and the k-th year ends over it.
    static const QRegularExpression token(QStringLiteral("\\S+"));
    static const QRegularExpression figure(QStringLiteral("^-?\\d{1,3}(,\\d{3})*$"));
    int tables = 0, rows = 0;
    QList<int> years, ends;
    for (const QString& line : lines) {
        QList<QRegularExpressionMatch> tokens;
        for (auto m = token.globalMatch(line); m.hasNext();) tokens << m.next();
        if (tokens.isEmpty()) continue;
        if (tokens.front().captured() == QLatin1String("YEAR")) {
            ++tables;
            years.clear();
            ends.clear();
            for (qsizetype k = 1; k < tokens.size(); ++k) years << int(tokens[k].capturedEnd());
            EXPECT_EQ(years.size(), 15) << line.toStdString();
            continue;
        }
        if (years.isEmpty() || !figure.match(tokens.back().captured()).hasMatch()) continue;
        QList<int> figureEnds;
        int captionEnd = 0;
        for (const auto& t : tokens) {
            if (figure.match(t.captured()).hasMatch()) figureEnds << int(t.capturedEnd());
            else if (figureEnds.isEmpty()) captionEnd = int(t.capturedEnd());
            else ADD_FAILURE() << "a text among the figures: " << line.toStdString();
        }
        if (figureEnds.size() != years.size()) continue; // a component's name that ends in a number
        ++rows;
        if (ends.isEmpty()) {
            ends = figureEnds;
            for (qsizetype k = 0; k < ends.size(); ++k) EXPECT_NEAR(years[k], ends[k], 1) << "year " << k;
        }
        EXPECT_EQ(figureEnds, ends) << line.toStdString();
        EXPECT_LT(captionEnd, int(tokens[tokens.size() - 15].capturedStart())) << line.toStdString();
    }
    EXPECT_EQ(tables, 2);
    EXPECT_GT(rows, 2 * 8);
}

namespace {

// 60 characters: longer than the one-line name boxes of reports 1 and 2 hold.
const QString kSixtyName = QStringLiteral("Clubhouse roof membrane, flashing and gutters, east wing ph2");

class ExtremeValues : public LayoutStudyTest {
protected:
    void SetUp() override
    {
        LayoutStudyTest::SetUp();
        ASSERT_EQ(kSixtyName.size(), 60);
        // A twelve-digit cost, and an eleven-digit one replaced in the first year: balances of eleven and
        // twelve digits below zero from then on. Both as large as thirty years of 3% inflation keep every figure
        // (the fully funded balances of the two together too) within the largest the reports print to the cent.
        addComponent(20217, 50, 1060, kSixtyName, 100000020012.34, 2001, 30, 5);
        addComponent(20218, 60, 1070, QStringLiteral("Seawall"), 12345678901.23, 1971, 40, 0);
    }
};

// No figure is cut on the pages: a cut text is a caption or a name.
void expectNoFigureCut(const std::vector<Page>& pages)
{
    for (size_t p = 0; p < pages.size(); ++p)
        for (const PageItem& it : pages[p].items) {
            if (it.kind != PageItem::Kind::Text) continue;
            EXPECT_FALSE(!it.whole.isEmpty() && report::isFigure(it.whole))
                << "page " << p + 1 << ": " << it.whole.toStdString() << " printed as " << it.text.toStdString();
            EXPECT_FALSE(it.text.endsWith(QChar(0x2026)) && report::isFigure(it.text.chopped(1)))
                << "page " << p + 1 << ": " << it.text.toStdString();
        }
}

// The PDF's words: none cut, and the named figures among them whole.
void expectPdfHoldsWhole(const QString& file, const QStringList& figures)
{
    const QList<Word> words = pdfWords(file);
    ASSERT_FALSE(words.isEmpty());
    QStringList all;
    for (const Word& w : words) {
        all << w.text;
        if (w.text.endsWith(QChar(0x2026))) {
            EXPECT_FALSE(w.text.front().isDigit() || w.text.front() == u'$' || w.text.front() == u'-')
                << "page " << w.page << ": " << w.text.toStdString();
        }
    }
    for (const QString& f : figures) EXPECT_TRUE(all.contains(f)) << f.toStdString();
}

// A name printed over one or more lines of its box reads whole.
void expectNameWhole(const std::vector<Page>& pages, const QString& control, const QString& name)
{
    const QStringList lines = layout_capture::texts(pages, control);
    for (const QString& l : lines) EXPECT_FALSE(l.endsWith(QChar(0x2026))) << l.toStdString();
    EXPECT_TRUE(lines.join(u' ').contains(name)) << lines.join(QStringLiteral(" | ")).toStdString();
}

} // namespace

TEST_F(ExtremeValues, ReportSevenPrintsFiveDigitIDsAndTwelveDigitAmountsWhole)
{
    view<rptContributionBreakdown>(7, QStringLiteral("Contribution and Fund Breakdown"));
    ASSERT_FALSE(pages.empty());
    const QStringList ids = layout_capture::texts(pages, "txtID");
    EXPECT_TRUE(ids.contains("20217") && ids.contains("20218")) << ids.join(u' ').toStdString();
    // The engine's funding detail of the year: the twelve- and eleven-digit costs, printed whole.
    db::Recordset detail = data.OpenRecordset(QStringLiteral(
        "SELECT EstReplacementCost FROM FundingDetail WHERE [Year] = 2011 AND ID IN (20217, 20218) ORDER BY ID"));
    QStringList costs;
    for (; !detail.eof(); detail.MoveNext())
        costs << vb::Format(QVariant::fromValue(detail.currency(QStringLiteral("EstReplacementCost"))),
                            QStringLiteral("$#,##0.00"));
    ASSERT_EQ(costs.size(), 2);
    EXPECT_GE(costs[0].size(), QStringLiteral("$100,000,020,012.34").size()) << costs[0].toStdString();
    const QStringList printedCosts = layout_capture::texts(pages, "txtEstReplacementCost");
    for (const QString& cost : costs) EXPECT_TRUE(printedCosts.contains(cost)) << cost.toStdString();
    for (const char* total : {"Field1", "Field2", "Field3"})
        EXPECT_TRUE(report::isFigure(layout_capture::texts(pages, total).value(0))) << total;
    expectNoFigureCut(pages);
    int figures = 0;
    expectLaidOutApart(pages, figures);
    pdf<rptContributionBreakdown>(7, QStringLiteral("Contribution and Fund Breakdown"), QStringLiteral("extreme-report7"));
    const QString file = QStringLiteral(RS_TEST_BUILD_DIR "/screenshots/extreme-report7.pdf");
    expectPdfHoldsWhole(file, QStringList{"20217", "20218"} + costs);
    expectPdfWordsApart(file);
}

TEST_F(ExtremeValues, ReportOnePrintsElevenDigitNegativeBalancesAndTheLongNameWhole)
{
    view<rptYearlySummary>(1, QStringLiteral("Yearly Reserve Summary (30 Years)"));
    ASSERT_FALSE(pages.empty());
    expectNoFigureCut(pages);
    int figures = 0;
    expectLaidOutApart(pages, figures);
    // Balances below zero of eleven digits and more, printed whole.
    static const QRegularExpression elevenDigits(QStringLiteral("^-\\d{2,3}(,\\d{3}){3}$"));
    int negative = 0;
    for (const Page& page : pages)
        for (const PageItem& it : page.items)
            if (elevenDigits.match(it.text).hasMatch()) ++negative;
    EXPECT_GT(negative, 0);
    expectNameWhole(pages, "txtComponent", kSixtyName);
    pdf<rptYearlySummary>(1, QStringLiteral("Yearly Reserve Summary (30 Years)"), QStringLiteral("extreme-report1"));
    const QString file = QStringLiteral(RS_TEST_BUILD_DIR "/screenshots/extreme-report1.pdf");
    expectPdfHoldsWhole(file, {});
    expectPdfWordsApart(file);
}

TEST_F(ExtremeValues, ReportTwoWrapsTheLongNameAndTheRowGrows)
{
    view<rptSummary>(2, QStringLiteral("Reserve Funding Summary"));
    ASSERT_FALSE(pages.empty());
    expectNameWhole(pages, "txtComponent", kSixtyName);
    expectNoFigureCut(pages);
    // The name's second line stands above the next component's row.
    const auto names = layout_capture::items(pages, "txtComponent");
    for (size_t k = 1; k < names.size(); ++k)
        EXPECT_GT(names[k]->rect.top(), names[k - 1]->rect.top() + 1) << names[k]->text.toStdString();
}

TEST_F(ExtremeValues, ReportFivePrintsEveryAmountFromItsExactValue)
{
    view<rptPercentFunded>(5, QStringLiteral("Reserve Percent Funded Detail"));
    ASSERT_FALSE(pages.empty());
    expectNoFigureCut(pages);
    const auto rows = layout_capture::detailRows(pages, "txtYear");
    const ReportQuery query = BuildReportQuery(5, {40000, 2011, QDate(2011, 12, 31)});
    db::Recordset rs = data.OpenRecordset(query.sql, query.params);
    const QString pattern = QStringLiteral("$#,##0.00");
    int checked = 0;
    for (size_t i = 0; !rs.eof(); rs.MoveNext(), ++i) {
        ASSERT_LT(i, rows.size());
        for (const char* column : {"StartReserveBalance", "FullyFundedBalance", "AnnualReserveContribution",
                                   "InterestIncome", "ReserveExpenses"}) {
            const QString name = QString::fromLatin1(column);
            if (rs.isNull(name)) continue;
            const vb::Currency exact = rs.currency(name);
            const QString expected = vb::Format(QVariant::fromValue(exact), pattern);
            EXPECT_EQ(rows[i].value("txt" + name), expected) << column << " of row " << i + 1;
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
}

TEST_F(LayoutStudyTest, AStudyOfTwoThousandComponentsHasTheYearCaptionsAboveTheRowsOfEveryPage)
{
    removeComponents();
    data.BeginTrans();
    for (int i = 1; i <= 2000; ++i)
        addComponent(10000 + i, i, 1000 + i, QStringLiteral("Component %1").arg(i), 1000.0 + 37 * i, 2000 + i % 11,
                     10 + i % 20, i % 15);
    data.CommitTrans();
    view<rptYearlySummary>(1, QStringLiteral("Yearly Reserve Summary (30 Years)"));
    ASSERT_GT(pages.size(), 60u);
    int closingPages = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        double captions = -1, firstRow = -1, closing = -1, rowAbove = -1;
        int years = 0;
        for (const PageItem& it : pages[p].items) {
            if (it.control() == QLatin1String("Label3") && captions < 0) captions = it.rect.top();
            if (it.control().startsWith(QLatin1String("lblYear"))) ++years;
            if (it.control() == QLatin1String("txtComponent")) {
                if (firstRow < 0) firstRow = it.rect.top();
                if (closing < 0) rowAbove = it.rect.top(); // a row of the table the closing rows end
            }
            if (it.control() == QLatin1String("Label1") && it.text.contains(QLatin1String("TOTAL EXPENDITURES"))
                && closing < 0)
                closing = it.rect.top();
        }
        // Every page of the tables starts with the caption row, the fifteen years over the columns.
        EXPECT_GE(captions, 0) << "page " << p + 1;
        EXPECT_GE(years, 15) << "page " << p + 1;
        if (firstRow >= 0) {
            EXPECT_LT(captions, firstRow) << "page " << p + 1;
        }
        // The closing rows stand with the last rows of their table.
        if (closing >= 0) {
            ++closingPages;
            EXPECT_GE(rowAbove, 0) << "page " << p + 1 << ": the totals without a row of their table";
            EXPECT_LT(rowAbove, closing) << "page " << p + 1;
        }
    }
    EXPECT_EQ(closingPages, 2);
    pdf<rptYearlySummary>(1, QStringLiteral("Yearly Reserve Summary (30 Years)"), QStringLiteral("components2000-report1"));
    // In the PDF too: the word YEAR on every page.
    std::vector<int> yearWords;
    for (const Word& w : pdfWords(QStringLiteral(RS_TEST_BUILD_DIR "/screenshots/components2000-report1.pdf"))) {
        if (w.page > int(yearWords.size())) yearWords.resize(size_t(w.page), 0);
        if (w.text == QLatin1String("YEAR")) ++yearWords[size_t(w.page - 1)];
    }
    ASSERT_EQ(yearWords.size(), pages.size());
    for (size_t p = 0; p < yearWords.size(); ++p) EXPECT_GE(yearWords[p], 1) << "page " << p + 1;
}

} // namespace layout_study
