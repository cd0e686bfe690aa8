/*
 * Checks the text Format makes from numbers, money, dates and strings under a pattern, and the
 * future values FV computes. Most tests hand rows of value, pattern and expected text to one
 * helper that calls Format on each. The last test has no expected texts: it runs Format and
 * detail::formatGeneral over the same large grid of values and patterns and demands equal results.
 * A change in formatting rules thus has to agree with the fixed rows and hold on both paths.
 */
#include "platform/vb/Financial.h"
#include "platform/vb/Format.h"
#include "platform/vb/VBError.h"

#include <gtest/gtest.h>
#include <limits>

using namespace vb;

namespace {

// Takes text so that the amount is exact; a double would already have lost digits in the larger
// amounts below.
QVariant money(const char* text) { return QVariant::fromValue(Currency::fromString(QString::fromLatin1(text))); }

struct Case {
    QVariant value;
    const char* pattern;
    const char* expected;
};

// Uses EXPECT, so a failing row doesn't hide the ones after it. The message names the value and
// the pattern, since the reported line is the same for every row.
void expectAll(std::initializer_list<Case> cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.expected))
            << c.value.toString().toStdString() << " as " << c.pattern;
}

// A section after the semicolon formats negative values and supplies its own sign, here the
// parentheses; no minus is added to it.
const char* const kMoney = "$#,##0.00;($#,##0.00)";
const char* const kPercent = "#0.00%;-#0.00%";
const char* const kCount = "#,##0;-#,##0";

} // namespace

// Text that reads as a number is formatted like one, including the forms this pattern itself
// produces. Other text comes back unchanged, and Null gives empty text.
TEST(Format, MoneyPattern)
{
    expectAll({
        {1234.5, kMoney, "$1,234.50"},
        {-5, kMoney, "($5.00)"},
        {0, kMoney, "$0.00"},
        {money("1234567.8912"), kMoney, "$1,234,567.89"},
        {money("999.995"), kMoney, "$1,000.00"},          // carry through the separators
        {money("-0.005"), kMoney, "($0.01)"},              // half away from zero, not to even
        {money("-0.0040"), kMoney, "($0.00)"},             // the sign before rounding picks the section
        // Money formats from its exact value to the cent at every magnitude: 12, 14 and 15 integer digits.
        {money("-126414282001.9748"), kMoney, "($126,414,282,001.97)"},
        {money("12345678901234.5650"), kMoney, "$12,345,678,901,234.57"},
        {money("-99999999999999.9949"), kMoney, "($99,999,999,999,999.99)"},
        {money("99999999999999.9950"), kMoney, "$100,000,000,000,000.00"},
        {QVariant::fromValue(Currency::fromTicks(std::numeric_limits<std::int64_t>::max())), kMoney,
         "$922,337,203,685,477.58"},
        {QVariant::fromValue(Currency::fromTicks(std::numeric_limits<std::int64_t>::min())), kMoney,
         "($922,337,203,685,477.58)"},
        // An amount shown this way reads back with its value.
        {QStringLiteral("$1,234.5"), kMoney, "$1,234.50"},
        {QStringLiteral("($20.00)"), kMoney, "($20.00)"},
        {QStringLiteral("-1250"), kMoney, "($1,250.00)"},
        {QStringLiteral("abc"), kMoney, "abc"},
        {QStringLiteral(""), kMoney, ""},
        {QVariant(), kMoney, ""},
    });
}

TEST(Format, MoneyWithoutANegativeSectionIsExactAtFourteenIntegerDigitsWhereADoubleIsNot)
{
    // With a single section, a negative value gets a minus in front of everything, the dollar sign
    // included. The first amount rounds from its four decimals, .9748, to .97. As a double it is
    // first cut to 15 significant digits, which leaves .975, and that rounds up to .98.
    const QString pattern = QStringLiteral("$#,##0.00");
    EXPECT_EQ(Format(money("-126414282001.9748"), pattern), "-$126,414,282,001.97");
    EXPECT_EQ(Format(money("-12345678901234.5649"), pattern), "-$12,345,678,901,234.56");
    EXPECT_EQ(Format(money("12345678901234.0050"), "#,##0.00"), "12,345,678,901,234.01");
    // The same amount as a double is read at its 15 significant digits, as the old run time did: that is
    // why amounts go to the reports as money.
    EXPECT_EQ(Format(-126414282001.9748, pattern), "-$126,414,282,001.98");
}

