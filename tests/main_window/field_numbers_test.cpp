// Reading the numbers of the main window's fields back as their columns store them.
#include "main_window/FieldNumbers.h"

#include "platform/vb/Currency.h"

#include <gtest/gtest.h>

namespace {

using K = FieldNumberKind;
using P = FieldNumberProblem;

// One row of the table: `text` is parsed as `kind`, and `value` is compared only when `problem` is
// None, so refused rows carry a 0 that nothing reads.
struct Case {
    const char* text;
    K kind;
    P problem;
    double value;  // when the problem is None; NaN for Null
};

// NaN compares unequal to everything, itself included, so an expected Null has to be tested with
// isnan and not with an equality check.
constexpr double Null = std::numeric_limits<double>::quiet_NaN();

// Brings a parsed value of either storage form to a double, so that one table can cover all kinds.
double valueOf(const FieldNumber& n, K kind)
{
    // This has to come first: converting an empty variant gives 0, which would make an empty
    // Whole16 or Number field look like a typed zero.
    if (!n.value.isValid() || n.value.isNull()) return Null;
    if (kind == K::Money) return n.value.value<vb::Currency>().toDouble();
    return n.value.toDouble();
}

TEST(FieldNumbersTest, TextsAsTheWindowShowsThemAndAsTyped)
{
    // Rates are stored as fractions, so "3.50%" and "3.5" both give 0.035. Empty text gives 0 for
    // Money, Rate and Count, but Null for Whole16 and Number.
    const Case cases[] = {
        {"$1,250.00", K::Money, P::None, 1250.0},
        {"($1,250.00)", K::Money, P::None, -1250.0},
        {" 1250.5 ", K::Money, P::None, 1250.5},
        {"-$12.50", K::Money, P::None, -12.5},
        {"", K::Money, P::None, 0.0},
        {"3.50%", K::Rate, P::None, 0.035},
        {"3.5", K::Rate, P::None, 0.035},
        {"-2.00%", K::Rate, P::None, -0.02},
        {"", K::Rate, P::None, 0.0},
        {"1,200", K::Count, P::None, 1200.0},
        {"12.5", K::Count, P::None, 12.0},  // halves to even, as the run time rounds
        {"", K::Count, P::None, 0.0},
        {"2005", K::Whole16, P::None, 2005.0},
        {"", K::Whole16, P::None, Null},
        {"5010", K::Number, P::None, 5010.0},
        {"", K::Number, P::None, Null},
        // Refused: no number, or more than the column holds.
        {"1.2.3", K::Money, P::NotANumber, 0},
        {"12a", K::Money, P::NotANumber, 0},
        {"$", K::Money, P::NotANumber, 0},
        {"3.5%", K::Money, P::NotANumber, 0},
        {"3.5%%", K::Rate, P::NotANumber, 0},
        {"%", K::Rate, P::NotANumber, 0},   // a lone sign is no rate of 0
        {" % ", K::Rate, P::NotANumber, 0},
        {"abc", K::Rate, P::NotANumber, 0},
        {"12a", K::Count, P::NotANumber, 0},
        {"20x5", K::Whole16, P::NotANumber, 0},
        {"5010-A", K::Number, P::NotANumber, 0},
        {"999,999,999,999,999", K::Money, P::TooLarge, 0},
        {"99,999,999,999", K::Count, P::TooLarge, 0},
        {"40000", K::Whole16, P::TooLarge, 0},
        {"1E45", K::Rate, P::TooLarge, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FieldNumber n = ParseFieldNumber(QString::fromLatin1(c.text), c.kind);
        EXPECT_EQ(n.problem, c.problem);
        if (c.problem != P::None) continue;
        // EXPECT_DOUBLE_EQ fails on two NaNs, so a row expecting Null takes this branch.
        if (std::isnan(c.value)) EXPECT_TRUE(std::isnan(valueOf(n, c.kind)));
        else EXPECT_DOUBLE_EQ(valueOf(n, c.kind), c.value);
    }
}

TEST(FieldNumbersTest, MoneyIsExact)
{
    const FieldNumber n = ParseFieldNumber(QStringLiteral("$123,456,789,012.3456"), K::Money);
    ASSERT_EQ(n.problem, P::None);
    EXPECT_EQ(n.value.value<vb::Currency>().ticks(), 1234567890123456LL);
}

TEST(FieldNumbersTest, TheMessageNamesTheFieldAndTheText)
{
    // The text goes in as " 12a " and is quoted as (12a), without its outer blanks.
    EXPECT_EQ(FieldNumberMessage(P::NotANumber, QStringLiteral("Expense Amount"), QStringLiteral(" 12a ")),
              QStringLiteral("The value entered for 'Expense Amount' (12a) is not a number.\r\n"
                             "Please enter a number, for example 1250.00."));
    EXPECT_EQ(FieldNumberMessage(P::TooLarge, QStringLiteral("Number of Units in Complex"), QStringLiteral("99,999,999,999")),
              QStringLiteral("The value entered for 'Number of Units in Complex' (99,999,999,999) is too large for "
                             "this field.\r\nPlease enter a smaller number."));
    // An accepted value has no message, even though a field name and a text are passed.
    EXPECT_TRUE(FieldNumberMessage(P::None, QStringLiteral("x"), QStringLiteral("1")).isEmpty());
}

} // namespace
