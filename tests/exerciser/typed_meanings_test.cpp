// The random user's own reading of typed texts: a wrong reading would fail a sound program or pass a fault.
#include "TypedMeanings.h"

#include <gtest/gtest.h>

namespace exerciser {
namespace {

// One row makes three checks: the same text and rate flag under each setting.
struct NumberCase {
    const char* text;
    bool rate;
    // What it means in en_US, en_GB and de_DE; Nothing: it means nothing (to be refused).
    double enUS, enGB, deDE;
};

// Compared with == below, which is exact because the constant is copied and never calculated with.
// No row can use -999999 as a real expected number.
constexpr double Nothing = -999999.0;

// Runs each text through NumberMeaning in the three settings, so a row shows side by side where
// the readings part: "1,234" is 1234 in en_US and 1.234 in de_DE.
TEST(TypedMeanings, NumbersFollowTheSettingsSeparatorsAndGroupsOfThree)
{
    const NumberCase cases[] = {
        {"3,5", true, Nothing, Nothing, 0.035},
        {"250,00", false, Nothing, Nothing, 250.0},
        {"24.000", false, 24.0, 24.0, 24000.0},
        {"125000,50", false, Nothing, Nothing, 125000.5},
        {"1,234", false, 1234.0, 1234.0, 1.234},
        {"1.234,56", false, Nothing, Nothing, 1234.56},
        {"1 234,56", false, Nothing, Nothing, 1234.56},
        // The program's own shown form, which reads no way in de_DE, may mean what it shows.
        {"$1,234.56", false, 1234.56, 1234.56, 1234.56},
        {"1234.56", false, 1234.56, 1234.56, 1234.56},
        {"$1,25", false, Nothing, Nothing, 1.25},
        {"1,234,56", false, Nothing, Nothing, Nothing},
        {"($1,250.00)", false, -1250.0, -1250.0, -1250.0},
        {"-250", false, -250.0, -250.0, -250.0},
        {"12.75 %", true, 0.1275, 0.1275, 0.1275},
        {"3.5", true, 0.035, 0.035, 0.035},
        {".5", false, 0.5, 0.5, 0.5},
        {"1e3", false, 1000.0, 1000.0, 1000.0},
        {"NaN", false, Nothing, Nothing, Nothing},
        {"0x1F", false, Nothing, Nothing, Nothing},
        {"%", true, Nothing, Nothing, Nothing},
        {"Roof", false, Nothing, Nothing, Nothing},
    };
    for (const NumberCase& c : cases) {
        // Matched to desks by index, so the two arrays must keep the same order.
        const double expected[3] = {c.enUS, c.enGB, c.deDE};
        const char* desks[3] = {"en_US", "en_GB", "de_DE"};
        for (int d = 0; d < 3; ++d) {
            const Meaning m = NumberMeaning(QString::fromUtf8(c.text), DeskSettingNamed(QLatin1String(desks[d])), c.rate);
            // Names the text and setting in a failure message, which the shared loop body could
            // not otherwise tell apart.
            SCOPED_TRACE(std::string(c.text) + " in " + desks[d]);
            // Every row holds some text, even "%", and unreadable text must not pass for an empty
            // field.
            EXPECT_FALSE(m.blank);
            if (expected[d] == Nothing) {
                EXPECT_TRUE(m.nothing());
            } else {
                // Stops the test before first() is called on an empty list. A size of one also
                // shows that the en_US reading was not added beside the setting's own.
                ASSERT_EQ(m.numbers.size(), 1);
                // A rate is multiplied by 0.01, which binary floating point cannot hold exactly,
                // so 3.5 may miss 0.035 by a rounding error.
                EXPECT_NEAR(m.numbers.first(), expected[d], 1e-12);
            }
        }
    }
    // Spaces alone are blank, unlike the refused rows above.
    EXPECT_TRUE(NumberMeaning(QStringLiteral("  "), DeskSettingNamed(QStringLiteral("de_DE")), false).blank);
}

// The rows pair dates that read differently by setting with forms that ignore its order, such as
// "2012-12-31" and the English month name.
TEST(TypedMeanings, DatesFollowTheSettingsOrderOfDayAndMonth)
{
    struct DateCase {
        const char* text;
        QDate enUS, enGB, deDE; // invalid: nothing
    };
    // A default-constructed QDate is invalid, which marks a row's setting as having no meaning.
    const QDate none;
    // The separator does not decide the order: "05.04.2010" is still 4 May in en_US.
    const DateCase cases[] = {
        {"05/04/2010", QDate(2010, 5, 4), QDate(2010, 4, 5), QDate(2010, 4, 5)},
        {"05.04.2010", QDate(2010, 5, 4), QDate(2010, 4, 5), QDate(2010, 4, 5)},
        {"12/31/2011", QDate(2011, 12, 31), none, none},
        {"31/12/2011", none, QDate(2011, 12, 31), QDate(2011, 12, 31)},
        {"13/1/2012", none, QDate(2012, 1, 13), QDate(2012, 1, 13)},
        {"2/30/2012", none, none, none},
        {"02/29/2012", QDate(2012, 2, 29), none, none},
        {"2012-12-31", QDate(2012, 12, 31), QDate(2012, 12, 31), QDate(2012, 12, 31)},
        {"00/00/0000", none, none, none},
        {"December 31, 2012", QDate(2012, 12, 31), QDate(2012, 12, 31), QDate(2012, 12, 31)},
        {"Roof", none, none, none},
    };
    for (const DateCase& c : cases) {
        const QDate expected[3] = {c.enUS, c.enGB, c.deDE};
        const char* desks[3] = {"en_US", "en_GB", "de_DE"};
        for (int d = 0; d < 3; ++d) {
            const Meaning m = DateMeaning(QString::fromUtf8(c.text), DeskSettingNamed(QLatin1String(desks[d])));
            SCOPED_TRACE(std::string(c.text) + " in " + desks[d]);
            // nothing() is false for a blank as well, so a refusal cannot be mistaken for an empty
            // field. The other branch compares whole lists, so an extra or repeated date fails
            // too.
            if (!expected[d].isValid()) EXPECT_TRUE(m.nothing());
            else EXPECT_EQ(m.dates, QList<QDate>{expected[d]});
        }
    }
    // A two-digit year may stand for either century; the order stays the setting's.
    EXPECT_EQ(DateMeaning(QStringLiteral("5/4/12"), DeskSettingNamed(QStringLiteral("en_GB"))).dates,
              (QList<QDate>{QDate(2012, 4, 5), QDate(1912, 4, 5)}));
}

} // namespace
} // namespace exerciser