// A double is first reduced to 15 significant digits and a single to 7, and those decimal digits
// are then rounded half away from zero. So 123456.78f becomes 123456.8 and shows as 123,456.80.
// This differs from CInt and CLng, which take ties to even: 2.5 shows as 3 here.
TEST(Format, DisplayRoundsDecimalDigitsHalfAwayFromZero)
{
    expectAll({
        {2.675, "#0.00", "2.68"},     // binary 2.67499999...; shown from its 15 digits
        {1.005, "#0.00", "1.01"},
        {0.125, "#0.00", "0.13"},
        {-0.125, "#0.00", "-0.13"},
        {money("2.675"), "#0.00", "2.68"},
        {0.5, "#0", "1"},
        {1.5, "#0", "2"},
        {2.5, "#0", "3"},
        {-2.5, "#0", "-3"},
        {-0.4, "#0", "-0"},           // the old run time kept the sign of a value that shows as zero
        {QVariant::fromValue(0.1f), "#0.00000000", "0.10000000"},   // a single shows its 7 digits
        {QVariant::fromValue(123456.78f), "$#,##0.00", "$123,456.80"},
        {1e20, "#,##0", "100,000,000,000,000,000,000"},
        {0.1 + 0.2, "#0.00000000000000000", "0.30000000000000000"},
    });
}

TEST(Format, PercentCountAndWholePatterns)
{
    expectAll({
        {0.0525, kPercent, "5.25%"},
        {-0.0525, kPercent, "-5.25%"},
        {0.05, kPercent, "5.00%"},
        {0, kPercent, "0.00%"},
        {0.000049, kPercent, "0.00%"},
        {0.00005, kPercent, "0.01%"},
        {QStringLiteral("5") , kPercent, "500.00%"},
        {0.0525, "0.00%", "5.25%"},
        {0.8523, "0.0%", "85.2%"},
        {1.3, "0.0%", "130.0%"},
        {1200, kCount, "1,200"},
        {-1200, kCount, "-1,200"},
        {1200, "#,##0", "1,200"},
        {999, "#,##0", "999"},
        {0, "#,##0", "0"},
        {-1234.5, "#,##0", "-1,235"},
        {1234567, "#,##0", "1,234,567"},
        {12, "#0", "12"},
        {0, "#0", "0"},
        {3, "#0", "3"},
        {money("123456.78"), "$#,##0", "$123,457"},
        {-1500, "$#,##0.00", "-$1,500.00"},
        {money("5098.6253"), "#0.00", "5098.63"},
        {0, "#0.00", "0.00"},
        {1234.5, "#0.00", "1234.50"},
    });
}

TEST(Format, WholeUnitsKeepTheirPoint)
{
    // Costs rolled into a new year: the rounded text carries a trailing point and reads back as money.
    expectAll({
        {money("1030"), "#0.", "1030."},
        {money("1265.424"), "#0.", "1265."},
        {money("1250.50"), "#0.", "1251."},
        {money("-1250.50"), "#0.", "-1251."},
        {money("0.4"), "#0.", "0."},
    });
    // The trailing point must not stop the text from being read: 1250.50 shows as "1251." and
    // comes back as 1251.
    EXPECT_EQ(CCur(Format(money("1250.50"), QStringLiteral("#0."))), Currency(1251));
}

// A 0 forces a digit and a # shows one only if it is there, so zero under "#" is empty text. The
// point stays even when no decimals follow, as in "2.". Integer digits beyond the placeholders are
// never cut: 123 under "00" stays 123. A third section serves zero, and a backslash or quotes make
// the next text literal.
TEST(Format, FixedDigitsAndVersionText)
{
    expectAll({
        {3, "00", "03"},
        {12, "00", "12"},
        {123, "00", "123"},
        {14, "0000", "0014"},
        {2015, "0000", "2015"},
        {QStringLiteral("2011"), "0000", "2011"},
        {7, "#", "7"},
        {0, "#", ""},
        {2, "#.##", "2."},
        {2.5, "#.##", "2.5"},
        {0.5, ".00", ".50"},
        {1.5, ".00", "1.50"},
        {5, "0#", "05"},
        {1234, "\"No. \"0", "No. 1234"},
        {5, "0;(0);\\z\\e\\r\\o", "5"},
        {0, "0;(0);\\z\\e\\r\\o", "zero"},
        {-5, "0;(0);\\z\\e\\r\\o", "(5)"},
    });
    EXPECT_EQ(Format(1, QStringLiteral("#0")) + u'.' + Format(3, QStringLiteral("00")) + u'.'
                  + Format(14, QStringLiteral("0000")),
              "1.03.0014");
}

