/*
 * Checks the contribution and fund breakdown, report 7, against the funding detail that the same
 * request computed. The main check lays the report out first, which rebuilds the report tables,
 * then reads FundingDetail for 2011 and compares it row by row and in total with the printed text.
 * Other tests cover an empty study, a foreign component that shares an ID, and the PDF. The main
 * check also runs on a database server.
 */
#include "LayoutStudy.h"

#include "report_layouts/rptContributionBreakdown.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/Currency.h"
#include "platform/vb/Format.h"

namespace layout_study {
namespace {

using layout_capture::detailRows;
using layout_capture::texts;

// Formats an amount as the report prints it, so computed and printed values can be compared as
// text.
QString money(const vb::Currency& amount) { return vb::Format(QVariant::fromValue(amount), QStringLiteral("$#,##0.00")); }

class ContributionBreakdown : public LayoutStudyTest {
protected:
    void checkAllocatesTheFirstYearPerComponentWithTheTotals()
    {
        pages = view<rptContributionBreakdown>(7, QStringLiteral("Contribution and Fund Breakdown"));
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(texts(pages, "lblReportHeader"), (QStringList{"Cedar Ridge", "FY2011 Contribution and Fund Breakdown"}));
        EXPECT_TRUE(texts(pages, "lblPageHeader").isEmpty()) << "this report has no page title";
        EXPECT_EQ(texts(pages, "lblReportName"), QStringList{"Report - Contribution and Fund Breakdown"});
        EXPECT_TRUE(texts(pages, "lblPageNumber").isEmpty());
        EXPECT_EQ(texts(pages, "Label49"), QStringList{"Contribu-"});

        // One line per component of the first projection year, by id.
        const auto rows = detailRows(pages, "txtID");
        // The fixed indexes here follow the ID order: rows[2] is the fence (13), rows[3] the
        // component without cost (14) and rows[4] the long description (15). The component list
        // puts the same study in sequence order instead.
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_EQ(texts(pages, "txtID"), (QStringList{"11", "12", "13", "14", "15"}));
        // The fully funded balance is the worn part of the cost: a third of the paving, all of the fence.
        EXPECT_EQ(rows[0].value("txtComponent"), "Asphalt Paving");
        EXPECT_EQ(rows[0].value("txtAccountNumber"), "1010");
        EXPECT_EQ(rows[0].value("txtEstUsefulYears"), "3");
        EXPECT_EQ(rows[0].value("txtEstRemainYears"), "2");
        EXPECT_EQ(rows[0].value("txtEstReplacementCost"), "$10,000.00");
        // With 3 useful years and 2 remaining, (3 - 2) / 3 of $10,000.00 is worn, which prints as
        // $3,333.33. The fence has 0 of its 15 years left, so its whole $4,500.00 counts.
        EXPECT_EQ(rows[0].value("txtFullyFundedBalance"), money(vb::Currency::fromDouble(10000.0 / 3)));
        EXPECT_EQ(rows[2].value("txtComponent"), "Perimeter Fence");
        // Asks for the key itself, because value() would give an empty string for a missing key
        // and for an empty text alike.
        EXPECT_FALSE(rows[2].contains("txtAccountNumber")) << "no account number: the column stays empty";
        EXPECT_EQ(rows[2].value("txtFullyFundedBalance"), "$4,500.00");
        // No cost, no balances.
        EXPECT_EQ(rows[3].value("txtEstReplacementCost"), "$0.00");
        EXPECT_EQ(rows[3].value("txtFullyFundedBalance"), "$0.00");
        EXPECT_EQ(rows[3].value("txtCurrentFundBal"), "$0.00");
        EXPECT_EQ(rows[3].value("txtReserveContributions"), "$0.00");
        EXPECT_EQ(rows[4].value("txtComponent").split('\n').join(' '), kLongName);

        // The balances are the projection's funding detail of the year; the totals are their sums.
        db::Recordset detail = data.OpenRecordset(QStringLiteral(
            "SELECT ID, FullyFundedBalance, CurrentFundBal, ReserveContributions FROM FundingDetail WHERE [Year] = 2011 "
            "ORDER BY ID"));
        // The sums add up the stored amounts and are formatted once at the end. Adding the
        // printed, rounded amounts could differ from the report's totals by a cent.
        vb::Currency fullyFunded, current, contributions;
        size_t i = 0;
        // Both sides are ordered by ID, so the index i pairs each record with its printed row.
        for (; !detail.eof(); detail.MoveNext(), ++i) {
            // Stops before rows[i] is read out of range if the table holds more records than the
            // report has rows.
            ASSERT_LT(i, rows.size());
            const vb::Currency ff = detail.currency(QStringLiteral("FullyFundedBalance"));
            const vb::Currency cf = detail.currency(QStringLiteral("CurrentFundBal"));
            const vb::Currency rc = detail.currency(QStringLiteral("ReserveContributions"));
            EXPECT_EQ(rows[i].value("txtFullyFundedBalance"), money(ff)) << i;
            EXPECT_EQ(rows[i].value("txtCurrentFundBal"), money(cf)) << i;
            EXPECT_EQ(rows[i].value("txtReserveContributions"), money(rc)) << i;
            fullyFunded += ff;
            current += cf;
            contributions += rc;
        }
        // The opposite case: a printed row without a funding record would otherwise go unnoticed.
        EXPECT_EQ(i, rows.size());
        // If nothing were allocated, the comparisons of this column would hold with zeros alone
        // and prove nothing.
        EXPECT_NE(current, vb::Currency()) << "the fixture's reserve is allocated";
        EXPECT_EQ(texts(pages, "txtCount"), QStringList{"5"});
        EXPECT_EQ(texts(pages, "Label41"), QStringList{"Total Funded Components"});
        EXPECT_EQ(texts(pages, "Field1"), QStringList{money(fullyFunded)});
        EXPECT_EQ(texts(pages, "Field2"), QStringList{money(current)});
        EXPECT_EQ(texts(pages, "Field3"), QStringList{money(contributions)});
    }
};

TEST_F(ContributionBreakdown, AllocatesTheFirstYearPerComponentWithTheTotals) { checkAllocatesTheFirstYearPerComponentWithTheTotals(); }

// The same on a database server.
class ContributionBreakdownOnMariaDb : public ContributionBreakdown {
protected:
    void SetUp() override
    {
        // Set first, because the base SetUp writes the study's rows and they have to land on the
        // server.
        onMariaDb = true;
        ContributionBreakdown::SetUp();
    }
};

TEST_F(ContributionBreakdownOnMariaDb, AllocatesTheFirstYearPerComponentWithTheTotals) { checkAllocatesTheFirstYearPerComponentWithTheTotals(); }

TEST_F(ContributionBreakdown, AnEmptyStudyPrintsZeroTotals)
{
    removeComponents();
    pages = view<rptContributionBreakdown>(7, QStringLiteral("Contribution and Fund Breakdown"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(texts(pages, "txtID").isEmpty());
    EXPECT_EQ(texts(pages, "txtCount"), QStringList{"0"});
    // Sums over no rows must print as zero amounts, not as blanks.
    EXPECT_EQ(texts(pages, "Field1"), QStringList{"$0.00"});
    EXPECT_EQ(texts(pages, "Field3"), QStringList{"$0.00"});
}

TEST_F(ContributionBreakdown, OnlyTheStudysAssociationIsListed)
{
    // Another association's component of the year under the same id matches the projection's row too.
    exec(QStringLiteral("INSERT INTO [2011ReserveStudy] (AssociationID, Sequence, AccountNumber, Component, "
                        "EstReplacementCost, YearNew, EstUsefulYears, EstRemainYears, ID) "
                        "VALUES (7, 5, 1, 'Harbor Dock', 900, 2001, 20, 10, 11)"));
    pages = view<rptContributionBreakdown>(7, QStringLiteral("Contribution and Fund Breakdown"));
    // Harbor Dock has ID 11, like the paving, but belongs to association 7. A join on the ID alone
    // would list it as a sixth row and raise the count to 6.
    EXPECT_FALSE(texts(pages, "txtComponent").contains("Harbor Dock"));
    EXPECT_EQ(texts(pages, "txtCount"), QStringList{"5"});
}

TEST_F(ContributionBreakdown, PdfOfTheReport)
{
    const QString text =
        pdf<rptContributionBreakdown>(7, QStringLiteral("Contribution and Fund Breakdown"), "report_7_contribution_breakdown");
    EXPECT_TRUE(text.contains("FY2011 Contribution and Fund Breakdown")) << text.toStdString();
    EXPECT_TRUE(text.contains("Perimeter Fence"));
    // This text is both the fence's cost and its fully funded balance, so finding it does not tell
    // which column printed it.
    EXPECT_TRUE(text.contains("$4,500.00"));
    EXPECT_TRUE(text.contains("Total Funded Components"));
}

} // namespace
} // namespace layout_study
