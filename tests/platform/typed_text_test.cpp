// The readers of typed numbers and dates and the shown forms they must read back, in the desktop locales the
// program meets.
#include "platform/vb/Format.h"
#include "platform/vb/TypedText.h"

#include <gtest/gtest.h>

using namespace vb;

namespace {

// Fixed locales keep the results independent of the machine's settings. The C locale has the
// decimal point and, in the date tests below, the month first, as en_US does.
const QLocale enUS(QStringLiteral("en_US"));
const QLocale enGB(QStringLiteral("en_GB"));
const QLocale deDE(QStringLiteral("de_DE"));
const QLocale frFR(QStringLiteral("fr_FR"));
const QLocale cLocale = QLocale::c();

// The number read, as plain text ("-1234.50"), "%" appended for a rate; "refused" for no number.
std::string readNumber(const QString& text, const QLocale& locale)
{
    // The result is compared as text, not as a double, because the typed digits are kept: "24.000"
    // in en_US stays "24.000" and "5." stays "5.", which a double would not show.
    const std::optional<TypedNumber> n = ReadTypedNumber(text, locale);
    // One word for a missing number lets the tables hold readings and refusals in the same column.
    if (!n) return "refused";
    return (n->plainText() + (n->percent ? QStringLiteral("%") : QString())).toStdString();
}

// The ISO form puts the month before the day whatever the locale, so a swap of the two shows in
// the compared text.
std::string readDate(const QString& text, const QLocale& locale)
{
    const std::optional<QDate> d = ReadTypedDate(text, locale);
    return d ? d->toString(Qt::ISODate).toStdString() : "refused";
}

} // namespace

