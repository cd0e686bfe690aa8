/*
 * Checks that ScrambleText can be undone and where it leaves text alone, and that IntToBoolean
 * treats only zero as false. Direction 0 scrambles and 1 unscrambles; the parameterized tests
 * repeat their checks for tables 0, 1 and 3.
 */
#include "core/ControlSettings.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

QString printableAscii()
{
    QString all;
    for (char16_t c = 32; c <= 126; ++c)
        all += QChar(c);
    return all;
}

class ScrambleTables : public ::testing::TestWithParam<std::int16_t> {};

TEST_P(ScrambleTables, UnscramblingWhatWasScrambledGivesTheTextBack)
{
    const std::int16_t table = GetParam();
    // The four characters added lie outside the substituted codes, so the round trip also covers
    // text that is only partly substituted.
    const QString text = printableAscii() + QStringLiteral("\t\u00e9\u00fc\u20ac");
    const QString scrambled = ScrambleText(text, 0, table);
    EXPECT_EQ(scrambled.size(), text.size());
    EXPECT_NE(scrambled, text);
    EXPECT_EQ(ScrambleText(scrambled, 1, table), text);
}

TEST_P(ScrambleTables, EveryCodeFrom35To126GetsAnotherDistinctPrintableSubstitute)
{
    QString codes;
    for (char16_t c = 35; c <= 126; ++c)
        codes += QChar(c);
    const QString scrambled = ScrambleText(codes, 0, GetParam());
    ASSERT_EQ(scrambled.size(), 92);
    QSet<QChar> seen;
    for (qsizetype i = 0; i < scrambled.size(); ++i) {
        const QChar ch = scrambled[i];
        EXPECT_GE(ch.unicode(), 35);
        EXPECT_LE(ch.unicode(), 126);
        EXPECT_NE(ch, codes[i]);
        seen.insert(ch);
    }
    // 92 different results within the 92 codes from 35 to 126 mean that each code is used exactly
    // once, which is what makes unscrambling unambiguous.
    EXPECT_EQ(seen.size(), 92);
}

INSTANTIATE_TEST_SUITE_P(Tables, ScrambleTables, ::testing::Values(std::int16_t(0), std::int16_t(1), std::int16_t(3)));

TEST(ScrambleText, CharactersWithoutSubstituteStayAsTheyAre)
{
    // Blank, ! and " are codes 32 to 34, just below the first substituted code, 35.
    const QString untouched = QStringLiteral(" !\"\t\u00e9\u00ff\u20ac");
    EXPECT_EQ(ScrambleText(untouched, 0, 1), untouched);
    EXPECT_EQ(ScrambleText(untouched, 1, 1), untouched);
    // In a mixed text they keep their places between substituted characters.
    const QString scrambled = ScrambleText(QStringLiteral("a b!c"), 0, 1);
    EXPECT_EQ(scrambled[1], QChar(' '));
    EXPECT_EQ(scrambled[3], QChar('!'));
}

TEST(ScrambleText, OtherDirectionsAndTheEmptyTextComeBackUnchanged)
{
    const QString text = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x/ReserveDB.mdb");
    EXPECT_EQ(ScrambleText(text, 2, 1), text);
    EXPECT_EQ(ScrambleText(text, -1, 1), text);
    for (std::int16_t direction : {0, 1, 2})
        EXPECT_EQ(ScrambleText(QString(), direction, 1), QString());
}

TEST(IntToBoolean, OnlyZeroIsFalse)
{
    EXPECT_FALSE(IntToBoolean(0));
    // 256 has a zero low byte, so a conversion that looked at one byte only would fail here.
    for (std::int16_t value : {1, -1, 256, 32767, -32768})
        EXPECT_TRUE(IntToBoolean(value)) << value;
}

} // namespace
