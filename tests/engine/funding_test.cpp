// Funding detail, percent funded, expenditure detail and the dues search on real data databases.
#include "StudyFixture.h"

#include "core/core.h"
#include "data/data.h"
#include "engine/ProjectionMath.h"
#include "platform/db/Catalog.h"
#include "platform/vb/Format.h"

#include <gtest/gtest.h>

using namespace engine_test;
using vb::Currency;

namespace {

using Row = QMap<QString, QVariant>;

// The value goes through double into Currency, so whatever numeric type the back end returns is
// compared as an amount of four decimals. A column missing from the row reads as 0, so a check
// against 0 alone does not show that the column is there.
Currency Cell(const Row& row, const char* column)
{
    return Currency::fromDouble(row.value(QString::fromLatin1(column)).toDouble());
}

// A component at full age, a new one, one with a single useful year, and one part-way through its life
// whose ID no longer fits 16 bits.
const QList<Component> kFour = {
    {1, 1, "1200", 12, 0}, {2, 2, "1000", 10, 10}, {3, 3, "500", 1, 0}, {40000, 4, "2400", 8, 4}};

// Four units keep each month's contribution in the hundreds, where single precision still resolves the
// shares to a few ten-thousandths.
void FourComponentStudy(StudyDatabase& study)
{
    study.createYear(2011);
    Parameters p;
    p.reserveBalance = "2000";
    study.addParameters(p);
    study.addComponents(2011, kFour);
    study.addExpenses(2011, {{"100", 2}});
    study.openParameters(1, QStringLiteral("4"));
}

// The second section is for negative amounts: 5000 shows as $5,000.00 and -250 as ($250.00).
const QString kMoney = QStringLiteral("$#,##0.00;($#,##0.00)");

} // namespace

// Checks year 1 against amounts worked out by hand, then all 30 years against gcurProjection,
// which still holds the figures of the same run. Another rtnGenerate before the last loop would
// replace them.
static void FundingOfFourComponents(BackEnd backEnd)
{
    StudyDatabase study(backEnd);
    ASSERT_TRUE(study.available());
    FourComponentStudy(study);
    ASSERT_TRUE(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, false, false));

    // The sort order makes the index arithmetic below work: with four components, year y starts at
    // row (y - 1) * 4 and the rows within it follow the ID. ID 3 in year 2 is therefore row 4 + 2
    // = 6.
    const auto detail = study.rows(QStringLiteral("FundingDetail"), QStringLiteral("[Year], [ID]"));
    const auto percent = study.rows(QStringLiteral("PercentFunded"), QStringLiteral("[Year]"));
    ASSERT_EQ(detail.size(), 4 * 30);
    ASSERT_EQ(percent.size(), 30);

    // 2,400 with 4 of 8 years gone needs 1,200. Of the starting 2,000, 1,200 and 500 go to the
    // components due now, which leaves 300 for it. Components due in year 1 begin a new life, so
    // year 2 shows 12 - 1 = 11 and 1 - 1 = 0 years remaining.
    struct Expect { std::int32_t id; int sequence; const char* funded; const char* allocated; int remainYear2; };
    // Allocation: remaining 0 first (1,200 before 500), then remaining 4, then the new component.
    const Expect year1[] = {{1, 1, "1200", "1200", 11}, {2, 2, "0", "0", 9}, {3, 3, "500", "500", 0},
                            {40000, 4, "1200", "300", 3}};
    for (int k = 0; k < 4; ++k) {
        const Row& row = detail[k];
        EXPECT_EQ(row.value(QStringLiteral("Year")).toInt(), 2011);
        EXPECT_EQ(row.value(QStringLiteral("ID")).toInt(), year1[k].id);
        EXPECT_EQ(row.value(QStringLiteral("Sequence")).toInt(), year1[k].sequence);
        EXPECT_EQ(Cell(row, "FullyFundedBalance"), M(year1[k].funded)) << year1[k].id;
        EXPECT_EQ(Cell(row, "CurrentFundBal"), M(year1[k].allocated)) << year1[k].id;
        EXPECT_EQ(detail[4 + k].value(QStringLiteral("EstRemainYears")).toInt(), year1[k].remainYear2) << year1[k].id;
    }
    EXPECT_EQ(Cell(percent[0], "FullyFundedBalance"), M("2900"));
    EXPECT_EQ(Cell(percent[0], "StartReserveBalance"), M("2000"));
    // 2,000 / 2,900 = 0.68966, rounded to four decimals.
    EXPECT_FLOAT_EQ(percent[0].value(QStringLiteral("PercentFunded")).toFloat(), 0.6897f);

    for (int y = 1; y <= 30; ++y) {
        const Row& p = percent[y - 1];
        EXPECT_EQ(p.value(QStringLiteral("Year")).toInt(), 2010 + y);
        EXPECT_EQ(Cell(p, "StartReserveBalance"), gcurProjection[ReserveOutputStartingBalance][y]);
        EXPECT_EQ(Cell(p, "AnnualReserveContribution"), gcurProjection[ReserveOutputContribution][y]);
        EXPECT_EQ(Cell(p, "InterestIncome"), gcurProjection[ReserveOutputInterest][y]);
        EXPECT_EQ(Cell(p, "ReserveExpenses"), -gcurProjection[ReserveOutputTotalExpenditures][y]);
        EXPECT_EQ(Cell(p, "SpecialAssessments"), Currency());
        Currency shares;
        for (int k = 0; k < 4; ++k) shares += Cell(detail[(y - 1) * 4 + k], "ReserveContributions");
        // The shares of a year add up to one month of its contribution and interest, not to the
        // whole year; 0.0002 leaves room for rounding in the single shares.
        const double twelfth = (gcurProjection[ReserveOutputContribution][y] + gcurProjection[ReserveOutputInterest][y])
                                   .toDouble() / 12.0;
        EXPECT_NEAR(shares.toDouble(), twelfth, 0.0002) << "year " << y;
    }
    EXPECT_GT(Cell(percent[0], "ReserveExpenses"), Currency()) << "components replaced in year 1";
    EXPECT_EQ(study.services.pauses.yields, 0);
}

