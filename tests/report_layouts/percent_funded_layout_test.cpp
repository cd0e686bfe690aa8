/*
 * Runs the percent funded report through PrintReports and checks what each control prints against
 * worked figures and the stored PercentFunded table. The fixture replaces the layout factory, so a
 * run leaves its pages in a vector that the tests search by control name. Components have to be
 * added before the first print(), because that run builds the table the report reads. The last
 * test takes the replacement away and reads the text of a real PDF instead.
 */
#include "reports/ReportsFixture.h"
#include "report_layouts/CapturedLayout.h"

#include "report_layouts/rptPercentFunded.h"
#include "reports/reports.h"

#include "core/core.h"
#include "data/data.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

namespace reports_test {
namespace {

using namespace layout_capture;

class PercentFunded : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // The factory holds this and the address of pages, so it must not be called once the
        // fixture is gone.
        SetReportLayoutFactory([this](const QString& name) -> std::unique_ptr<PreparedReport> {
            EXPECT_EQ(name, QStringLiteral("rptPercentFunded"));
            return std::make_unique<CapturedLayout>(std::make_unique<rptPercentFunded>(), &pages);
        });
        load();
        // Set once here and not in print(): the ratings test edits the stored table after its
        // first print, and building it again on the second would overwrite the edits.
        gblnRegenerate = true;
    }
    // Clears the pages first, so that a second run in the same test is not read together with the
    // first. The closing ASSERT leaves only this function; the calling test goes on after a
    // failure.
    void print()
    {
        pickAssociation(40000);
        gintOutputMode = OutputModeView;
        pages.clear();
        PrintReports(5, QStringLiteral("Reserve Percent Funded Detail"));
        ASSERT_FALSE(pages.empty());
    }

    std::vector<report::Page> pages;
};

TEST_F(PercentFunded, EachYearPrintsTheProjectionsFiguresAndARating)
{
    addThreeComponents();
    print();

    EXPECT_EQ(texts(pages, "lblReportHeader"), (QStringList{"Cedar Ridge", "FY2011 Reserve Percent Funded Detail"}));
    EXPECT_EQ(texts(pages, "lblPageHeader"), QStringList{"2011 Reserve Percent Funded Detail"});
    // One copy of the text for each page: the report name stands on every page, while the page
    // header above is expected just once.
    EXPECT_EQ(texts(pages, "lblReportName"), QStringList(pages.size(), "Report - Reserve Percent Funded Detail"));
    // The study parameters of the year the main window shows.
    EXPECT_EQ(texts(pages, "txtFiscalYear"), QStringList{"12/31/2011"});
    EXPECT_EQ(texts(pages, "txtInterest"), QStringList{"2.00%"});
    EXPECT_EQ(texts(pages, "txtInflation"), QStringList{"3.00%"});
    EXPECT_EQ(texts(pages, "txtDuesIncrease"), QStringList{"0.00%"});
    EXPECT_EQ(texts(pages, "Label41"), QStringList{"Interest Rate:"});
    EXPECT_TRUE(texts(pages, "lblPageNumber").isEmpty()) << "this report prints no page number";
    EXPECT_TRUE(texts(pages, "txtPageCount").isEmpty());

    const auto rows = detailRows(pages, "txtYear");
    ASSERT_EQ(rows.size(), 30u);
    // The first year from the study itself: the reserve balance against the fully funded balances of the three
    // components, 10,000 x 1/3 + 6,000 x 0/12 + 4,500 x 15/15.
    const double fullyFunded = 3333.3333 + 0 + 4500;
    // The balances add up to 7,833.3333, printed as $7,833.33. The percent is 1,000 / 7,833.3333,
    // about 12.77%, which lies below the 30% where Fair begins.
    EXPECT_EQ(rows[0].value("txtYear"), "2011");
    EXPECT_EQ(rows[0].value("txtStartReserveBalance"), "$1,000.00");
    EXPECT_EQ(rows[0].value("txtFullyFundedBalance"), "$7,833.33");
    EXPECT_EQ(rows[0].value("txtPercentFunded"), vb::Format(1000 / fullyFunded, "0.00%"));
    EXPECT_EQ(rows[0].value("txtRating"), "Weak");
    EXPECT_EQ(rows[0].value("txtAnnualReserveContribution"), "$7,200.00") << "12 units paying 50.00 a month";
    EXPECT_EQ(rows[0].value("txtSpecialAssessments"), "$0.00");

    // Every year is the engine's row of that year, rated by its stored percent funded.
    db::Recordset stored = data.OpenRecordset(QStringLiteral("SELECT * FROM PercentFunded ORDER BY [Year]"));
    // Rows and records advance together, which works because the query sorts by year, the order in
    // which the report prints. The eof check stops the test before it reads past the last record.
    for (size_t i = 0; i < rows.size(); ++i, stored.MoveNext()) {
        ASSERT_FALSE(stored.eof());
        SCOPED_TRACE(i);
        const auto money = [&](const char* column) { return vb::Format(stored.value(column), "$#,##0.00"); };
        EXPECT_EQ(rows[i].value("txtYear"), vb::CStr(stored.value("Year")));
        EXPECT_EQ(rows[i].value("txtStartReserveBalance"), money("StartReserveBalance"));
        EXPECT_EQ(rows[i].value("txtFullyFundedBalance"), money("FullyFundedBalance"));
        EXPECT_EQ(rows[i].value("txtPercentFunded"), vb::Format(stored.value("PercentFunded"), "0.00%"));
        // The expected rating comes from the program's own function, so this proves only that the
        // layout rates the stored value. The thresholds themselves are pinned in the next test.
        EXPECT_EQ(rows[i].value("txtRating"), PercentFundedRating(vb::CSng(stored.value("PercentFunded"))));
        EXPECT_EQ(rows[i].value("txtAnnualReserveContribution"), money("AnnualReserveContribution"));
        EXPECT_EQ(rows[i].value("txtInterestIncome"), money("InterestIncome"));
        EXPECT_EQ(rows[i].value("txtReserveExpenses"), money("ReserveExpenses"));
    }
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(PercentFunded, RatingsFollowTheThresholdsInSinglePrecision)
{
    addThreeComponents();
    print(); // builds the report tables; the cases then replace the stored percentages
    // Pairs on either side of 0.3, 0.7 and 1.3, each limit belonging to the higher rating. Single
    // precision matters here: 0.7f is about 0.69999999 and 1.3f about 1.29999995, so comparing
    // them with double limits would give Fair and Strong instead of Strong and Too High.
    const struct {
        float percent;
        const char* printed;
        const char* rating;
    } cases[] = {
        {-0.05f, "-5.00%", "Weak"},    {0.2999f, "29.99%", "Weak"},     {0.3f, "30.00%", "Fair"},
        {0.6999f, "69.99%", "Fair"},   {0.7f, "70.00%", "Strong"},      {1.0f, "100.00%", "Strong"},
        {1.2999f, "129.99%", "Strong"}, {1.3f, "130.00%", "Too High"}, {2.5f, "250.00%", "Too High"},
    };
    int year = 2011;
    // The nine cases take the years 2011 to 2019, in the order the rows print. The balance is set
    // above zero because a year with nothing to fund prints no percent or rating.
    for (const auto& c : cases)
        exec(QStringLiteral("UPDATE PercentFunded SET PercentFunded = ?, FullyFundedBalance = 1000 WHERE [Year] = ?"),
             {c.percent, year++});
    print();
    const auto rows = detailRows(pages, "txtYear");
    ASSERT_GE(rows.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].printed);
        EXPECT_EQ(rows[i].value("txtPercentFunded"), QString::fromLatin1(cases[i].printed));
        EXPECT_EQ(rows[i].value("txtRating"), QString::fromLatin1(cases[i].rating));
        EXPECT_EQ(PercentFundedRating(cases[i].percent), QString::fromLatin1(cases[i].rating));
    }
}

