/*
 * Pins down money held as a signed 64-bit count of ten-thousandths, called ticks. The cases cover
 * the ways in from doubles and text, the arithmetic, and the ways out to text and QVariant.
 * Results that fall between two ticks go to the nearest, ties to the even one, and amounts outside
 * the 64-bit range raise a VBError instead of wrapping.
 */
#include "platform/vb/Currency.h"
#include "platform/vb/VBError.h"

#include <QVariant>
#include <cfenv>
#include <gtest/gtest.h>
#include <limits>

using vb::Currency;

TEST(Currency, DoubleRoundsToFourPlacesTiesToEven)
{
    struct Case { double in; std::int64_t ticks; };
    // The ties are sums of powers of two, so the doubles hold them exactly and the half tick is
    // real: 1.03125 * 10000 = 10312.5.
    const Case cases[] = {
        {123456.78125, 1234567812},  // tie goes to the even neighbour
        {1.03125, 10312},            // 10312.5 exactly: down to even
        {1.09375, 10938},            // 10937.5 exactly: up to even
        {-1.03125, -10312},
        {2.5, 25000},
        {1.0 / 3.0, 3333},
        {-1.09375, -10938},                 // negative tie up to even
        {34359738368.03125, 343597383680312},  // ties of large amounts
        {-34359738368.09375, -343597383680938},
        {900000000000000.0, 9000000000000000000}, // whole beyond 2^52 ticks
    };
    // The same in every rounding mode of the processor.
    const int saved = std::fegetround();
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (const auto& c : cases)
            EXPECT_EQ(Currency::fromDouble(c.in).ticks(), c.ticks) << c.in << " in mode " << mode;
    }
    // The rounding mode belongs to the thread and would carry over into later tests. A failed
    // EXPECT does not leave the test, so this line is still reached.
    std::fesetround(saved);
}

TEST(Currency, SumsAreExactAndOverflowRaises)
{
    Currency sum;
    // 0.1 has no exact double, but as text it is exactly 1000 ticks, and 30 * 1000 = 30000 ticks
    // is 3.
    for (int i = 0; i < 30; ++i) sum += Currency::fromString("0.1");
    EXPECT_EQ(sum, Currency::fromString("3"));
    const Currency max = Currency::fromTicks(std::numeric_limits<std::int64_t>::max());
    // Caught by hand because EXPECT_THROW checks only the type, and the error number matters here.
    try {
        (void)(max + Currency::fromTicks(1));
        FAIL() << "no overflow";
    } catch (const vb::VBError& e) {
        EXPECT_EQ(e.number(), vb::errOverflow);
    }
    // 1e16 would need 1e20 ticks, while the range ends near 9.22e18. NaN compares false with both
    // limits, so it needs a check that does not let it slip through.
    EXPECT_THROW(Currency::fromDouble(1e16), vb::VBError);
    EXPECT_THROW(Currency::fromDouble(std::numeric_limits<double>::quiet_NaN()), vb::VBError);
}

TEST(Currency, TextRoundTrip)
{
    EXPECT_EQ(Currency::fromString("-1250.5").toString(), "-1250.5");
    EXPECT_EQ(Currency::fromString("0.00005").ticks(), 0);   // exact tie to even
    EXPECT_EQ(Currency::fromString("0.00015").ticks(), 2);
    // This is 0.51 ticks, just past the tie. Digits after the fifth place must count, or it would
    // round to 0 like 0.00005.
    EXPECT_EQ(Currency::fromString("0.000051").ticks(), 1);
    // The smallest value has no positive counterpart in 64 bits, so printing cannot simply negate
    // it first.
    EXPECT_EQ(Currency::fromTicks(std::numeric_limits<std::int64_t>::min()).toString(), "-922337203685477.5808");
    EXPECT_THROW(Currency::fromString("12a"), vb::VBError);
    EXPECT_THROW(Currency::fromString(""), vb::VBError);
}