TEST(CreatePercentFunded, FourComponentsOnSQLite) { FundingOfFourComponents(BackEnd::SQLite); }
TEST(CreatePercentFunded, FourComponentsOnMariaDB) { FundingOfFourComponents(BackEnd::MariaDB); }

// Having no components is not a failure: rtnGenerate still returns true, and the user gets one
// information message in place of any funding rows.
TEST(CreatePercentFunded, WithoutComponentsBothTablesStayEmpty)
{
    StudyDatabase study;
    study.createYear(2011);
    study.addParameters(Parameters{});
    study.openParameters(1, QStringLiteral("24"));
    ASSERT_TRUE(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, false, false));
    ASSERT_EQ(study.services.messages.shown.size(), 1);
    EXPECT_EQ(study.services.messages.shown[0].prompt,
              QStringLiteral("No Reserve Component data has been entered.\r\nFully Funded Balance will not be calculated."));
    EXPECT_EQ(study.services.messages.shown[0].style, vb::vbInformation);
    EXPECT_TRUE(study.rows(QStringLiteral("FundingDetail"), QStringLiteral("[Year]")).isEmpty());
    EXPECT_TRUE(study.rows(QStringLiteral("PercentFunded"), QStringLiteral("[Year]")).isEmpty());
}

// With their whole lives still remaining, both components need 0 in year 1, and percent funded
// would be a division by 0, so it has to be 0 instead. In year 2 one of 10 and one of 4 years are
// gone, so there is a need to measure against and the percentage rises above 0.
TEST(CreatePercentFunded, AllNewComponentsDoNotEndTheProgram)
{
    StudyDatabase study;
    study.createYear(2011);
    study.addParameters(Parameters{});
    study.addComponents(2011, {{1, 1, "1000", 10, 10}, {2, 2, "400", 4, 4}});
    study.openParameters(1, QStringLiteral("24"));
    ASSERT_TRUE(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, false, false));
    const auto percent = study.rows(QStringLiteral("PercentFunded"), QStringLiteral("[Year]"));
    ASSERT_EQ(percent.size(), 30);
    EXPECT_EQ(percent[0].value(QStringLiteral("PercentFunded")).toFloat(), 0.0f);
    EXPECT_GT(percent[1].value(QStringLiteral("PercentFunded")).toFloat(), 0.0f);
    EXPECT_EQ(study.services.desktop.ends, 0);
}

