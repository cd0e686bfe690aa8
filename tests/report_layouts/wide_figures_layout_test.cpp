// A study whose balances run to eight digits and more: every figure of the yearly summary and of the full
// report stays inside its box, apart from its neighbours, on the laid-out pages and in the PDF. An
// association name too long for the report header's two lines keeps inside the header's box.
#include "LayoutStudy.h"

#include "report_layouts/rptFullReport.h"
#include "report_layouts/rptSummary.h"
#include "report_layouts/rptYearlySummary.h"

#include "reports/reports.h"

#include "platform/report/TextMetrics.h"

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
    static const QRegularExpression figure(QStringLiteral("^\\(?-?\\$?(\\d{1,3}(,\\d{3})*|\\d{4})(\\.\\d+)?%?\\)?$"));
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

} // namespace layout_study
