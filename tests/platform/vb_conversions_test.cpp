/*
 * Pins down, with tables of inputs and expected results, how values turn into numbers, money,
 * dates and text, and which error number a failed conversion raises. Most tests walk a local table
 * of cases and compare one call per row, so a new rule is usually one more row. Failures are
 * checked through a helper that turns a raised VBError into its number, with 0 standing for
 * success. The tests share no state; only the date test depends on the day it runs, because it
 * reads the current year.
 */
#include "platform/forms/Services.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VBError.h"

#include <gtest/gtest.h>
#include <climits>
#include <functional>

using namespace vb;

namespace {

// The error number a call raises; 0 when it raises none.
long errorOf(const std::function<void()>& call)
{
    // Only VBError becomes a number. An exception of another type leaves this function and fails
    // the test, so it can't pass for an expected error.
    try {
        call();
    } catch (const VBError& e) {
        return e.number();
    }
    return 0;
}

// Amounts are built from decimal text, so a tie such as 2.5 or a tick such as 0.0001 never goes
// through a double first.
QVariant money(const char* text) { return QVariant::fromValue(Currency::fromString(QString::fromLatin1(text))); }

} // namespace

TEST(Conversions, IntegerConversionsRoundHalvesToEven)
{
    struct Case { QVariant in; int expected; };
    const Case cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {-32768.5, -32768},
        {money("2.5"), 2}, {money("3.5"), 4}, {money("-2.5"), -2}, {money("2.5001"), 3},
        {QStringLiteral("12.5"), 12}, {QStringLiteral(" 13.5 "), 14}, {QStringLiteral("$1,250.00"), 1250},
        {QStringLiteral("(5)"), -5}, {true, -1}, {false, 0}, {QVariant::fromValue(short(7)), 7},
    };
    for (const auto& c : cases) EXPECT_EQ(CInt(c.in), c.expected) << c.in.toString().toStdString();
    EXPECT_EQ(CLng(QStringLiteral("2147483646.5")), 2147483646);
    // Written as a subtraction because 2147483648 doesn't fit an int, so negating that literal
    // would give a wider type.
    EXPECT_EQ(CLng(-2147483648.5), -2147483647 - 1);
    EXPECT_EQ(CInt(QDate(1900, 1, 1)), 2);   // the serial number of the date
}

TEST(Conversions, IntegerConversionErrors)
{
    // The order of the checks shows in the error: text that can't be read as a whole is a type
    // mismatch, a readable number outside the range is an overflow, and Null has its own number.
    // Empty text is a mismatch and not zero.
    struct Case { std::function<void()> call; long error; };
    const Case cases[] = {
        {[] { CInt(32767.5); }, errOverflow},            // rounds to 32768
        {[] { CInt(-32769); }, errOverflow},
        {[] { CInt(QStringLiteral("40000")); }, errOverflow},
        {[] { CInt(money("32767.5")); }, errOverflow},
        {[] { CLng(2147483647.5); }, errOverflow},
        {[] { CLng(1e300); }, errOverflow},
        {[] { CInt(QStringLiteral("abc")); }, errTypeMismatch},
        {[] { CInt(QStringLiteral("")); }, errTypeMismatch},
        {[] { CLng(QStringLiteral("12abc")); }, errTypeMismatch},
        {[] { CInt(QVariant()); }, errInvalidUseOfNull},
        {[] { CLng(QVariant(QMetaType::fromType<int>())); }, errInvalidUseOfNull},   // a database Null
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.call), c.error);
}