static void ExpenditureRows(BackEnd backEnd)
{
    StudyDatabase study(backEnd);
    ASSERT_TRUE(study.available());
    study.createYear(2011);
    Parameters p;
    p.inflation = 0.04;
    study.addParameters(p);
    // Replaced in years 5 and 20; never; every year from 29; IDs with gaps and one past 16 bits.
    study.addComponents(2011, {{7, 1, "5000", 15, 4}, {1, 2, "300", 10, 30}, {40000, 3, "80", 1, 28},
                               {2, 4, "999.99", 15, 4}});
    study.openParameters(1, QStringLiteral("24"));
    ASSERT_TRUE(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, false, true));
    EXPECT_EQ(CreateExpenditureData(), 0);

    struct Expect { int year; std::int32_t id; Currency amount; };
    // Expenditures are stored as negative amounts here. The expected ones come from the engine's
    // own InflatedCost, so this test fixes the years, IDs and sign but not the inflation formula.
    const auto cost = [](const char* c, int y) { return -engine::InflatedCost(M(c), y, 0.04f); };
    // Four years remaining means year 5, which is 2015, and a life of 15 brings the next in year
    // 20; year 35 is past the end. 30 years remaining means year 31, so ID 1 has no row. 28
    // remaining with a life of 1 gives years 29 and 30. Rows of one year are sorted by ID, so 2
    // comes before 7 although it was added last.
    const QList<Expect> expected = {
        {2015, 2, cost("999.99", 5)},  {2015, 7, cost("5000", 5)},      {2030, 2, cost("999.99", 20)},
        {2030, 7, cost("5000", 20)},   {2039, 40000, cost("80", 29)},   {2040, 40000, cost("80", 30)}};
    const auto rows = study.rows(QStringLiteral("ExpenditureDetail"), QStringLiteral("[FiscalYear], [ID]"));
    ASSERT_EQ(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].value(QStringLiteral("FiscalYear")).toInt(), expected[i].year) << i;
        EXPECT_EQ(rows[i].value(QStringLiteral("ID")).toInt(), expected[i].id) << i;
        EXPECT_EQ(Cell(rows[i], "Expenditure"), expected[i].amount) << i;
    }
    // The rows were just read through the study, yet the catalog of a second connection must not
    // list the table: it has to stay private to the connection that made it.
    EXPECT_FALSE(study.secondConnection().catalog().hasTable(QStringLiteral("ExpenditureDetail")));
}

TEST(CreateExpenditureData, ReplacementYearsOnSQLite) { ExpenditureRows(BackEnd::SQLite); }
TEST(CreateExpenditureData, ReplacementYearsOnMariaDB) { ExpenditureRows(BackEnd::MariaDB); }

TEST(CreateExpenditureData, EmptyWithoutComponentsAndReusedOnTheNextRun)
{
    StudyDatabase study;
    study.createYear(2011);
    study.addParameters(Parameters{});
    study.openParameters(1, QStringLiteral("24"));
    ASSERT_TRUE(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, false, true));
    // The second run meets the table left by the first and must succeed with it, still without
    // rows.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(CreateExpenditureData(), 0);
        EXPECT_TRUE(study.rows(QStringLiteral("ExpenditureDetail"), QStringLiteral("[FiscalYear]")).isEmpty());
    }
    EXPECT_EQ(study.services.desktop.ends, 0);
}

static void DuesSearchOnAStudy(BackEnd backEnd)
{
    StudyDatabase study(backEnd);
    ASSERT_TRUE(study.available());
    FourComponentStudy(study);
    study.addComponents(2011, {{5, 5, "60000", 20, 6}});
    study.window.fields[MainWindowField::MinReserveBalance] = QStringLiteral("5000");
    // Cleared first, so that the check after the search shows that the search itself sets it.
    gblnRegenerate = false;

    const Currency dues = CalculateEstimatedMonthlyDues();
    const auto& progress = study.window.progress;
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_LT(progress.size(), 30);
    for (int i = 0; i < progress.size(); ++i) EXPECT_EQ(progress[i], i + 1);
    EXPECT_TRUE(gblnRegenerate);

    const auto& f = study.window.fields;
    EXPECT_EQ(f.value(MainWindowField::MinReserveBalance), QStringLiteral("$5,000.00"));
    EXPECT_EQ(f.value(MainWindowField::BeginningBalance), QStringLiteral("$2,000.00"));
    EXPECT_EQ(f.value(MainWindowField::EstMoDues), vb::Format(QVariant::fromValue(dues), kMoney));

    // The suggested dues, projected again, meet the minimum and give the balances shown beside them.
    Currency again = dues;
    // dues is const and rtnGenerate takes an address, so a copy is passed. This run also renews
    // the reserve balances, so the Get calls below report on the suggested dues and not on
    // whichever candidate came last in the search.
    ASSERT_TRUE(rtnGenerate(f.value(MainWindowField::FYEndingDate), &again, true, true));
    // One cent of dues on 4 units is 0.04 a month and 14.40 over 360 months; three times that for
    // growth is 43.20. With the tolerance of 0.04 the upper limit is 5,043.24.
    EXPECT_GE(GetReserveBalanceLow(), M("5000"));
    // Within a cent of dues a month over 30 years of the highest growth, plus the tolerance.
    EXPECT_LE(GetReserveBalanceLow(), M("5000") + M("0.04") + M("0.01") * 4 * 12 * 30 * 3);
    EXPECT_EQ(f.value(MainWindowField::ReserveBalanceLow), vb::Format(QVariant::fromValue(GetReserveBalanceLow()), kMoney));
    EXPECT_EQ(f.value(MainWindowField::ReserveBalanceHigh), vb::Format(QVariant::fromValue(GetReserveBalanceHigh()), kMoney));

    ASSERT_EQ(study.services.messages.shown.size(), 1);
    EXPECT_EQ(study.services.messages.shown[0].prompt,
              QStringLiteral("Based on Reserve Funding Requirements and Monthly Expenses, monthly dues of ")
                  + f.value(MainWindowField::EstMoDues)
                  + QStringLiteral(" are suggested.  Please run the Reserve Funding Analysis Report to see how "
                                   "monthly dues affect the Reserve Balances."));
}

