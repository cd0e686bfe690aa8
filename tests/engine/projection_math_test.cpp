/*
 * Checks the projection arithmetic by itself, with no database: amounts go in as Currency and the
 * results are compared exactly, to the ten-thousandth. The pieces are tested first, from the
 * inflated cost of one replacement to the years in which a component is replaced, and then the
 * yearly loop that combines replacements, expenses, dues and interest into balances. Several rates
 * are fractions such as 0.0625 that binary numbers hold exactly, so the expected values can be
 * worked out by hand and halfway roundings really occur.
 */
#include "engine/ProjectionMath.h"
#include "engine/engine.h"

#include <gtest/gtest.h>

using engine::ProjectionArray;
using engine::YearLoopInputs;
using vb::Currency;

namespace {

Currency M(const char* text) { return Currency::fromString(QString::fromLatin1(text)); }

// The array starts zeroed, so cells that ProjectYears does not set compare equal to an empty
// Currency.
ProjectionArray Project(const YearLoopInputs& in)
{
    ProjectionArray a{};
    engine::ProjectYears(in, a);
    return a;
}

} // namespace

TEST(InflatedCost, PassesThroughSinglePrecisionEveryYear)
{
    // Years below 1 behave like year 1 and add no increase. Single precision turns 12345.67 into
    // 12345.669921875, hence 12345.6699.
    struct Case { const char* cost; int year; float rate; const char* expected; };
    const Case cases[] = {
        {"123456.78", 1, 0.03f, "123456.7812"},  // even year 1 goes through single precision
        {"12345.67", 1, 0.03f, "12345.6699"},
        {"123456.78", 0, 0.03f, "123456.7812"},
        {"123456.78", -5, 0.03f, "123456.7812"},
        {"10000", 1, 0.03f, "10000"},
        {"10000", 2, 0.03f, "10300"},
        {"10000", 3, 0.03f, "10609"},
        {"10000", 30, 0.03f, "23565.6543"},
        {"10000", 30, 0.0f, "10000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::InflatedCost(M(c.cost), c.year, c.rate), M(c.expected)) << c.cost << " year " << c.year;
}

TEST(ComponentYears, ReplacementYearRule)
{
    struct Case { int remain; int useful; std::vector<int> years; };
    std::vector<int> everyYear;
    for (int y = 1; y <= 30; ++y) everyYear.push_back(y);
    const Case cases[] = {
        {3, 10, {4, 14, 24}},
        {0, 25, {1, 26}},
        {29, 5, {30}},
        {30, 5, {}},
        {-1, 5, {}},
        {2, 0, {3}},    // no useful years: the first replacement only
        {2, -4, {3}},
        {0, 1, everyYear},
    };
    for (const Case& c : cases) {
        const engine::YearValues v = engine::ComponentYears(M("1000"), c.remain, c.useful, 0.03f);
        std::vector<int> replaced;
        for (int y = 1; y <= 30; ++y) {
            // A replacement is recognised by a cell that is not zero, which works because the cost
            // of 1000 is not zero.
            if (v[y] != Currency()) {
                replaced.push_back(y);
                EXPECT_EQ(v[y], engine::InflatedCost(M("1000"), y, 0.03f)) << "year " << y;
            }
        }
        EXPECT_EQ(replaced, c.years) << "remain " << c.remain << " useful " << c.useful;
    }
    EXPECT_EQ(engine::ComponentYears(M("123456.78"), 0, 10, 0.05f)[1], M("123456.7812"));
}

TEST(ProjectYears, WorkedYearWithInterestAfterTax)
{
    // The monthly rate is 0.75 x 0.0625 / 12 = 0.00390625 and 1000 is paid in each month. The
    // balance earns about 4,789.53 and the payments about 309.09, together 5,098.6253.
    YearLoopInputs in;
    in.interestRate = 0.0625;
    in.taxRate = 0.25;
    in.reserveBalance = M("100000");
    in.dues = M("100");
    in.units = 10;  // 12,000 a year
    const ProjectionArray a = Project(in);
    EXPECT_EQ(a[ReserveOutputContribution][1], M("12000"));
    EXPECT_EQ(a[ReserveOutputInterest][1], M("5098.6253"));
    EXPECT_EQ(a[ReserveOutputEndingBalance][1], M("117098.6253"));
    EXPECT_EQ(a[ReserveOutputStartingBalance][2], M("117098.6253"));
}

TEST(ProjectYears, NegativeBaseEarnsNoInterest)
{
    YearLoopInputs in;
    in.interestRate = 0.0625;
    in.taxRate = 0.25;
    // The formula would give about -208.57 here; the year shows zero instead, so the balance moves
    // by the 1,200 of dues alone.
    in.reserveBalance = M("-5000");
    in.dues = M("10");
    in.units = 10;  // 1,200 a year
    const ProjectionArray a = Project(in);
    EXPECT_EQ(a[ReserveOutputInterest][1], Currency());
    EXPECT_EQ(a[ReserveOutputEndingBalance][1], M("-3800"));
}

TEST(ProjectYears, ExpensesAndDuesGrowByRoundedIncrements)
{
    YearLoopInputs in;
    in.inflationRate = 0.0625;
    in.duesInflationRate = 0.03125;
    in.monthlyExpense = M("1000");
    in.dues = M("75");
    in.units = 40;
    const ProjectionArray a = Project(in);
    // 12000 x 0.0625 = 750 and 12750 x 0.0625 = 796.875: each increase is taken from the amount
    // already raised.
    const Currency expenses[] = {M("-12000"), M("-12750"), M("-13546.875")};
    const Currency dues[] = {M("36000"), M("37125"), M("38285.1562")};  // 1,160.15625 rounds to even
    for (int y = 1; y <= 3; ++y) {
        EXPECT_EQ(a[ReserveOutputYearlyExpenses][y], expenses[y - 1]) << y;
        EXPECT_EQ(a[ReserveOutputAnnualProvision][y], dues[y - 1]) << y;
        EXPECT_EQ(a[ReserveOutputContribution][y], expenses[y - 1] + dues[y - 1]) << y;
    }
}

TEST(ProjectYears, ZeroInterestAndReplacementsLeaveAtTheStart)
{
    YearLoopInputs in;
    in.reserveBalance = M("5000");
    in.dues = M("50");
    in.units = 2;
    in.monthlyExpense = M("25");
    in.totalExpenditures[2] = M("-7000");
    const ProjectionArray a = Project(in);
    for (int y = 1; y <= 30; ++y) {
        EXPECT_EQ(a[ReserveOutputInterest][y], Currency());
        EXPECT_EQ(a[ReserveOutputEndingBalance][y], a[ReserveOutputStartingBalance][y]
                      + a[ReserveOutputContribution][y] + a[ReserveOutputTotalExpenditures][y]);
    }
    // Year 1 ends at 5000 + 1200 - 300 = 5900; year 2 at 5900 - 7000 + 900 = -200. A balance may
    // go below zero.
    EXPECT_EQ(a[ReserveOutputEndingBalance][2], M("-200"));
}

TEST(ProjectYears, DuesIncomeOfManyUnitsAndTextDues)
{
    // Units x 12 would overflow 16 bits past 2,730 units.
    EXPECT_EQ(engine::YearlyDues(M("1"), 32767), M("393204"));
    EXPECT_EQ(engine::YearlyDues(M("0.001"), 41), M("0.492"));
    // The cleaned text of the dues box is a double: the product is rounded once.
    EXPECT_EQ(engine::YearlyDues(75.123456, 40), M("36059.2589"));
}

TEST(MonthlyAmount, EachPeriodRoundedOnItsOwn)
{
    // Units 0 to 3 are per day, week, month and year, using 365 days and 52 weeks; another unit
    // gives zero.
    struct Case { const char* amount; int unit; const char* monthly; };
    const Case cases[] = {
        {"10", 0, "304.1667"}, {"10", 1, "43.3333"}, {"250", 2, "250"}, {"100", 3, "8.3333"},
        {"100", 4, "0"},       {"100", -1, "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::MonthlyAmount(M(c.amount), c.unit), M(c.monthly)) << c.unit;
}