// The same typed text can give three results: "24.000" is 24.000 in en_US, 24000 in de_DE, and
// refused in fr_FR, where the point neither groups nor marks decimals. Text that doesn't fit the
// locale is refused rather than guessed at. Parentheses make a number negative, but not together
// with a minus sign.
TEST(TypedNumbers, ReadInTheDesktopsSeparatorsOrRefused)
{
    // The narrow and the ordinary no-break space both separate thousands in French text. They look
    // like plain blanks on screen, so they are built from their code points.
    const QString nnbsp = QString(QChar(0x202F));
    const QString nbsp = QString(QChar(0x00A0));
    const struct {
        const QLocale* locale;
        QString typed;
        // The expected reading has a decimal point and no group separators in every locale.
        const char* read;
    } cases[] = {
        // A comma counts only between groups of three: what once became 35, 25,000 and 12,500,050.
        {&enUS, QStringLiteral("3,5"), "refused"},
        {&enUS, QStringLiteral("250,00"), "refused"},
        {&enUS, QStringLiteral("125000,50"), "refused"},
        {&enUS, QStringLiteral("1,2345"), "refused"},
        {&enUS, QStringLiteral(",500"), "refused"},
        {&enUS, QStringLiteral("1234,567"), "refused"},
        {&enUS, QStringLiteral("1,234"), "1234"},
        {&enUS, QStringLiteral("12,345,678.90"), "12345678.90"},
        {&enUS, QStringLiteral("24.000"), "24.000"},
        {&enUS, QStringLiteral("$25,000.00"), "25000.00"},
        {&enUS, QStringLiteral("($1,250.00)"), "-1250.00"},
        {&enUS, QStringLiteral("-$12.50"), "-12.50"},
        {&enUS, QStringLiteral("$-12.50"), "-12.50"},
        {&enUS, QStringLiteral("+7"), "7"},
        {&enUS, QStringLiteral("3.50%"), "3.50%"},
        {&enUS, QStringLiteral(" 5 % "), "5%"},
        {&enUS, QStringLiteral(".5"), ".5"},
        {&enUS, QStringLiteral("5."), "5."},
        {&enUS, QStringLiteral("1 250"), "1250"},  // a blank between groups of three means nothing else
        {&enUS, QStringLiteral("1 234,56"), "refused"},
        {&enUS, QStringLiteral("1 25"), "refused"},
        {&enUS, QStringLiteral("1,234 567"), "refused"},  // two kinds of separator
        {&enUS, QStringLiteral("1.2.3"), "refused"},
        {&enUS, QStringLiteral("12-5"), "refused"},
        {&enUS, QStringLiteral("1.5E+07"), "1.5E+07"},
        {&deDE, QStringLiteral("1,5E-07"), "1.5E-07"},
        {&enUS, QStringLiteral("E3"), "refused"},
        {&enUS, QStringLiteral("1E"), "refused"},
        {&enUS, QStringLiteral("--5"), "refused"},
        {&enUS, QStringLiteral("(-5)"), "refused"},
        {&enUS, QStringLiteral("$"), "refused"},
        {&enUS, QStringLiteral("."), "refused"},
        {&enUS, QStringLiteral("abc"), "refused"},
        {&enUS, QStringLiteral("%"), "refused"},
        {&enUS, QStringLiteral(""), "refused"},
        {&enGB, QStringLiteral("3,5"), "refused"},
        {&enGB, QStringLiteral("1,234.56"), "1234.56"},
        {&cLocale, QStringLiteral("250,00"), "refused"},
        {&cLocale, QStringLiteral("$1,234.50"), "1234.50"},
        // A decimal comma: the locale's reading of a form that reads two ways.
        {&deDE, QStringLiteral("3,5"), "3.5"},
        {&deDE, QStringLiteral("250,00"), "250.00"},
        {&deDE, QStringLiteral("24.000"), "24000"},
        {&deDE, QStringLiteral("18.000"), "18000"},
        {&deDE, QStringLiteral("125000,50"), "125000.50"},
        {&deDE, QStringLiteral("1.234,56"), "1234.56"},
        {&deDE, QStringLiteral("1 234,56"), "1234.56"},
        {&deDE, QStringLiteral("$24.000,00"), "24000.00"},
        {&deDE, QStringLiteral("($1.250,00)"), "-1250.00"},
        {&deDE, QStringLiteral("3,50%"), "3.50%"},
        {&deDE, QStringLiteral("3.5"), "refused"},
        {&deDE, QStringLiteral("1,234.56"), "refused"},
        {&deDE, QStringLiteral("1.2345"), "refused"},
        {&deDE, QStringLiteral("1,2,3"), "refused"},
        {&frFR, QStringLiteral("3,5"), "3.5"},
        {&frFR, QStringLiteral("1 234,56"), "1234.56"},
        {&frFR, QStringLiteral("1") + nnbsp + QStringLiteral("234,56"), "1234.56"},
        {&frFR, QStringLiteral("1") + nbsp + QStringLiteral("234,56"), "1234.56"},
        {&frFR, QStringLiteral("24.000"), "refused"},
        {&frFR, QStringLiteral("3.5"), "refused"},
        {&frFR, QStringLiteral("1 23,5"), "refused"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readNumber(c.typed, *c.locale), c.read) << c.locale->name().toStdString() << " '" << c.typed.toStdString() << "'";
}

// Each value goes from a double through Format and ShownNumber to the text of a field, and then
// back through the reader. A form that can be shown but not read would make a field refuse its own
// content.
TEST(TypedNumbers, WhatAFieldShowsReadsBackAsTheValueShown)
{
    const QString money = QStringLiteral("$#,##0.00;($#,##0.00)");
    const struct {
        double value;
        const char* pattern;
        // Rates keep the shown figure: 0.035 is shown as 3.50% and reads as 3.50 with the percent
        // flag, without being divided by 100 again.
        const char* plain;
    } values[] = {
        {24000, "$#,##0.00;($#,##0.00)", "24000.00"},     {1234567.89, "$#,##0.00;($#,##0.00)", "1234567.89"},
        {-1250, "$#,##0.00;($#,##0.00)", "-1250.00"},     {0, "$#,##0.00;($#,##0.00)", "0.00"},
        {0.035, "#0.00%;-#0.00%", "3.50%"},               {1.0, "#0.00%;-#0.00%", "100.00%"},
        {1200, "#,##0;-#,##0", "1200"},                   {120, "#,##0;-#,##0", "120"},
    };
    for (const QLocale* locale : {&enUS, &enGB, &deDE, &frFR, &cLocale})
        for (const auto& v : values) {
            // ShownNumber takes text with comma groups and a decimal point and puts in the
            // locale's separators. For 1234567.89 in de_DE, "$1,234,567.89" becomes
            // "$1.234.567,89" and reads back as 1234567.89.
            const QString shown = ShownNumber(Format(v.value, QString::fromLatin1(v.pattern)), *locale);
            EXPECT_EQ(readNumber(shown, *locale), v.plain) << locale->name().toStdString() << " " << shown.toStdString();
        }
    // The round trip alone would pass if text were shown with the wrong separators and read with
    // the same ones, so the shown text is checked directly too.
    EXPECT_EQ(ShownNumber(QStringLiteral("$24,000.00"), enUS), QStringLiteral("$24,000.00"));
    EXPECT_EQ(ShownNumber(QStringLiteral("$24,000.00"), deDE), QStringLiteral("$24.000,00"));
    EXPECT_EQ(ShownNumber(QStringLiteral("3.50%"), frFR), QStringLiteral("3,50%"));
    // One digit of a shown amount edited in de_DE: neither refused nor misread.
    QString edited = ShownNumber(QStringLiteral("$24,000.00"), deDE);
    // Index 0 is the dollar sign and index 2 the second digit, so "$24.000,00" becomes
    // "$25.000,00".
    edited[2] = u'5';
    EXPECT_EQ(readNumber(edited, deDE), "25000.00");
    // The example follows the locale's decimal sign but has no group separator.
    EXPECT_EQ(NumberExample(enUS), QStringLiteral("1250.00"));
    EXPECT_EQ(NumberExample(deDE), QStringLiteral("1250,00"));
}

// "05/04/2010" is 4 May in en_US and 5 April in en_GB. A date that is impossible in the locale's
// order is refused, never read the other way round: "15/03/2011" fails in en_US and "3/15/2011" in
// en_GB. Month names and the ISO form leave no doubt about the order and read alike in the locales
// tried. The two-digit years 10 and 11 are 2010 and 2011, and text with a time of day is refused.
TEST(TypedDates, ReadInTheDesktopsOrderOfDayAndMonth)
{
    const struct {
        const QLocale* locale;
        const char* typed;
        const char* read;
    } cases[] = {
        {&enUS, "05/04/2010", "2010-05-04"},   {&enUS, "3/15/2011", "2011-03-15"}, {&enUS, "12/31/10", "2010-12-31"},
        {&enUS, "3-15-11", "2011-03-15"},      {&enUS, "March 15, 2011", "2011-03-15"},
        {&enUS, "2011-03-15", "2011-03-15"},   {&enUS, "15/03/2011", "refused"},   {&enUS, "3.15.2011", "refused"},
        {&cLocale, "05/04/2010", "2010-05-04"}, {&cLocale, "15/03/2011", "refused"},
        {&enGB, "05/04/2010", "2010-04-05"},   {&enGB, "15/03/2011", "2011-03-15"}, {&enGB, "31/12/10", "2010-12-31"},
        {&enGB, "5-4-2010", "2010-04-05"},     {&enGB, "3/15/2011", "refused"},    {&enGB, "30/02/2011", "refused"},
        {&enGB, "March 15, 2011", "2011-03-15"}, {&enGB, "15 Mar 2011", "2011-03-15"},
        {&enGB, "2011-03-15", "2011-03-15"},   {&enGB, "3/15/2011 10 pm", "refused"}, {&enGB, "10:30", "refused"},
        {&deDE, "05.04.2010", "2010-04-05"},   {&deDE, "5.4.10", "2010-04-05"},    {&deDE, "05/04/2010", "2010-04-05"},
        {&deDE, "31.12.2010", "2010-12-31"},   {&deDE, "15-Mar-2011", "2011-03-15"}, {&deDE, "13.13.2010", "refused"},
        {&deDE, "2011-03-15", "2011-03-15"},
        {&frFR, "05/04/2010", "2010-04-05"},   {&frFR, "31/12/2010", "2010-12-31"}, {&frFR, "12/31/2010", "refused"},
    };
    // The locale and the typed text go into the failure message, since the same text appears under
    // several locales with different results.
    for (const auto& c : cases)
        EXPECT_EQ(readDate(QString::fromLatin1(c.typed), *c.locale), c.read)
            << c.locale->name().toStdString() << " '" << c.typed << "'";
}

TEST(TypedDates, AShownDateReadsBackAsItself)
{
    // Day and month are both below 13, so a swapped order would still give a valid date, 4 May,
    // and only the comparison can reveal it.
    const QDate fifthApril(2010, 4, 5);
    const struct {
        const QLocale* locale;
        const char* shown;
        const char* form;
    } cases[] = {
        {&enUS, "04/05/2010", "MM/DD/YYYY"}, {&cLocale, "04/05/2010", "MM/DD/YYYY"},
        {&enGB, "05/04/2010", "DD/MM/YYYY"}, {&deDE, "05.04.2010", "DD.MM.YYYY"},
        {&frFR, "05/04/2010", "DD/MM/YYYY"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownDate(fifthApril, *c.locale), QString::fromLatin1(c.shown)) << c.locale->name().toStdString();
        // The shown form has to be read in the same locale: "05/04/2010" from en_GB would come
        // back as 4 May in en_US.
        EXPECT_EQ(ReadTypedDate(ShownDate(fifthApril, *c.locale), *c.locale), fifthApril) << c.locale->name().toStdString();
        EXPECT_EQ(DateFormText(*c.locale), QString::fromLatin1(c.form));
    }
    // A day and month without a year are of the current year, in the locale's order.
    const std::optional<QDate> noYear = ReadTypedDate(QStringLiteral("05.04."), deDE);
    // Ends the test here if nothing was read, before the empty optional is dereferenced.
    ASSERT_TRUE(noYear);
    // Only month and day are compared, because the year depends on the day the test runs.
    EXPECT_EQ(noYear->month(), 4);
    EXPECT_EQ(noYear->day(), 5);
    // Which characters count as separators depends on the locale. The point counts in de_DE but
    // not in en_US, in line with the refusal of "3.15.2011" in the table above.
    EXPECT_TRUE(HasDateSeparator(QStringLiteral("05.04.2010"), deDE));
    EXPECT_FALSE(HasDateSeparator(QStringLiteral("3.15.2011"), enUS));
}
