#include "platform/vb/Currency.h"
#include "platform/vb/VBError.h"

#include <gtest/gtest.h>
#include <limits>

using vb::Currency;

TEST(Currency, DoubleRoundsToFourPlacesTiesToEven)
{
    struct Case { double in; std::int64_t ticks; };
    const Case cases[] = {
        {123456.78125, 1234567812},  // tie goes to the even neighbour
        {1.03125, 10312},            // 10312.5 exactly: down to even
        {1.09375, 10938},            // 10937.5 exactly: up to even
        {-1.03125, -10312},
        {2.5, 25000},
        {1.0 / 3.0, 3333},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Currency::fromDouble(c.in).ticks(), c.ticks) << c.in;
}

TEST(Currency, SumsAreExactAndOverflowRaises)
{
    Currency sum;
    for (int i = 0; i < 30; ++i) sum += Currency::fromString("0.1");
    EXPECT_EQ(sum, Currency::fromString("3"));
    const Currency max = Currency::fromTicks(std::numeric_limits<std::int64_t>::max());
    try {
        (void)(max + Currency::fromTicks(1));
        FAIL() << "no overflow";
    } catch (const vb::VBError& e) {
        EXPECT_EQ(e.number(), vb::errOverflow);
    }
    EXPECT_THROW(Currency::fromDouble(1e16), vb::VBError);
    EXPECT_THROW(Currency::fromDouble(std::numeric_limits<double>::quiet_NaN()), vb::VBError);
}

TEST(Currency, TextRoundTrip)
{
    EXPECT_EQ(Currency::fromString("-1250.5").toString(), "-1250.5");
    EXPECT_EQ(Currency::fromString("0.00005").ticks(), 0);   // exact tie to even
    EXPECT_EQ(Currency::fromString("0.00015").ticks(), 2);
    EXPECT_EQ(Currency::fromString("0.000051").ticks(), 1);
    EXPECT_EQ(Currency::fromTicks(std::numeric_limits<std::int64_t>::min()).toString(), "-922337203685477.5808");
    EXPECT_THROW(Currency::fromString("12a"), vb::VBError);
    EXPECT_THROW(Currency::fromString(""), vb::VBError);
}