// The letters mm mean minutes after an hour and the month elsewhere, and upper or lower case makes
// no difference to that. An AM/PM mark switches to the 12-hour clock and is printed in the case it
// was written in, so 0:05 becomes "12:05 a". 5 March 2011 is day 31 + 28 + 5 = 64. It falls in
// week 10 because weeks start on Sunday and 1 January, a Saturday, is week 1 by itself.
TEST(Format, DateAndTimePatterns)
{
    const QDateTime d(QDate(2011, 3, 5), QTime(13, 7, 9));
    expectAll({
        {d, "MM/DD/YYYY", "03/05/2011"},
        {d, "mm/dd/yyyy", "03/05/2011"},
        {QDate(2012, 12, 31), "MM/DD/YYYY", "12/31/2012"},
        {d, "YYYY", "2011"},
        {QDate(2012, 12, 1), "YYYYMM", "201212"},
        {d, "hh:mm:ss", "13:07:09"},
        {QTime(0, 1, 5), "hh:mm:ss", "00:01:05"},
        {d, "h:nn:ss AM/PM", "1:07:09 PM"},
        {d, "hh:mm am/pm", "01:07 pm"},
        {QTime(0, 5), "h:mm a/p", "12:05 a"},
        {d, "mmmm d, yyyy", "March 5, 2011"},
        {d, "dddd, mmm dd yy", "Saturday, Mar 05 11"},
        {d, "m/d/yyyy", "3/5/2011"},
        {d, "Short Date", "3/5/2011"},
        {d, "Long Date", "Saturday, March 5, 2011"},
        {d, "Long Time", "1:07:09 PM"},
        {d, "yyyy \"Q\"q, \"day\" y, \"week\" ww", "2011 Q1, day 64, week 10"},
        // Texts that read as dates, and numbers as serial dates.
        {QStringLiteral("3/15/11"), "MM/DD/YYYY", "03/15/2011"},
        {QStringLiteral("2011-03-15"), "YYYY", "2011"},
        {40617, "MM/DD/YYYY", "03/15/2011"},
        {QStringLiteral("no date"), "MM/DD/YYYY", "no date"},
        {QDate(2011, 3, 15), "#0", "40617"},
    });
}

TEST(Format, EmptyAndNamedPatterns)
{
    expectAll({
        {2.5, "", "2.5"},
        {money("12.50"), "", "12.5"},
        {QDate(2011, 3, 15), "", "3/15/2011"},
        {true, "", "True"},
        {1234.567, "Currency", "$1,234.57"},
        {-1234.567, "Currency", "($1,234.57)"},
        {1234.567, "Standard", "1,234.57"},
        {0.5, "Percent", "50.00%"},
        {0.1 + 0.2, "General Number", "0.3"},
    });
    EXPECT_EQ(Format(1250, "$#,##0"), "$1,250");   // plain numbers need no QVariant
    // Money can be passed directly as well, and its tie still goes away from zero.
    EXPECT_EQ(Format(Currency::fromString("-0.5"), "#0"), "-1");
}

TEST(FV, PaymentsAtTheBeginningOfEachPeriod)
{
    // A year of monthly compounding: 6.25 % interest taxed at 25 %, 12,000.00 contributed over the year.
    const double i = (1 - 0.25) * (0.0625 / 12);
    // The rate is exactly 1/256. Checking that first means a wrong amount below can't come from
    // the rate.
    EXPECT_EQ(i, 0.00390625);
    // Money paid in is negative and the value received is positive. The result is compared as
    // Currency, which rounds it to four decimals.
    EXPECT_EQ(Currency::fromDouble(FV(i, 12, -(12000.0 / 12), -100000.0, 1)), Currency::fromString("117098.6253"));
    // A negative base whose lost interest outweighs the interest on the contributions.
    const Currency f = Currency::fromDouble(FV(i, 12, -(1200.0 / 12), 5000.0, 1));
    // Taking away the base of -5000 and the 1200 contributed leaves only the interest, here a
    // loss.
    EXPECT_EQ(f - Currency(-5000) - Currency(1200), Currency::fromString("-208.5671"));
}

