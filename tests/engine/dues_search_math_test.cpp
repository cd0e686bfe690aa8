/*
 * Runs engine::SearchDues on made-up studies whose lowest balance is a plain function of the dues,
 * so the expected outcome can be worked out by hand. FakeStudy turns such a function into the
 * callbacks of a DuesSearchInput, records the dues that were projected and counts the progress
 * reports. A test builds the input, runs the search, then compares the result with the function or
 * with those records.
 */
#include "engine/DuesSearchMath.h"

#include <gtest/gtest.h>

#include <QList>
#include <functional>

using engine::Balances;
using engine::DuesSearchInput;
using vb::Currency;

namespace {

Currency M(const char* text) { return Currency::fromString(QString::fromLatin1(text)); }

// A study whose lowest balance falls as the dues fall: `lowAt` maps dues to the lowest ending balance.
struct FakeStudy {
    explicit FakeStudy(std::function<Currency(Currency)> f) : lowAt(std::move(f)) {}
    std::function<Currency(Currency)> lowAt;
    QList<Currency> projected;
    int progressCalls = 0;
    int lastProgress = 0;

    // The callbacks in the returned input hold a pointer to this object, so it must outlive the
    // search and stay where it is. firstLow is separate from lowAt, which lets a test start from a
    // balance that its own function would not give.
    DuesSearchInput input(const char* startDues, const char* minimum, int units, Currency firstLow)
    {
        DuesSearchInput in;
        in.startDues = M(startDues);
        in.minimum = M(minimum);
        in.tolerance = Currency::fromDouble(0.01 * units);
        in.first = {firstLow, firstLow + M("1000")};
        in.project = [this](Currency& dues) -> std::optional<Balances> {
            if (dues == Currency()) dues = Currency::fromTicks(10);
            projected.append(dues);
            const Currency low = lowAt(dues);
            return Balances{low, low + M("1000")};
        };
        in.progress = [this](int pass) { ++progressCalls; lastProgress = pass; };
        return in;
    }
};

Currency Linear(Currency dues) { return Currency::fromDouble(dues.toDouble() * 1234.5 - 61725.0); }  // 0 at 50

} // namespace

TEST(SearchDues, ConvergesOnAProjectedCandidateThatMeetsTheMinimum)
{
    struct Case { const char* start; const char* minimum; int units; };
    const Case cases[] = {{"10", "0", 40}, {"400", "0", 40}, {"99999", "5000", 100}, {"0", "2500", 1}};
    for (const Case& c : cases) {
        FakeStudy study{Linear};
        const auto r = engine::SearchDues(study.input(c.start, c.minimum, c.units, Linear(M(c.start))));
        ASSERT_TRUE(r.completed);
        EXPECT_LT(r.passes, 30) << c.start;
        EXPECT_EQ(study.lastProgress, r.passes);
        EXPECT_TRUE(study.projected.contains(r.dues)) << "the estimate was projected";
        EXPECT_EQ(r.balances.low, Linear(r.dues)) << "its own balances";
        EXPECT_GE(r.balances.low, M(c.minimum));
        // Linear moves 12.345 for each cent of dues, so the lowest balance may sit that far above
        // the minimum on top of the tolerance: at most 0.40 + 12.345 = 12.745 with 40 units.
        EXPECT_LE((r.balances.low - M(c.minimum)).toDouble(), 0.01 * c.units + 1234.5 * 0.01) << c.start;
    }
}

TEST(SearchDues, ReportsTheTestedDuesNotTheUntestedMidpoint)
{
    // 30.00 keeps the lowest balance within the tolerance of the minimum; 15.00 falls far below it.
    FakeStudy study{[](Currency dues) { return dues >= M("30") ? M("0.5") : M("-20000"); }};
    const auto r = engine::SearchDues(study.input("30", "0", 100, M("-9000")));
    ASSERT_TRUE(r.completed);
    EXPECT_EQ(r.passes, 1);
    EXPECT_EQ(r.dues, M("30"));
    EXPECT_EQ(r.balances.low, M("0.5"));
}

TEST(SearchDues, ToleranceIsACentPerUnit)
{
    struct Case { const char* firstLow; int passes; };
    // 100 units give a tolerance of 1.00 on either side of the minimum, with the limit itself
    // included. At 1.01 one pass is made, and its balance of 0 ends the search.
    const Case cases[] = {{"1", 0}, {"1.01", 1}, {"-1", 0}};
    for (const Case& c : cases) {
        FakeStudy study{[](Currency) { return M("0"); }};
        const auto r = engine::SearchDues(study.input("20", "0", 100, M(c.firstLow)));
        EXPECT_EQ(r.passes, c.passes) << c.firstLow;
    }
}

TEST(SearchDues, NoPassGivesTheBoxDuesWithTheirOwnBalances)
{
    // The first balance of 0.05 lies within the tolerance of 0.10, so no pass is made. This study
    // gives 777 for 42 alone, which tells its balances apart from the first ones.
    FakeStudy study{[](Currency dues) { return dues == M("42") ? M("777") : M("-1"); }};
    const auto r = engine::SearchDues(study.input("42", "0", 10, M("0.05")));
    ASSERT_TRUE(r.completed);
    EXPECT_EQ(r.passes, 0);
    EXPECT_TRUE(r.minimumMet);
    EXPECT_EQ(study.progressCalls, 0);
    EXPECT_EQ(r.dues, M("42"));
    EXPECT_EQ(r.balances.low, M("777"));
}

TEST(SearchDues, MinimumMetEvenWithoutDuesEndsAtZero)
{
    FakeStudy study{[](Currency) { return M("50000"); }};
    const auto r = engine::SearchDues(study.input("10", "0", 10, M("50000")));
    ASSERT_TRUE(r.completed);
    EXPECT_LE(r.dues, Currency::fromTicks(10));
    EXPECT_LT(r.passes, 30);
    EXPECT_EQ(study.projected.last(), Currency::fromTicks(10)) << "a candidate of 0 is projected as 0.001";
}

TEST(SearchDues, NeverMeetingTheMinimumSuggestsNothing)
{
    // Higher dues raise the lowest balance, but never up to the minimum.
    FakeStudy study{[](Currency dues) { return Currency::fromDouble(dues.toDouble() - 200000.0); }};
    const auto r = engine::SearchDues(study.input("25", "0", 10, M("-199975")));
    ASSERT_TRUE(r.completed);
    EXPECT_FALSE(r.minimumMet);
    EXPECT_LT(r.passes, 30);
    // Dues of 99,999 would still give 99,999 - 200,000 = -100,001, so no amount is suggested. The
    // 0 goes with minimumMet being false and is not an answer.
    EXPECT_EQ(r.dues, Currency());
    // The balances of the highest dues tried, a cent below the upper bound at most.
    EXPECT_GT(r.balances.low, M("-100001.01"));
    EXPECT_LT(r.balances.low, M("0"));

    FakeStudy met{Linear};
    EXPECT_TRUE(engine::SearchDues(met.input("10", "0", 40, Linear(M("10")))).minimumMet);
}

TEST(SearchDues, AFailedProjectionStopsTheSearch)
{
    FakeStudy study{Linear};
    DuesSearchInput in = study.input("10", "0", 10, M("-5000"));
    int calls = 0;
    // -5,000 never comes within 0.10 of the minimum, so the search keeps going until the third
    // call fails. The failed pass is counted too, hence 3.
    in.project = [&](Currency&) -> std::optional<Balances> {
        if (++calls == 3) return std::nullopt;
        return Balances{M("-5000"), M("0")};
    };
    const auto r = engine::SearchDues(in);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.passes, 3);
}