// A tick is a ten-thousandth, so 1,250.00 is 12500000 ticks. Ties at the fourth decimal go to
// even: 1160.15625 is 11601562.5 ticks and becomes 11601562. The single 123456.78f really holds
// 123456.78125, which is 1234567812.5 ticks and becomes 1234567812.
TEST(Conversions, CurrencyFromValues)
{
    struct Case { QVariant in; std::int64_t ticks; };
    const Case cases[] = {
        {QStringLiteral("1,250.00"), 12500000}, {QStringLiteral("($12.50)"), -125000},
        {QStringLiteral("0.00005"), 0},          // read exactly: a tie, to even
        {QStringLiteral("0.00015"), 2},          // as a double this would be 1.4999... ticks
        {QStringLiteral("1e3"), 10000000},      {1160.15625, 11601562},
        {QVariant::fromValue(123456.78f), 1234567812},   // the single's exact value is a tie at 4 places
        {7, 70000}, {true, -10000},
        {QStringLiteral("-922337203685477.5808"), std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : cases) EXPECT_EQ(CCur(c.in).ticks(), c.ticks) << c.in.toString().toStdString();
    // The positive end is one tick shorter than the negative one: these digits are accepted with a
    // minus sign in the table above, but without it they exceed the largest 64-bit integer by one.
    EXPECT_EQ(errorOf([] { CCur(QStringLiteral("922337203685477.5808")); }), errOverflow);
    // 1e15 would need 1e19 ticks, and a 64-bit integer ends near 9.22e18.
    EXPECT_EQ(errorOf([] { CCur(1e15); }), errOverflow);
    EXPECT_EQ(errorOf([] { CCur(QStringLiteral("1.2.3")); }), errTypeMismatch);
    EXPECT_EQ(errorOf([] { CCur(QVariant()); }), errInvalidUseOfNull);
}

TEST(Conversions, FloatingConversions)
{
    EXPECT_EQ(CDbl(QStringLiteral(" -1,234.5 ")), -1234.5);
    EXPECT_EQ(CDbl(money("0.0001")), 0.0001);
    // Dates convert to the count of days since 30 December 1899.
    EXPECT_EQ(CDbl(QDate(2011, 3, 15)), 40617.0);
    EXPECT_EQ(CSng(0.1), 0.1f);
    EXPECT_EQ(CSng(QStringLiteral("3.4e38")), 3.4e38f);
    // The largest single is about 3.4028e38, so 3.4e38 above still fits and 1e39 doesn't.
    EXPECT_EQ(errorOf([] { CSng(1e39); }), errOverflow);
    EXPECT_EQ(errorOf([] { CDbl(QStringLiteral("1e999")); }), errOverflow);
    // Too small isn't an error: the value sinks to zero, while too large a value raises an
    // overflow.
    EXPECT_EQ(CDbl(QStringLiteral("1e-999")), 0.0);
    EXPECT_EQ(errorOf([] { CDbl(QStringLiteral("3/15/2011")); }), errTypeMismatch);
}

// Val stops at the first character that can't continue the number and gives 0 when there is none,
// where CLng would raise a type mismatch. Blanks, tabs and line breaks are skipped even between
// digits, so "1\t0\n0" is 100. A comma ends the number, so "1,200" is 1, and an exponent without
// digits is dropped, so "1e" is 1.
TEST(Conversions, ValReadsTheLeadingNumber)
{
    struct Case { const char* in; double expected; };
    const Case cases[] = {
        {"12abc", 12},   {"1,200", 1},      {"  1 2 3", 123}, {"- 12", -12},   {"-1.5e2x", -150},
        {"1e", 1},       {"1.2.3", 1.2},    {".5", 0.5},      {"0014", 14},    {"$12", 0},
        {"abc", 0},      {"", 0},           {"-", 0},         {"2.5", 2.5},    {"1\t0\n0", 100},
    };
    for (const auto& c : cases) EXPECT_EQ(Val(QString::fromLatin1(c.in)), c.expected) << c.in;
    // Reading leniently doesn't hide a number that is too large.
    EXPECT_EQ(errorOf([] { Val(QStringLiteral("1e400")); }), errOverflow);
    // Leading number brought to a whole number: halves to even.
    EXPECT_EQ(CLng(Val(QStringLiteral("2.5"))), 2);
    EXPECT_EQ(CLng(Val(QStringLiteral("3.5"))), 4);
}

TEST(Conversions, StrAndCStr)
{
    // Str keeps a blank where the minus sign would stand and drops the zero before the point.
    // CStr, below, does neither.
    EXPECT_EQ(Str(7), " 7");
    EXPECT_EQ(Str(0), " 0");
    EXPECT_EQ(Str(-7), "-7");
    EXPECT_EQ(Str(2.5), " 2.5");
    EXPECT_EQ(Str(0.5), " .5");
    EXPECT_EQ(Str(-0.5), "-.5");

    struct Case { QVariant in; const char* expected; };
    // Doubles are written from 15 significant digits, which turns 0.1 + 0.2 into 0.3. A whole
    // number of 15 digits is written out, while 1e15 needs 16 and switches to the exponent form.
    // Money loses its trailing zeros, and text comes back with its blanks.
    const Case cases[] = {
        {0.5, "0.5"}, {0.1 + 0.2, "0.3"}, {1e15, "1E+15"}, {123456789012345.0, "123456789012345"},
        {1.5e-7, "1.5E-07"}, {-2.25, "-2.25"}, {QVariant::fromValue(0.1f), "0.1"}, {money("12.50"), "12.5"},
        {money("-0.0001"), "-0.0001"}, {42, "42"}, {true, "True"}, {false, "False"},
        {QStringLiteral(" as is "), " as is "}, {QDate(2011, 3, 5), "3/5/2011"},
        {QDateTime(QDate(2011, 3, 5), QTime(13, 5, 9)), "3/5/2011 1:05:09 PM"},
        {QTime(0, 30), "12:30:00 AM"},
    };
    for (const auto& c : cases) EXPECT_EQ(CStr(c.in), QString::fromLatin1(c.expected));
    EXPECT_EQ(errorOf([] { CStr(QVariant()); }), errInvalidUseOfNull);
}

// A sign may be given once, so "(-5)" is refused, and a parenthesis must be closed. A date isn't
// numeric even though CDbl accepts one.
TEST(Conversions, IsNumericAcceptsWhatFormatShows)
{
    struct Case { QVariant in; bool numeric; };
    const Case cases[] = {
        {QStringLiteral("$1,250.00"), true}, {QStringLiteral("($12.50)"), true}, {QStringLiteral("-1250"), true},
        {QStringLiteral(" 12 "), true},      {QStringLiteral("5."), true},       {QStringLiteral("1e3"), true},
        {QStringLiteral("1.2.3"), false},    {QStringLiteral(""), false},        {QStringLiteral("abc"), false},
        {QStringLiteral("12abc"), false},    {QStringLiteral("(-5)"), false},    {QStringLiteral("(5"), false},
        {QStringLiteral("."), false},        {QStringLiteral(",5"), false},      {QStringLiteral("5%"), false},
        {QStringLiteral("1e"), false},       {QVariant(), false},                {QDate(2011, 1, 1), false},
        {5, true}, {2.5, true}, {true, true}, {money("1"), true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsNumeric(c.in), c.numeric) << c.in.toString().toStdString();
}

TEST(Conversions, NullIsInvalidOrNullVariantButNotEmptyText)
{
    EXPECT_TRUE(IsNull(QVariant()));
    // A variant that has a type but no value is Null too, whereas a default QString held in a
    // variant counts as text.
    EXPECT_TRUE(IsNull(QVariant(QMetaType::fromType<double>())));
    EXPECT_FALSE(IsNull(QVariant(QString())));
    EXPECT_FALSE(IsNull(QVariant(0)));
}

TEST(Conversions, DatesAsUsersTypeThem)
{
    // "12/31" and "Dec 31" name no year and take the current one, so their expected dates can't be
    // constants.
    const int thisYear = vb::Date().year();
    struct Case { const char* in; QDate expected; };
    // Two-digit years split between 29 and 30: "1/1/29" is 2029 and "1/1/30" is 1930.
    const Case cases[] = {
        {"3/15/2011", {2011, 3, 15}},      {"03/15/2011", {2011, 3, 15}},    {"3/15/11", {2011, 3, 15}},
        {"3-15-2011", {2011, 3, 15}},      {"12/31/10", {2010, 12, 31}},     {"1/1/29", {2029, 1, 1}},
        {"1/1/30", {1930, 1, 1}},          {"12/31/99", {1999, 12, 31}},     {"1/1/00", {2000, 1, 1}},
        {"March 15, 2011", {2011, 3, 15}}, {"Mar 15 2011", {2011, 3, 15}},   {"mar. 15,2011", {2011, 3, 15}},
        {"15-Mar-2011", {2011, 3, 15}},    {"15 March 11", {2011, 3, 15}},   {"Sept 1, 2011", {2011, 9, 1}},
        {"2011-03-15", {2011, 3, 15}},     {"2/29/2012", {2012, 2, 29}},     {" 3/15/2011 ", {2011, 3, 15}},
        {"12/31", {thisYear, 12, 31}},     {"Dec 31", {thisYear, 12, 31}},
    };
    // IsDate and CDate get the same text, here and in the loop below, so that a text passes the
    // one exactly when the other converts it.
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.in);
        EXPECT_TRUE(IsDate(text)) << c.in;
        EXPECT_EQ(CDate(text), QDateTime(c.expected, QTime(0, 0))) << c.in;
    }
    for (const char* bad : {"2/30/2011", "2/29/2011", "13/1/2011", "0/1/2011", "3.15.2011", "", "   ", "abc",
                            "3/15/2011/1", "3/15-2011", "Foo 15, 2011", "2011-03", "3/15/2011 25:00", "1/1/99999"}) {
        EXPECT_FALSE(IsDate(QString::fromLatin1(bad))) << bad;
        EXPECT_EQ(errorOf([&] { CDate(QString::fromLatin1(bad)); }), errTypeMismatch) << bad;
    }
}

