/*
 * Follows the Expense Detail report from rows inserted into [2011ExpenseItems] to the amounts
 * printed on its pages. The fixture installs a layout factory that wraps rptExpenses in a
 * CapturedLayout, so the laid-out pages end up in the fixture's pages vector, where tests look
 * them up by control name. A test first adds its rows with item() and then calls print(), which
 * picks the association and runs report 3 in view mode. One test drives LayoutReport directly to
 * read the totals more finely than they print, and the PDF test clears the factory and reads the
 * exported file instead.
 */
#include "reports/ReportsFixture.h"
#include "report_layouts/CapturedLayout.h"

#include "report_layouts/rptExpenses.h"
#include "reports/ReportCatalogue.h"
#include "reports/reports.h"

#include "core/core.h"
#include "data/data.h"

#include "platform/report/TextMetrics.h"

namespace reports_test {
namespace {

using namespace layout_capture;

class ExpenseDetail : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // The factory is called with the layout's name when the report is printed. It keeps a
        // pointer to the fixture's pages, so a layout it makes must not outlive the fixture.
        SetReportLayoutFactory([this](const QString& name) -> std::unique_ptr<PreparedReport> {
            EXPECT_EQ(name, QStringLiteral("rptExpenses"));
            return std::make_unique<CapturedLayout>(std::make_unique<rptExpenses>(), &pages);
        });
        // One component, so that the projection behind the report has something to fund.
        exec(QStringLiteral("INSERT INTO [2011ReserveStudy] (AssociationID, Sequence, AccountNumber, Component, "
                            "EstReplacementCost, YearNew, EstUsefulYears, EstRemainYears, ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {40000, 10, 1010, QStringLiteral("Asphalt Paving"), 10000.0, 2009, 3, 2, 11});
        // Loaded after the insert, so that the component is already in the study.
        load();
        gblnRegenerate = true;
    }
    // The unit is the period that the amount covers: 0 a day, 1 a week, 2 a month, 3 a year.
    // Amount and unit are variants so that a test can store NULL in either.
    void item(std::int32_t association, int account, const QString& name, const QVariant& amount, const QVariant& unit)
    {
        exec(QStringLiteral("INSERT INTO [2011ExpenseItems] (AssociationID, AccountNumber, ExpenseItem, ExpenseAmount, "
                            "Unit) VALUES (?, ?, ?, ?, ?)"),
             {association, account, name, amount, unit});
    }
    void print(std::int32_t association)
    {
        pickAssociation(association);
        gintOutputMode = OutputModeView;
        PrintReports(3, QStringLiteral("Expense Detail"));
        // A fatal failure here leaves only print(); the calling test carries on, so tests that
        // index into the rows check their count first.
        ASSERT_FALSE(pages.empty());
    }

    std::vector<report::Page> pages;
};

TEST_F(ExpenseDetail, EachItemPrintsItsMonthlyAndYearlyAmountAndTheTotalsAddThem)
{
    // Cedar Ridge's 2011 items: one entered per day, one per week.
    item(40000, 5200, QStringLiteral("Gate Monitoring"), 10.0, 0);
    // Entered in the reverse of the printed order, so the row checks below also cover the sorting.
    item(40000, 5100, QStringLiteral("Elevator Service"), 25.0, 1);
    print(40000);

    EXPECT_EQ(pages.size(), 1u);
    EXPECT_EQ(texts(pages, "lblReportHeader"), (QStringList{"Cedar Ridge", "FY2011 Expense Detail"}));
    EXPECT_EQ(texts(pages, "lblReportPeriod"), QStringList{});
    EXPECT_EQ(texts(pages, "lblPageHeader"), QStringList{"2011 Expense Detail"});
    EXPECT_EQ(texts(pages, "lblReportName"), QStringList{"Report - Expense Detail"});
    EXPECT_EQ(texts(pages, "lblPageNumber"), QStringList{"Page 1 of "});
    EXPECT_EQ(texts(pages, "txtPageCount"), QStringList{"1"});
    EXPECT_EQ(texts(pages, "Label9"), QStringList{"EXPENSE ITEM"});

    // 25.00 a week is 1,300.00 a year and 108.3333 a month; 10.00 a day 3,650.00 and 304.1667, by item name.
    const auto rows = detailRows(pages, "txtAccountNumber");
    ASSERT_EQ(rows.size(), 2u);
    // The whole map is compared, so a missing or additional field fails as well as a wrong amount.
    EXPECT_EQ(rows[0], (QMap<QString, QString>{{"txtAccountNumber", "5100"}, {"txtComponent", "Elevator Service"},
                                               {"txtMonthlyExpense", "$108.33"}, {"txtYearlyExpense", "$1,300.00"}}));
    EXPECT_EQ(rows[1], (QMap<QString, QString>{{"txtAccountNumber", "5200"}, {"txtComponent", "Gate Monitoring"},
                                               {"txtMonthlyExpense", "$304.17"}, {"txtYearlyExpense", "$3,650.00"}}));
    // 108.3333 + 304.1667 and 1,300 + 3,650.
    EXPECT_EQ(texts(pages, "Label36"), QStringList{"TOTALS"});
    EXPECT_EQ(texts(pages, "txtMonthlyTotal"), QStringList{"$412.50"});
    EXPECT_EQ(texts(pages, "txtYearlyTotal"), QStringList{"$4,950.00"});
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(ExpenseDetail, EveryPeriodConvertsAndARowThatFailsPrintsEmptyAndAddsNothing)
{
    struct Case {
        const char* name;
        QVariant amount, unit;
        const char* monthly;
        const char* yearly;
    };
    // The leading letters make the order by name the same as the order of this list, so row i
    // belongs to case i. The yearly amount is 365, 52, 12 or 1 times the entry and the monthly one
    // a twelfth of that: 10.00 a day gives 3,650.00 and 304.17. An unknown or missing period
    // prints zeros, whereas a missing amount prints nothing.
    const std::vector<Case> cases = {
        {"A per day", 10.0, 0, "$304.17", "$3,650.00"},
        {"B per week", 25.0, 1, "$108.33", "$1,300.00"},
        {"C per month", 150.0, 2, "$150.00", "$1,800.00"},
        // The row after a good one: an amount that is missing cannot be computed.
        {"D no amount", QVariant(), 0, "", ""},
        {"E per year", 1000.0, 3, "$83.33", "$1,000.00"},
        {"F unknown period", 40.0, 7, "$0.00", "$0.00"},
        {"G no period", 40.0, QVariant(), "$0.00", "$0.00"},
        {"H nothing", 0.0, 2, "$0.00", "$0.00"},
    };
    int account = 1;
    for (const Case& c : cases)
        if (!c.amount.isNull()) item(40000, account++, QString::fromLatin1(c.name), c.amount, c.unit);
    // This first print only has to get the projection built from the complete rows. Its pages are
    // dropped before the second print, which is the one examined.
    print(40000);
    // The projection refuses an item without amount, so the failing row joins the report tables afterwards.
    item(40000, 99, QStringLiteral("D no amount"), QVariant(), 0);
    pages.clear();
    print(40000);

    const auto rows = detailRows(pages, "txtAccountNumber");
    ASSERT_EQ(rows.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(rows[i].value("txtComponent"), QString::fromLatin1(cases[i].name));
        EXPECT_EQ(rows[i].value("txtMonthlyExpense"), QString::fromLatin1(cases[i].monthly));
        EXPECT_EQ(rows[i].value("txtYearlyExpense"), QString::fromLatin1(cases[i].yearly));
    }
    // 304.1667 + 108.3333 + 150 + 83.3333 and 3,650 + 1,300 + 1,800 + 1,000.
    EXPECT_EQ(texts(pages, "txtMonthlyTotal"), QStringList{"$645.83"});
    EXPECT_EQ(texts(pages, "txtYearlyTotal"), QStringList{"$7,750.00"});
    EXPECT_TRUE(services.messages.shown.isEmpty()) << "a failing row is passed over quietly";
}

TEST_F(ExpenseDetail, TheMonthlyTotalAddsTheRoundedMonthlyAmounts)
{
    item(40000, 1, QStringLiteral("Permit"), 1.0, 3);
    item(40000, 2, QStringLiteral("Survey"), 1.0, 3);
    print(40000); // builds the report tables of the study
    auto layout = std::make_unique<rptExpenses>();
    // The reference is taken before the pointer is moved away. The layout then belongs to
    // prepared, so the reference holds as long as prepared does.
    rptExpenses& expenses = *layout;
    LayoutReport prepared(std::move(layout));
    const ReportQuery query = BuildReportQuery(3, {40000, 2011, QDate(2011, 12, 31)});
    prepared.setDataSource(gcnData, query.sql, query.params);
    prepared.run();
    // 0.0833 twice, not 2.00 / 12.
    EXPECT_EQ(expenses.curMonthlyTotal, vb::Currency::fromTicks(1666));
    EXPECT_EQ(expenses.curYearlyTotal, vb::Currency(2));
    EXPECT_EQ(texts(prepared.layout().pages(), "txtMonthlyTotal"), QStringList{"$0.17"});
}

TEST_F(ExpenseDetail, ALongItemNameWrapsInsideItsColumnAndPushesTheNextRowDown)
{
    const QString longName = QStringLiteral(
        "Quarterly inspection, cleaning and minor repair of the storm water retention pond, its inlets, outlets "
        "and the fountain pump");
    // The prefixes "A " and "B " make the long name sort first, so that there is a row below it to
    // be pushed down.
    item(40000, 1, QStringLiteral("A ") + longName, 12.5, 2);
    item(40000, 2, QStringLiteral("B Short"), 1.0, 2);
    print(40000);

    const auto lines = items(pages, "txtComponent");
    ASSERT_GE(lines.size(), 3u) << "two or more lines for the long name, one for the next";
    for (const report::PageItem* line : lines) {
        // Measures the line with the report's own metrics and its own font, so the width is the
        // one the layout works with. Half a unit is allowed for rounding.
        const double width = report::reportMetrics(line->font()).horizontalAdvance(line->text);
        EXPECT_LE(line->origin.x() + width, line->rect.right() + 0.5) << line->text.toStdString();
    }
    const report::PageItem* last = lines.back();
    EXPECT_EQ(last->text, QStringLiteral("B Short"));
    // The last item but one is the final line of the wrapped name, so the short row has to start
    // at or below its bottom edge.
    EXPECT_GE(last->rect.top(), lines[lines.size() - 2]->rect.bottom() - 0.5) << "the next row starts below";
    const auto rows = detailRows(pages, "txtAccountNumber");
    ASSERT_EQ(rows.size(), 2u);
    // The wrapped lines come back as one value joined by line breaks. Turning these into blanks
    // must restore the name exactly, which shows that wrapping neither loses nor repeats a word.
    EXPECT_EQ(rows[0].value("txtComponent").split(QLatin1Char('\n')).join(QLatin1Char(' ')),
              QStringLiteral("A ") + longName);
    EXPECT_EQ(rows[0].value("txtMonthlyExpense"), QStringLiteral("$12.50"));
}

TEST_F(ExpenseDetail, AStudyWithoutItemsPrintsItsHeadingsAndZeroTotals)
{
    print(0); // the Sample Data has no expense items
    EXPECT_EQ(pages.size(), 1u);
    EXPECT_TRUE(detailRows(pages, "txtAccountNumber").empty());
    EXPECT_EQ(texts(pages, "Label10"), QStringList{"AMOUNT"});
    // The totals print as zero amounts and not as empty text when there is nothing to add.
    EXPECT_EQ(texts(pages, "txtMonthlyTotal"), QStringList{"$0.00"});
    EXPECT_EQ(texts(pages, "txtYearlyTotal"), QStringList{"$0.00"});
    EXPECT_EQ(texts(pages, "lblPageNumber"), QStringList{"Page 1 of "});
}

TEST_F(ExpenseDetail, ThePdfHoldsTheReport)
{
    item(40000, 5200, QStringLiteral("Gate Monitoring"), 10.0, 0);
    item(40000, 5100, QStringLiteral("Elevator Service"), 25.0, 1);
    // Clears the capturing factory of the set-up, so that the report goes to a real PDF.
    SetReportLayoutFactory({});
    pickAssociation(40000);
    const QString pdf = gstrAppDir + QStringLiteral("expenses.pdf");
    AnswerFile answer(pdf);
    SetExportFileDialog(&answer);
    gintOutputMode = OutputModePDF;
    PrintReports(3, QStringLiteral("Expense Detail"));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("FY2011 Expense Detail"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Elevator Service")));
    EXPECT_TRUE(text.contains(QStringLiteral("$3,650.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("$412.50")));
    // In the PDF's text the label and the page count, separate controls on the page, read as one
    // line.
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 1")));
    EXPECT_FALSE(keepFirstPage(pdf, QStringLiteral("report_3_expense_detail")).isEmpty());
}

} // namespace
} // namespace reports_test