TEST_F(PercentFunded, AYearWithNothingToFundYetPrintsNoPercentOrRating)
{
    // Only a new component: nothing of it is due in the first year, a twelfth of it in the second.
    addComponent(12, 20, 1020, QStringLiteral("Pool Heater"), 6000.0, 2011, 12, 12);
    print();
    const auto rows = detailRows(pages, "txtYear");
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[0].value("txtFullyFundedBalance"), "$0.00");
    EXPECT_EQ(rows[0].value("txtStartReserveBalance"), "$1,000.00");
    // With 6,000 x 0/12 = 0 fully funded, a percent would divide the 1,000 balance by zero. The
    // row must lack the control altogether, not show 0.00% and a rating of Weak.
    EXPECT_FALSE(rows[0].contains("txtPercentFunded")) << rows[0].value("txtPercentFunded").toStdString();
    EXPECT_FALSE(rows[0].contains("txtRating")) << rows[0].value("txtRating").toStdString();
    EXPECT_NE(rows[1].value("txtFullyFundedBalance"), "$0.00");
    EXPECT_FALSE(rows[1].value("txtPercentFunded").isEmpty());
    EXPECT_FALSE(rows[1].value("txtRating").isEmpty());
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(PercentFunded, AStudyWithoutComponentsPrintsItsHeaderAndHeadingsOnly)
{
    print(); // Cedar Ridge has no components: the projection says so and writes no years
    // A study without years still makes a page, so the check at the end of print() holds here too.
    EXPECT_EQ(pages.size(), 1u);
    EXPECT_TRUE(detailRows(pages, "txtYear").empty());
    EXPECT_EQ(texts(pages, "txtFiscalYear"), QStringList{"12/31/2011"});
    EXPECT_EQ(texts(pages, "Label25"), QStringList{"Rating"});
    EXPECT_EQ(texts(pages, "lblReportName"), QStringList{"Report - Reserve Percent Funded Detail"});
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_TRUE(services.messages.shown[0].prompt.startsWith("No Reserve Component data has been entered."));
    services.messages.shown.clear();
}

TEST_F(PercentFunded, ThePdfHoldsTheReport)
{
    addThreeComponents();
    // An empty factory ends the capture, so pages stays empty and print(), which requires pages,
    // cannot be used here.
    SetReportLayoutFactory({});
    pickAssociation(40000);
    const QString pdf = gstrAppDir + QStringLiteral("percent.pdf");
    // Supplies the file name in place of the export dialog. It is passed by address, so it has to
    // outlive the PrintReports call.
    AnswerFile answer(pdf);
    SetExportFileDialog(&answer);
    gintOutputMode = OutputModePDF;
    PrintReports(5, QStringLiteral("Reserve Percent Funded Detail"));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("FY2011 Reserve Percent Funded Detail"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Fiscal Year Ending: 12/31/2011")));
    EXPECT_TRUE(text.contains(QStringLiteral("Weak")));
    EXPECT_TRUE(text.contains(QStringLiteral("$7,833.33")));
    EXPECT_FALSE(text.contains(QStringLiteral("Page 1")));
    EXPECT_FALSE(keepFirstPage(pdf, QStringLiteral("report_5_percent_funded")).isEmpty());
}

} // namespace
} // namespace reports_test