TEST(Conversions, DatesWithTimesAndOtherValues)
{
    EXPECT_EQ(CDate(QStringLiteral("3/15/2011 10:30 PM")), QDateTime(QDate(2011, 3, 15), QTime(22, 30)));
    EXPECT_EQ(CDate(QStringLiteral("2011-03-15T10:30:15")), QDateTime(QDate(2011, 3, 15), QTime(10, 30, 15)));
    EXPECT_EQ(CDate(QStringLiteral("2011-03-15 10:30:15.000")), QDateTime(QDate(2011, 3, 15), QTime(10, 30, 15)));
    EXPECT_EQ(CDate(QStringLiteral("March 15, 2011 12:05 am")), QDateTime(QDate(2011, 3, 15), QTime(0, 5)));
    // A time alone falls on day zero of the serial count.
    EXPECT_EQ(CDate(QStringLiteral("10:30")), QDateTime(QDate(1899, 12, 30), QTime(10, 30)));
    EXPECT_FALSE(IsDate(QStringLiteral("13:00 PM")));

    EXPECT_EQ(CDate(40617), QDateTime(QDate(2011, 3, 15), QTime(0, 0)));
    EXPECT_EQ(CDate(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));   // the fraction counts forward
    // The way back must match: day -1 is 29 December 1899, and its quarter day is written as
    // -1.25, not -0.75.
    EXPECT_EQ(DateToSerial(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_EQ(CDate(QDate(2011, 3, 15)), QDateTime(QDate(2011, 3, 15), QTime(0, 0)));
    EXPECT_FALSE(IsDate(40617));   // a number is no date text
    EXPECT_EQ(errorOf([] { CDate(QVariant()); }), errInvalidUseOfNull);
    // Three million days after day zero lies beyond the year 9999.
    EXPECT_EQ(errorOf([] { CDate(3e6); }), errOverflow);
}

// The month is carried into the year first, then the day is counted on from the first of that
// month. 2011, 14, 31 becomes February 2012, and 30 days after the 1st is 2 March 2012. Day 0 is
// therefore the last day of the month before. Years 11 and 99 are read as 2011 and 1999.
TEST(Conversions, DateSerialRollsOver)
{
    struct Case { int y, m, d; QDate expected; };
    const Case cases[] = {
        {2011, 3, 15, {2011, 3, 15}}, {2011, 13, 1, {2012, 1, 1}},  {2011, 3, 0, {2011, 2, 28}},
        {2012, 3, 0, {2012, 2, 29}},  {2011, 0, 1, {2010, 12, 1}},  {2011, 1, -1, {2010, 12, 30}},
        {2011, 14, 31, {2012, 3, 2}}, {2011, -11, 1, {2010, 1, 1}}, {2011, 1, 366, {2012, 1, 1}},
        {11, 1, 1, {2011, 1, 1}},     {99, 1, 1, {1999, 1, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(DateSerial(c.y, c.m, c.d), c.expected) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(errorOf([] { DateSerial(10000, 1, 1); }), errInvalidCall);
    // Each argument looks harmless alone, but day 32 rolls into the year 10000, so the resulting
    // date has to be checked as well.
    EXPECT_EQ(errorOf([] { DateSerial(9999, 12, 32); }), errInvalidCall);
    // The extremes of each argument are out of range, never an overflow.
    EXPECT_EQ(errorOf([] { DateSerial(2011, INT_MIN, 1); }), errInvalidCall);
    EXPECT_EQ(errorOf([] { DateSerial(2011, INT_MAX, 1); }), errInvalidCall);
    EXPECT_EQ(errorOf([] { DateSerial(INT_MIN, 1, 1); }), errInvalidCall);
    EXPECT_EQ(errorOf([] { DateSerial(INT_MAX, INT_MAX, INT_MAX); }), errInvalidCall);
    EXPECT_EQ(errorOf([] { DateSerial(2011, 1, INT_MIN); }), errInvalidCall);
    const QDateTime d(QDate(2011, 3, 15), QTime(10, 0));
    EXPECT_EQ(Year(d) * 10000 + Month(d) * 100 + Day(d), 20110315);
}

TEST(Strings, TrimRemovesBlanksOnly)
{
    EXPECT_EQ(Trim(QStringLiteral("  a b  ")), "a b");
    // Tabs and line ends aren't blanks here. They also shield the spaces inside them.
    EXPECT_EQ(Trim(QStringLiteral("\t a \r\n")), "\t a \r\n");
    EXPECT_EQ(LTrim(QStringLiteral("  a  ")), "a  ");
    EXPECT_EQ(RTrim(QStringLiteral("  a  ")), "  a");
    EXPECT_EQ(Trim(QStringLiteral("   ")), "");
}