TEST(FV, ZeroRateIsThePlainSum)
{
    // The usual closed formula divides by the rate, so a rate of zero needs its own way: 1000 + 12
    // * 100 = 2200. Without interest, the timing of the payments makes no difference.
    EXPECT_EQ(FV(0.0, 12, -100.0, -1000.0, 1), 2200.0);
    EXPECT_EQ(FV(0.0, 12, -100.0, -1000.0, 0), 2200.0);
    EXPECT_EQ(FV(0.0, 12, 0.0, 0.0, 1), 0.0);
    // Payments at the end of the period earn one period less.
    EXPECT_NEAR(FV(0.1, 2, -100.0), 210.0, 1e-9);
    // At the beginning of each period the payments grow to 100 * 1.21 + 100 * 1.1 = 231; at the
    // end, to 100 * 1.1 + 100 = 210. The shorter call above relies on the defaults, no starting
    // amount and payments at the end.
    EXPECT_NEAR(FV(0.1, 2, -100.0, 0.0, 1), 231.0, 1e-9);
}

// The common numeric patterns take a shorter way from the value's digits to the text; whatever the
// value, it must give what the general path gives.
TEST(Format, CommonPatternsGiveWhatTheGeneralPath)
{
    // Besides the everyday patterns, the list holds named ones, quoted and escaped literals, an
    // empty middle section and a comma after the last digit. A pattern added to the shorter way
    // belongs here too.
    const char* const patterns[] = {
        "$#,##0.00", kMoney, "#,##0", kCount, "0.00%", kPercent, "0.0%", "#0", "00", "0000", "$#,##0", "#0.00",
        "#0.", "#,##0.00", "0.00", "#", "#,###", "Currency", "Fixed", "Standard", "Percent", "#,##0.00 \"units\"",
        "0.00;(0.00);\"zero\"", "\\$#,##0", "#,##0.000000", "#0.0%;(#0.0%)", "$#,##0.00;;\"nil\"", "#,##0,",
    };
    // Covers the kinds of variant that can arrive (Null, signed and unsigned integers, booleans,
    // singles, text, dates, money) together with the ends of their ranges, negative zero, infinity
    // and NaN.
    std::vector<QVariant> values = {
        QVariant(), QVariant(0), QVariant(0.0), QVariant(-0.0), QVariant(1), QVariant(-1),
        QVariant(std::numeric_limits<int>::min()), QVariant(std::numeric_limits<int>::max()),
        QVariant(qlonglong(std::numeric_limits<qint64>::min())), QVariant(qlonglong(std::numeric_limits<qint64>::max())),
        QVariant(4000000000u), QVariant(true), QVariant(2.5f), QStringLiteral("1,234.5"), QStringLiteral("text"),
        QVariant(QDate(2024, 6, 30)),
        // Halves at the shown places, in binary below or above them.
        QVariant(2.675), QVariant(0.125), QVariant(0.005), QVariant(-0.005), QVariant(1.005), QVariant(999.995),
        QVariant(-999.995), QVariant(0.0005), QVariant(0.00005), QVariant(0.4999999999999999), QVariant(9.995),
        QVariant(0.045), QVariant(-0.045), QVariant(0.9999999999999999),
        // Ties at the 15th significant digit, and their neighbours.
        QVariant(100000000000000.5), QVariant(100000000000001.5), QVariant(-100000000000000.5),
        QVariant(0.1234567890123455), QVariant(999999999999999.5), QVariant(99999999999999.95),
        QVariant(99999999999.9999), QVariant(100000000000.0001), QVariant(12345678901.2345), QVariant(0.0001),
        QVariant(0.00015), QVariant(-7777777.7777),
        // Large and small.
        QVariant(1e15), QVariant(1234567890123456789.0), QVariant(1e20), QVariant(-1e20), QVariant(1.7976931348623157e308),
        QVariant(1e-10), QVariant(5e-324), QVariant(std::numeric_limits<double>::infinity()),
        QVariant(std::numeric_limits<double>::quiet_NaN()),
        QVariant::fromValue(Currency::fromTicks(std::numeric_limits<std::int64_t>::max())),
        QVariant::fromValue(Currency::fromTicks(std::numeric_limits<std::int64_t>::min())),
        money("0"), money("-0.0001"), money("0.005"), money("-0.005"), money("0.0049"), money("12345.6789"),
        money("-999.995"), money("0.0050"),
    };
    // A sweep of amounts, ratios and counts as reports print them, both signs.
    for (int i = -2000; i <= 2000; ++i) {
        // Eighths are exact in binary, so .125 and .375 are true ties at two decimals.
        values.push_back(i / 8.0);
        values.push_back(i / 1000.0);
        // The added half cent keeps many amounts near the rounding limit of two decimals.
        values.push_back(i * 1234.5678 + 0.005);
        // Puts the value halfway between two hundredths of a percent, the tie for the two-decimal
        // percent patterns.
        values.push_back(i * 0.0001 + 0.00005);
        // The integer division lets the exponent run from -100 to 100 while the factor stays
        // between about 0.51 and 1.49, so very small and very large magnitudes both occur.
        values.push_back(std::ldexp(1.0 + i / 4096.0, i / 20));
        // The shifted part brings amounts up to about 220 billion, and the multiple of 37 varies
        // the last decimals.
        values.push_back(QVariant::fromValue(Currency::fromTicks(std::int64_t(i) * 37 + (std::int64_t(i) << 40))));
        // The largest product, 2,000,006,000, still fits an int.
        values.push_back(i * 1000003);
    }
    // Dates and times under the date patterns.
    const char* const datePatterns[] = {
        "MM/DD/YYYY", "mm/dd/yyyy", "mmmm d, yyyy", "mmm yyyy", "YYYYMM", "yyyy", "d-mmm-yy", "dddd", "ddd d",
        "hh:mm:ss", "h:nn AM/PM", "h:nn am/pm", "h:nnA/P", "hh:nn a/p", "hhnn AMPM", "ddddd", "dddddd", "ttttt", "c",
        "q \\Q yy", "w ww y", "Short Date", "Long Date", "Medium Date", "Medium Time", "General Date", "\"Day\" d",
        "m/d/yyyy h:mm",
    };
    // In United States time zones, 2:30 on 10 March 2024 is skipped by the clock change and 1:30
    // on 3 November 2024 occurs twice. Both paths must treat such times alike.
    std::vector<QVariant> dates = {QVariant(), QVariant(3.5), QStringLiteral("1/2/2024"), QStringLiteral("text"),
                                   QDateTime(QDate(2024, 3, 10), QTime(2, 30)), QDateTime(QDate(2024, 11, 3), QTime(1, 30))};
    for (int i = 0; i < 400; ++i) {
        // Steps of 331 days from day zero reach into the year 2261. 331 leaves a remainder of 2
        // when divided by 7, so the dates pass through every weekday.
        const QDate d = QDate(1899, 12, 30).addDays(i * 331);
        dates.push_back(d);
        // 7 and 13 share no factor with 60, so each minute and each second value turns up within
        // 60 steps.
        dates.push_back(QDateTime(d, QTime(i % 24, (i * 7) % 60, (i * 13) % 60)));
        dates.push_back(QTime((i * 5) % 24, i % 60));
    }
    // ASSERT ends the test at the first difference, since one fault in a path could otherwise be
    // reported for thousands of pairs.
    for (const char* pattern : datePatterns) {
        const QString p = QString::fromLatin1(pattern);
        for (const QVariant& v : dates)
            ASSERT_EQ(Format(v, p).toStdString(), detail::formatGeneral(v, p).toStdString())
                << v.toString().toStdString() << " as " << pattern;
    }
    for (const char* pattern : patterns) {
        const QString p = QString::fromLatin1(pattern);
        // The grid has more than 700,000 pairs, so the pattern is converted once outside this
        // loop.
        for (const QVariant& v : values)
            ASSERT_EQ(Format(v, p).toStdString(), detail::formatGeneral(v, p).toStdString())
                << v.toString().toStdString() << " as " << pattern;
    }
}