TEST(CalculateEstimatedMonthlyDues, SearchesOnSQLite) { DuesSearchOnAStudy(BackEnd::SQLite); }
TEST(CalculateEstimatedMonthlyDues, SearchesOnMariaDB) { DuesSearchOnAStudy(BackEnd::MariaDB); }

TEST(CalculateEstimatedMonthlyDues, AnUnreachableMinimumSuggestsNoDues)
{
    StudyDatabase study;
    FourComponentStudy(study);
    study.window.fields[MainWindowField::MinReserveBalance] = QStringLiteral("999,999,999,999");
    EXPECT_EQ(CalculateEstimatedMonthlyDues(), Currency());
    const auto& f = study.window.fields;
    EXPECT_EQ(f.value(MainWindowField::EstMoDues), QString());
    ASSERT_EQ(study.services.messages.shown.size(), 1);
    EXPECT_EQ(study.services.messages.shown[0].prompt,
              QStringLiteral("The Minimum Recommended Reserve Balance of $999,999,999,999.00 cannot be reached with "
                             "monthly dues of up to $99,999.00 per unit, so no monthly dues are suggested.  The lowest "
                             "and highest balances shown are those of the highest dues tried."));
    EXPECT_EQ(study.services.desktop.ends, 0);
}

TEST(CalculateEstimatedMonthlyDues, AverageExpensesPerUnit)
{
    StudyDatabase study;
    study.createYear(2011);
    Parameters p;
    // Without inflation the sum stays exact: 36,000 once, as a life of 40 puts the next
    // replacement past year 30, plus 36,000 in expenses is 72,000. That is 2,400 a year, 200 a
    // month and 20 per unit.
    p.inflation = 0;
    study.addParameters(p);
    study.addComponents(2011, {{1, 1, "36000", 40, 9}});  // one replacement of 36,000 in year 10
    study.addExpenses(2011, {{"100", 2}});                // 1,200 a year
    study.openParameters(1, QStringLiteral("10"));
    CalculateEstimatedMonthlyDues();
    // (36,000 + 30 x 1,200) / 30 / 12 / 10 units
    EXPECT_EQ(study.window.fields.value(MainWindowField::AvgExpenses), QStringLiteral("$20.00"));
}

TEST(CalculateEstimatedMonthlyDues, StopsWithAMessageWhenNothingCanBeProjected)
{
    struct Case { const char* date; const char* units; };
    const Case cases[] = {{"12/31/2011", "0"}, {"12/31/2011", ""}, {"not a date", "10"}};
    for (const Case& c : cases) {
        StudyDatabase study;
        FourComponentStudy(study);
        // Set after FourComponentStudy, which opens the parameters with 4 units, so that nothing
        // filled in there replaces the bad value.
        study.window.fields[MainWindowField::FYEndingDate] = QString::fromLatin1(c.date);
        study.window.fields[MainWindowField::Units] = QString::fromLatin1(c.units);
        EXPECT_EQ(CalculateEstimatedMonthlyDues(), Currency());
        EXPECT_TRUE(study.window.progress.isEmpty());
        // Stricter than comparing with an empty string, which a cleared field would also pass: the
        // field must not have been written at all.
        EXPECT_FALSE(study.window.fields.contains(MainWindowField::EstMoDues));
        // last() needs a list that is not empty. The end of the last message is compared, so a
        // reason may stand before it.
        ASSERT_FALSE(study.services.messages.shown.isEmpty());
        EXPECT_TRUE(study.services.messages.shown.last().prompt.endsWith(
            QStringLiteral("The Estimated Monthly Dues were not calculated.")));
        EXPECT_EQ(study.services.desktop.ends, 0) << c.units;
    }
}