TEST(Currency, YearlyGrowthRoundsEachIncrement)
{
    // Dues of 75.00 for 40 units growing 3.125 % a year, expenses of 1,000.00 a month growing 6.25 %.
    Currency dues = Currency(75) * (40 * 12);
    Currency expenses = -(12 * Currency(1000));
    // The third year shows the rounding: 37125 * 0.03125 = 1160.15625 becomes 1160.1562 before it
    // is added. The expenses come out exact, as 12750 * 0.0625 = 796.875.
    const char* const duesByYear[] = {"36000", "37125", "38285.1562"};
    const char* const expensesByYear[] = {"-12000", "-12750", "-13546.875"};
    for (int year = 0; year < 3; ++year) {
        // Compared before the growth is applied, so index 0 is the starting amount.
        EXPECT_EQ(dues, Currency::fromString(duesByYear[year])) << year;
        EXPECT_EQ(expenses, Currency::fromString(expensesByYear[year])) << year;
        dues += dues * 0.03125;
        expenses += expenses * 0.0625;
    }
    EXPECT_EQ((Currency(37125) * 0.03125).ticks(), 11601562);   // 1,160.15625: the tie goes to even
}

TEST(Currency, WholeFactorsAreExactAndCheckedAtTheLimits)
{
    // Through double these ticks would not survive: 2^53 + 1 has no double.
    const Currency big = Currency::fromTicks((std::int64_t(1) << 53) + 1);
    EXPECT_EQ((big * 1).ticks(), (std::int64_t(1) << 53) + 1);
    EXPECT_EQ((Currency::fromString("0.0001") * 3).ticks(), 3);
    EXPECT_EQ(qint64(2) * Currency(3) * std::int64_t(4), Currency(24));
    // max / 2 + 1 is 2^62, and twice that is 2^63, one tick past the largest value.
    EXPECT_THROW((void)(Currency::fromTicks(std::numeric_limits<std::int64_t>::max() / 2 + 1) * 2), vb::VBError);
    EXPECT_THROW((void)(-Currency::fromTicks(std::numeric_limits<std::int64_t>::min())), vb::VBError);
    EXPECT_THROW((void)(Currency(1) / 0.0), vb::VBError);

    // Texts at the ends of the range.
    EXPECT_EQ(Currency::fromString("922337203685477.5807").ticks(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Currency::fromString("-922337203685477.5808").ticks(), std::numeric_limits<std::int64_t>::min());
    // The second text is a tie between the largest value, which is odd, and the even tick above
    // it, so rounding itself overflows. The last has too many digits for 64 bits even before
    // scaling to ticks.
    for (const char* text : {"922337203685477.5808", "922337203685477.58075", "-922337203685477.5809",
                             "922337203685478", "99999999999999999999"}) {
        try {
            (void)Currency::fromString(text);
            ADD_FAILURE() << text << " did not overflow";
        } catch (const vb::VBError& e) {
            EXPECT_EQ(e.number(), vb::errOverflow) << text;
        }
    }
    // Half a tick between ...5806 and ...5807 goes down to the even one and so stays in range.
    EXPECT_EQ(Currency::fromString("922337203685477.58065").ticks(), std::numeric_limits<std::int64_t>::max() - 1);
    EXPECT_EQ(Currency::fromString("+.5").toString(), "0.5");
    EXPECT_THROW(Currency::fromString("."), vb::VBError);
    EXPECT_THROW(Currency::fromString("1.2.3"), vb::VBError);
}

TEST(Currency, MoneyInAVariantReadsAsItsNumberAndItsText)
{
    const QVariant v = QVariant::fromValue(Currency::fromString("-126414282001.9748"));
    bool ok = false;
    // QVariant converts a type of the program's own only through a registered converter. Without
    // one it would return 0 and set ok to false, hence the check of both.
    EXPECT_DOUBLE_EQ(v.toDouble(&ok), -126414282001.9748);
    EXPECT_TRUE(ok);
    EXPECT_EQ(v.toString(), QStringLiteral("-126414282001.9748"));
    EXPECT_EQ(QVariant::fromValue(Currency::fromString("12.5")).toString(), QStringLiteral("12.5"));
}
