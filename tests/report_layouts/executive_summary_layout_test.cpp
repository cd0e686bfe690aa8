/*
 * Checks the executive summary, report 8, in two ways. print() sends Cedar Ridge's study through
 * PrintReports and keeps the laid-out pages, while runOnSampleData() runs the layout straight on
 * the catalogue query for association 0, with the interest replaced by a chosen value. The second
 * way lets tests change the parameters row and reach cases such as no units, a missing
 * contribution or a date without a row. It still needs the report tables, so it calls print()
 * first when no pages exist yet.
 */
#include "reports/ReportsFixture.h"
#include "report_layouts/CapturedLayout.h"

#include "report_layouts/rptExecutiveSummary.h"
#include "reports/ReportCatalogue.h"
#include "reports/reports.h"

#include "core/core.h"
#include "data/data.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

namespace reports_test {
namespace {

using namespace layout_capture;

class ExecutiveSummary : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // Each layout request in these tests passes through here, so the name check also proves
        // that report 8 asks for the right layout. The pages are captured into the member that the
        // tests read.
        SetReportLayoutFactory([this](const QString& name) -> std::unique_ptr<PreparedReport> {
            EXPECT_EQ(name, QStringLiteral("rptExecutiveSummary"));
            return std::make_unique<CapturedLayout>(std::make_unique<rptExecutiveSummary>(), &pages);
        });
        exec(QStringLiteral("INSERT INTO [2011ReserveStudy] (AssociationID, Sequence, AccountNumber, Component, "
                            "EstReplacementCost, YearNew, EstUsefulYears, EstRemainYears, ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {40000, 10, 1010, QStringLiteral("Asphalt Paving"), 10000.0, 2009, 3, 2, 11});
        load();
        gblnRegenerate = true;
    }
    void print()
    {
        pickAssociation(40000);
        gintOutputMode = OutputModeView;
        PrintReports(8, QStringLiteral("Executive Summary"));
        // ASSERT leaves print() only; the calling test goes on, and its own checks then fail on
        // the empty pages.
        ASSERT_FALSE(pages.empty());
    }
    // The layout on the catalogue's query of the Sample Data's study (12/31 would find no row), with the first
    // year's interest given.
    std::vector<report::Page> runOnSampleData(double interest, QDate ending = QDate(2011, 6, 30))
    {
        if (pages.empty()) print(); // the query reads the interest of the report tables
        ReportQuery query = BuildReportQuery(8, {0, 2011, ending});
        // The first bound parameter is the annual interest. Replacing it lets a test choose the
        // figure without changing the report tables.
        query.params[0] = interest;
        LayoutReport prepared(std::make_unique<rptExecutiveSummary>());
        prepared.setDataSource(gcnData, query.sql, query.params);
        prepared.run();
        // Returned by value, since the layout that holds the pages ends with this function.
        return prepared.layout().pages();
    }

    std::vector<report::Page> pages;
};

// Rounds only when formatting, so the expected values below are computed in full precision first.
QString money(double value) { return vb::Format(value, "$#,##0.00"); }

TEST_F(ExecutiveSummary, TheStudysParametersAndTheMoneyGoingIntoTheReserves)
{
    print();
    EXPECT_EQ(pages.size(), 1u);
    EXPECT_EQ(texts(pages, "lblReportHeader"), (QStringList{"Cedar Ridge", "FY2011 Executive Summary"}));
    EXPECT_EQ(texts(pages, "lblPageHeader"), QStringList{"2011 Executive Summary"});
    EXPECT_EQ(texts(pages, "lblReportName"), QStringList{"Report - Executive Summary"});
    EXPECT_EQ(texts(pages, "lblReportDate"), QStringList{"Report Printed on 12/15/2012"});
    EXPECT_TRUE(texts(pages, "lblPageNumber").isEmpty()) << "this report prints no page number";

    // Cedar Ridge's parameters row: 12 units, 3 % inflation, no dues increase, 2 % interest taxed at 25 %.
    EXPECT_EQ(texts(pages, "txtFiscalYear"), QStringList{"12/31/2011"});
    EXPECT_EQ(texts(pages, "txtUnits"), QStringList{"12"});
    EXPECT_EQ(texts(pages, "txtInflation"), QStringList{"3.00%"});
    EXPECT_EQ(texts(pages, "txtAnnualAssessIncrease"), QStringList{"0.00%"});
    EXPECT_EQ(texts(pages, "txtInterest"), QStringList{"2.00%"});
    EXPECT_EQ(texts(pages, "txtTaxRate"), QStringList{"25.00%"});
    EXPECT_EQ(texts(pages, "txtStartReserveBalance"), QStringList{"$1,000.00"});
    EXPECT_TRUE(texts(pages, "Label47").isEmpty()) << "the contingency line has no caption";

    // The first projection year's interest, to the cent as the query gives it, and the contribution of 1,000.
    const double interest =
        vb::CDbl(InterestText(vb::CDbl(scalar(QStringLiteral("SELECT Year1 FROM ReserveOutput WHERE Type = 5")))));
    // With zero interest, the sums below would match even if the report left the interest out.
    ASSERT_NE(interest, 0);
    EXPECT_EQ(texts(pages, "txtAnnualReserveContribution"), QStringList{"$1,000.00"});
    // 1,000 a year is 83.333... a month, printed $83.33. Divided again by the 12 units it is
    // 6.944..., printed $6.94.
    EXPECT_EQ(texts(pages, "txtMonthlyReserveContribution"), QStringList{money(1000.0 / 12)});
    EXPECT_EQ(texts(pages, "txtContPerUnit"), QStringList{money(1000.0 / 12 / 12)});
    EXPECT_EQ(texts(pages, "txtInterestIncome"), QStringList{money(interest)});
    EXPECT_EQ(texts(pages, "txtMOInterestIncome"), QStringList{money(interest / 12)});
    // The unrounded monthly parts are added before formatting; adding the two printed amounts
    // could be a cent off.
    EXPECT_EQ(texts(pages, "txtMonthlyReserveAlloc"), QStringList{money(1000.0 / 12 + interest / 12)});
    EXPECT_EQ(texts(pages, "txtReserveAlloc"), QStringList{money(1000.0 + interest)});
    // The first two divisions by 12 are months, the last one is the units.
    EXPECT_EQ(texts(pages, "txtAllocUnit"), QStringList{money((1000.0 / 12 + interest / 12) / 12)});
    EXPECT_EQ(texts(pages, "Label52"), QStringList{"per unit monthly"});
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(ExecutiveSummary, TheInterestReachesTheQueryAsABoundValue)
{
    print(); // builds the report tables
    const ReportQuery query = BuildReportQuery(8, {40000, 2011, QDate(2011, 12, 31)});
    const QString interest = InterestText(vb::CDbl(scalar(QStringLiteral("SELECT Year1 FROM ReserveOutput WHERE Type = 5"))));
    // The figure must not be written into the SQL text; the placeholder and the first parameter
    // carry it instead.
    EXPECT_FALSE(query.sql.contains(interest)) << query.sql.toStdString();
    EXPECT_TRUE(query.sql.contains(QStringLiteral("? AS AnnualInterest")));
    // value(0) gives an empty variant when there are no parameters, so the check fails instead of
    // reading out of range.
    EXPECT_DOUBLE_EQ(query.params.value(0).toDouble(), vb::CDbl(interest));
}

TEST_F(ExecutiveSummary, DerivedFiguresStayUnroundedAndAStudyWithoutUnitsHasNoPerUnitFigures)
{
    const struct {
        // A variant, so that a case can bind NULL as well as a number.
        QVariant units;
        double interest;
        const char* perMonth;
        const char* interestPerMonth;
        const char* perUnit;
        const char* allocation;
        const char* allocationPerYear;
        const char* allocationPerUnit;
    } cases[] = {
        // 833.333... + 102.88 = 936.2133...; per unit 20.3252... and 22.8344...
        {41, 1234.56, "$833.33", "$102.88", "$20.33", "$936.21", "$11,234.56", "$22.83"},
        // Interest that lowers the allocation is not clamped.
        {41, -1200.0, "$833.33", "-$100.00", "$20.33", "$733.33", "$8,800.00", "$17.89"},
        {0, 1234.56, "$833.33", "$102.88", "", "$936.21", "$11,234.56", ""},
        {QVariant(), 1234.56, "$833.33", "$102.88", "", "$936.21", "$11,234.56", ""},
    };
    // In the second case -1,200 / 12 is -100, so the month's allocation is 833.33 - 100 = 733.33
    // and 10,000 - 1,200 = 8,800 a year. Over 41 units the month gives 17.886..., printed $17.89.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units.toString().toStdString() + " units");
        // The row keeps its values from one case to the next, so each case sets both columns
        // again.
        exec(QStringLiteral("UPDATE ReserveParameters SET AnnualProvision = 10000, Units = ? WHERE AssociationID = 0"),
             {c.units});
        // The first case also prints the real report to build the report tables; the later ones
        // find pages already there and skip that.
        const auto laid = runOnSampleData(c.interest);
        // A control that prints nothing gives an empty string, which is what the cases without
        // units expect. A control printed twice would show both texts with a bar between them and
        // fail.
        const auto one = [&](const char* control) { return texts(laid, control).join(QLatin1Char('|')); };
        EXPECT_EQ(one("txtMonthlyReserveContribution"), QString::fromLatin1(c.perMonth));
        EXPECT_EQ(one("txtMOInterestIncome"), QString::fromLatin1(c.interestPerMonth));
        EXPECT_EQ(one("txtContPerUnit"), QString::fromLatin1(c.perUnit));
        EXPECT_EQ(one("txtMonthlyReserveAlloc"), QString::fromLatin1(c.allocation));
        EXPECT_EQ(one("txtReserveAlloc"), QString::fromLatin1(c.allocationPerYear));
        EXPECT_EQ(one("txtAllocUnit"), QString::fromLatin1(c.allocationPerUnit));
    }
    EXPECT_TRUE(services.messages.shown.isEmpty()) << "nothing is reported for a study without units";
}

TEST_F(ExecutiveSummary, AContributionThatIsMissingLeavesItsFiguresEmpty)
{
    exec(QStringLiteral("UPDATE ReserveParameters SET AnnualProvision = NULL WHERE AssociationID = 0"));
    const auto laid = runOnSampleData(1234.56);
    // The units show that the parameters row was found, so the blanks below come from the missing
    // contribution alone.
    EXPECT_EQ(texts(laid, "txtUnits"), QStringList{"41"});
    EXPECT_TRUE(texts(laid, "txtMonthlyReserveContribution").isEmpty());
    EXPECT_TRUE(texts(laid, "txtContPerUnit").isEmpty());
    EXPECT_TRUE(texts(laid, "txtReserveAlloc").isEmpty());
    // The interest does not depend on the contribution, so its month still prints: 1,234.56 / 12 =
    // 102.88.
    EXPECT_EQ(texts(laid, "txtMOInterestIncome"), QStringList{"$102.88"});
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(ExecutiveSummary, ADateWithoutAParametersRowPrintsTheFrameOnly)
{
    // The Sample Data's parameters row is dated 6/30/2011, so this date makes the query return no
    // row.
    const auto laid = runOnSampleData(0, QDate(2011, 12, 31));
    ASSERT_EQ(laid.size(), 1u);
    // Label40 is checked along with a data field, so captions have to disappear too, not just the
    // values. The lines have no text, so they are looked up as items.
    EXPECT_TRUE(items(laid, "Label40").empty());
    EXPECT_TRUE(items(laid, "txtUnits").empty());
    EXPECT_FALSE(items(laid, "Line5").empty());
    EXPECT_FALSE(items(laid, "Line6").empty());
}

TEST_F(ExecutiveSummary, ThePdfHoldsTheReport)
{
    // Removes the capturing factory, so PrintReports has to come up with the report's layout by
    // itself.
    SetReportLayoutFactory({});
    pickAssociation(40000);
    const QString pdf = gstrAppDir + QStringLiteral("summary.pdf");
    // Answers the export dialog with this path, so the request writes the PDF without waiting for
    // a user.
    AnswerFile answer(pdf);
    SetExportFileDialog(&answer);
    gintOutputMode = OutputModePDF;
    PrintReports(8, QStringLiteral("Executive Summary"));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("FY2011 Executive Summary"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Interest Rate on Reserve Deposit:")));
    EXPECT_TRUE(text.contains(QStringLiteral("per unit monthly")));
    // The monthly contribution, 1,000 / 12.
    EXPECT_TRUE(text.contains(QStringLiteral("$83.33")));
    EXPECT_FALSE(keepFirstPage(pdf, QStringLiteral("report_8_executive_summary")).isEmpty());
}

} // namespace
} // namespace reports_test
