#include "engine/FundingMath.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::FundingComponent;
using engine::FundingDetailRow;
using engine::FundingYear;
using vb::Currency;

namespace {

Currency M(const char* text) { return Currency::fromString(QString::fromLatin1(text)); }

using Years = std::array<FundingYear, engine::kProjectionYears + 1>;

Years SameEveryYear(const char* start, const char* contribution, const char* interest)
{
    Years years{};
    for (int y = 1; y <= engine::kProjectionYears; ++y) years[y] = {Currency(), M(start), M(contribution), M(interest)};
    return years;
}

// A component at full age, a new one, one with a single useful year, and one part-way through its life.
QList<FundingComponent> FourComponents()
{
    return {{1, 1200, 12, 0}, {2, 1000, 10, 10}, {3, 500, 1, 0}, {4, 2400, 8, 4}};
}

const FundingDetailRow& Row(const engine::FundingResult& r, int year, std::int32_t id)
{
    for (const FundingDetailRow& row : r.detail)
        if (row.year == year && row.id == id) return row;
    static FundingDetailRow none;
    ADD_FAILURE() << "no row " << year << "/" << id;
    return none;
}

} // namespace

TEST(ComputeFunding, FirstYearBalancesAllocationAndPercent)
{
    const auto r = engine::ComputeFunding(2011, 0.03f, FourComponents(), SameEveryYear("2000", "11400", "600"));
    ASSERT_EQ(r.detail.size(), 4 * 30);
    ASSERT_EQ(r.percent.size(), 30);

    struct Expect { std::int32_t id; int sequence; const char* funded; const char* allocated; const char* share; };
    // Allocation order: remaining 0 first (1,200 before 500), then remaining 4, then the new component.
    const Expect expected[] = {
        {1, 1, "1200", "1200", "100"},
        {2, 2, "0", "0", "100"},
        {3, 3, "500", "500", "500"},
        {4, 4, "1200", "300", "300"},  // the remainder; nothing is left for later rows
    };
    for (const Expect& e : expected) {
        const FundingDetailRow& row = Row(r, 2011, e.id);
        EXPECT_EQ(row.sequence, e.sequence);
        EXPECT_EQ(row.fullyFunded, M(e.funded)) << e.id;
        EXPECT_EQ(row.currentFundBal, M(e.allocated)) << e.id;
        EXPECT_EQ(row.reserveContributions, M(e.share)) << e.id;
    }
    EXPECT_EQ(r.percent[0].year, 2011);
    EXPECT_EQ(r.percent[0].fullyFunded, M("2900"));
    EXPECT_FLOAT_EQ(r.percent[0].percentFunded, 0.6897f);
    EXPECT_EQ(r.percent[29].year, 2040);
}

TEST(ComputeFunding, SecondYearAgesAndInflatesEveryComponent)
{
    const auto r = engine::ComputeFunding(2011, 0.03f, FourComponents(), SameEveryYear("2000", "11400", "600"));
    struct Expect { std::int32_t id; int remain; const char* cost; const char* funded; };
    const Expect expected[] = {
        {1, 11, "1236", "103"},   // replaced in year 1: a new life of useful - 1
        {2, 9, "1030", "103"},
        {3, 0, "515", "515"},     // one useful year: always at full age
        {4, 3, "2472", "1545"},
    };
    for (const Expect& e : expected) {
        const FundingDetailRow& row = Row(r, 2012, e.id);
        EXPECT_EQ(row.remain, e.remain) << e.id;
        EXPECT_EQ(row.cost, M(e.cost)) << e.id;
        EXPECT_EQ(row.fullyFunded, M(e.funded)) << e.id;
    }
}

TEST(ComputeFunding, SharesAddUpToOneTwelfthOfContributionAndInterest)
{
    Years years{};
    for (int y = 1; y <= 30; ++y)
        years[y] = {Currency(), M("2000"), Currency::fromDouble(11400 + 37.31 * y), Currency::fromDouble(600 + 5.55 * y)};
    const auto r = engine::ComputeFunding(2011, 0.03f, FourComponents(), years);
    for (int y = 1; y <= 30; ++y) {
        Currency sum;
        for (const FundingDetailRow& row : r.detail)
            if (row.year == 2010 + y) sum += row.reserveContributions;
        const double expected = (years[y].contribution + years[y].interest).toDouble() / 12.0;
        EXPECT_NEAR(sum.toDouble(), expected, 0.0002) << "year " << y;
    }
}

TEST(ComputeFunding, StartingBalanceEdgesOfTheAllocation)
{
    struct Case { const char* start; const char* allocated[4]; };
    const Case cases[] = {
        {"5000", {"1200", "0", "500", "1200"}},   // more than fully funded: everyone in full, rest unallocated
        {"1000", {"1000", "0", "0", "0"}},        // the first row cannot be funded in full
        {"-250", {"-250", "0", "0", "0"}},        // a negative balance lands on the first row
    };
    for (const Case& c : cases) {
        const auto r = engine::ComputeFunding(2011, 0.03f, FourComponents(), SameEveryYear(c.start, "0", "0"));
        for (int id = 1; id <= 4; ++id)
            EXPECT_EQ(Row(r, 2011, id).currentFundBal, M(c.allocated[id - 1])) << c.start << " id " << id;
    }
}

TEST(ComputeFunding, NothingToFundGivesZeroInsteadOfDividing)
{
    // Every component new: no fully funded balance in year 1. One without useful years has no need.
    const QList<FundingComponent> fresh{{7, 1000, 10, 10}, {40000, 800, 5, 5}, {9, 300, 0, 0}};
    const auto r = engine::ComputeFunding(2011, 0.03f, fresh, SameEveryYear("1000", "1200", "0"));
    EXPECT_EQ(r.percent[0].fullyFunded, Currency());
    EXPECT_EQ(r.percent[0].percentFunded, 0.0f);
    EXPECT_EQ(Row(r, 2011, 9).fullyFunded, Currency());
    EXPECT_EQ(Row(r, 2011, 9).reserveContributions, Currency());
    EXPECT_EQ(Row(r, 2011, 40000).fullyFunded, Currency()) << "IDs above 16 bits are kept";
    Currency shares;
    for (int id : {7, 40000, 9}) shares += Row(r, 2011, id).reserveContributions;
    EXPECT_NEAR(shares.toDouble(), 100.0, 0.0002);
    EXPECT_GT(r.percent[1].percentFunded, 0.0f);

    // No annual need at all: the contribution ratio is 0.
    const auto none = engine::ComputeFunding(2011, 0.03f, {{1, 0, 10, 3}}, SameEveryYear("1000", "1200", "0"));
    EXPECT_EQ(Row(none, 2011, 1).reserveContributions, Currency());
    EXPECT_TRUE(engine::ComputeFunding(2011, 0.03f, {}, SameEveryYear("0", "0", "0")).detail.isEmpty());
}
