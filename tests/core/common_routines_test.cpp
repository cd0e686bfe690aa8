/*
 * Checks the shared helpers for text, numbers, dates and file paths against small tables of input
 * and expected result. The text and number helpers depend on their arguments alone and are called
 * directly. The date and path helpers also touch the status line, the log, the global gintReturn
 * or the program folder, so their tests stand on CoreFixture. Each kind of failure is checked in
 * its own form: a VBError with its number, an invalid QVariant with gintReturn at -1, or
 * ProgramEnded after a message.
 */
#include "core/CoreFixture.h"

#include "platform/forms/Form.h"
#include "platform/forms/StatusBar.h"
#include "shell/shell.h"

#include <QApplication>
#include <QFile>

using testing_support::CoreFixture;

namespace {

// Filling every slot with "old" tells a slot the split never wrote from one it wrote as empty.
QList<QString> untouched(int size) { return QList<QString>(size, QStringLiteral("old")); }

TEST(SplitFields, FieldsFromIndexOne)
{
    const QString text = QStringLiteral("1.00.0001\tRelease\tnotes.htm");
    QList<QString> fields = untouched(5);
    // Three expected fields fill indexes 1 to 3. Index 0 and the spare index 4 keep "old", so the
    // split neither starts at zero nor clears the array first.
    SplitFields(text, fields, 3, QStringLiteral("\t"));
    EXPECT_EQ(fields, (QList<QString>{QStringLiteral("old"), QStringLiteral("1.00.0001"), QStringLiteral("Release"),
                                      QStringLiteral("notes.htm"), QStringLiteral("old")}));

    // The part after the last delimiter is kept only when it is the expected last field.
    fields = untouched(5);
    // The two tabs close fields 1 and 2. "notes.htm" would be field 3, not the expected field 4,
    // so it is dropped and slot 3 keeps "old".
    SplitFields(text, fields, 4, QStringLiteral("\t"));
    EXPECT_EQ(fields[2], QStringLiteral("Release"));
    EXPECT_EQ(fields[3], QStringLiteral("old"));

    fields = untouched(4);
    // A leading delimiter and two in a row each give an empty field, written over "old". The third
    // tab completes field 3, so "b" is ignored and the array of four is not overrun.
    SplitFields(QStringLiteral("\ta\t\tb"), fields, 3, QStringLiteral("\t"));
    EXPECT_EQ(fields, (QList<QString>{QStringLiteral("old"), QString(), QStringLiteral("a"), QString()}));

    fields = untouched(2);
    // Without a delimiter the whole text is the part after the last one, and as the only expected
    // field it is kept.
    SplitFields(QStringLiteral("whole"), fields, 1, QStringLiteral(";"));
    EXPECT_EQ(fields[1], QStringLiteral("whole"));
}

TEST(SplitFields, MoreFieldsThanTheArrayHoldIsAnError)
{
    QList<QString> fields = untouched(3);
    try {
        // An array of three ends at index 2, so the third field "c" has no slot. The split raises
        // the error instead of growing the array.
        SplitFields(QStringLiteral("a\tb\tc"), fields, 3, QStringLiteral("\t"));
        ADD_FAILURE() << "no error";
    } catch (const vb::VBError& e) {
        EXPECT_EQ(e.number(), vb::errSubscriptOutOfRange);
    }
}

TEST(UnformatNumber, KeepsDigitsThePointAndTheSign)
{
    // Brackets mean a negative amount: "($1,250.00)" loses the currency sign, comma and brackets
    // and gains a minus, giving "-1250.00". Text that is no number gives an empty string, not
    // zero. For empty or invalid input the flag decides: set, the result is an invalid QVariant;
    // clear, it is a zero of type short.
    const struct {
        QVariant value;
        bool nullFlag;
        QVariant expected;
    } cases[] = {
        {QStringLiteral("($12.50)"), false, QStringLiteral("-12.50")},
        {QStringLiteral("($1,250.00)"), true, QStringLiteral("-1250.00")},
        {QStringLiteral("-1250"), false, QStringLiteral("-1250")},
        {QStringLiteral("-$12.50"), false, QStringLiteral("-12.50")},
        {QStringLiteral("-5.25%"), false, QStringLiteral("-5.25")},
        {QStringLiteral("$12.50"), false, QStringLiteral("12.50")},
        {QStringLiteral("1,250"), false, QStringLiteral("1250")},
        {QStringLiteral("  1 250  "), false, QStringLiteral("1250")},
        {QStringLiteral("12-5"), false, QStringLiteral("")},          // a minus inside makes no number
        {QStringLiteral("3,5"), false, QStringLiteral("")},           // a comma only between groups of three
        {QStringLiteral("250,00"), false, QStringLiteral("")},
        {QStringLiteral(".5"), false, QStringLiteral(".5")},
        {QStringLiteral("abc"), false, QStringLiteral("")},
        {QStringLiteral("1.2.3"), false, QStringLiteral("")},          // no number
        {QStringLiteral("$."), false, QStringLiteral("")},
        {QStringLiteral(""), true, QVariant()},
        {QStringLiteral(""), false, QVariant(short(0))},
        {QVariant(), true, QVariant()},
        {QVariant(), false, QVariant(short(0))},
        {QVariant(1250.5), false, QStringLiteral("1250.5")},
    };
    for (const auto& c : cases) {
        const QVariant result = UnformatNumber(c.value, c.nullFlag);
        // Validity and type are compared as well as the value, because QVariant compares numbers
        // of different types by value: an int 0 would otherwise pass for the short 0.
        EXPECT_EQ(result.isValid(), c.expected.isValid()) << c.value.toString().toStdString();
        EXPECT_EQ(result.typeId(), c.expected.typeId()) << c.value.toString().toStdString();
        EXPECT_EQ(result, c.expected) << c.value.toString().toStdString();
    }
}

TEST(NullToZero, LeadingNumberRoundedHalfToEven)
{
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -7.5 gives -8. Reading stops
    // at the first character that cannot belong to the number, but blanks are skipped, so " 1 2"
    // is 12.
    const struct {
        QVariant value;
        std::int32_t expected;
    } cases[] = {
        {QStringLiteral("2.5"), 2},     {QStringLiteral("3.5"), 4},   {QStringLiteral("12abc"), 12},
        {QVariant(), 0},                {QStringLiteral(""), 0},      {QStringLiteral("abc"), 0},
        {QStringLiteral(" 1 2"), 12},   {QStringLiteral("-7.5"), -8}, {QVariant(41), 41},
        {QVariant(2.5), 2},
    };
    for (const auto& c : cases) EXPECT_EQ(NullToZero(c.value), c.expected) << c.value.toString().toStdString();
    try {
        // The value is above 2147483647, the largest 32-bit signed number, and must raise an error
        // rather than wrap round.
        NullToZero(QStringLiteral("3000000000"));
        ADD_FAILURE() << "no overflow";
    } catch (const vb::VBError& e) {
        EXPECT_EQ(e.number(), vb::errOverflow);
    }
}

// ValidateDate reports a missing separator on a status line, so each test gets a visible form with
// a status bar under the name that statusText() looks up.
class ValidateDateTest : public CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        form = new vb::Form(QStringLiteral("frmEntry"));
        auto* bar = new vb::StatusBar(form);
        form->setStatusBar(bar);
        form->addControl(bar, QStringLiteral("StatusBar1"));
        form->show();
        // ValidateDate is given no form, so the test form is made the active window before any
        // call.
        QApplication::setActiveWindow(form);
    }
    void TearDown() override
    {
        // The form was made after the base fixture was set up, so it goes before the base is torn
        // down.
        delete form;
        CoreFixture::TearDown();
    }
    QString statusText() const { return form->find<vb::StatusBar>(QStringLiteral("StatusBar1"))->panel(1)->text(); }
    vb::Form* form = nullptr;
};

TEST_F(ValidateDateTest, DatesComeBackInTheOneForm)
{
    // Slashes, hyphens and a written month all come back as two-digit month and day with a
    // four-digit year; the short year 11 becomes 2011.
    const struct {
        const char* typed;
        const char* result;
    } cases[] = {{"3/15/2011", "03/15/2011"}, {"3-15-11", "03/15/2011"}, {"March 15, 2011", "03/15/2011"},
                 {"12/31/1999", "12/31/1999"}};
    for (const auto& c : cases) {
        QVariant value = QString::fromLatin1(c.typed);
        // 99 is neither the success nor the failure value, so the check below proves that this
        // call wrote the 0.
        gintReturn = 99;
        EXPECT_EQ(ValidateDate(value), QVariant(QString::fromLatin1(c.result))) << c.typed;
        EXPECT_EQ(gintReturn, 0);
        EXPECT_EQ(value, QVariant(QString::fromLatin1(c.typed))); // the typed value stays
    }
    // A value that already holds a date takes the same path to text, and a success leaves the
    // status line empty.
    QVariant date = QDate(2011, 6, 30);
    EXPECT_EQ(ValidateDate(date), QVariant(QStringLiteral("06/30/2011")));
    EXPECT_TRUE(statusText().isEmpty());
}

TEST_F(ValidateDateTest, NoSeparatorEmptiesTheValueAndSaysSo)
{
    // Full stops do not count as separators. The caller's variable is overwritten with an empty
    // string, while the returned QVariant is invalid; the two are different results.
    QVariant value = QStringLiteral("3.15.2011");
    EXPECT_FALSE(ValidateDate(value).isValid());
    EXPECT_EQ(gintReturn, -1);
    EXPECT_EQ(value, QVariant(QString(QLatin1String(""))));
    // The status line flattens the message's double blank.
    EXPECT_EQ(statusText(), QStringLiteral("Invalid Date Entered. Please try again."));
    EXPECT_TRUE(logLines().last().startsWith(QStringLiteral("Invalid Date Entered. Please try again.: ")));
}

TEST_F(ValidateDateTest, ASeparatorButNoDateFailsSilently)
{
    // Each input has a slash and so passes the separator check, but none is a real date. Unlike
    // the case above, the typed value stays and the log must not grow; only the return value and
    // gintReturn tell of the failure.
    const QString before = readLog();
    for (const char* typed : {"13/45/2011", "a/b", "2/30/2011"}) {
        QVariant value = QString::fromLatin1(typed);
        EXPECT_FALSE(ValidateDate(value).isValid()) << typed;
        EXPECT_EQ(gintReturn, -1);
        EXPECT_EQ(value, QVariant(QString::fromLatin1(typed)));
    }
    EXPECT_EQ(readLog(), before);
}

class ShortFilePathTest : public CoreFixture {};

TEST_F(ShortFilePathTest, ThePathItselfAfterTheFileExists)
{
    const QString path = gstrAppDir + QStringLiteral("Update Notes.txt");
    // The path comes back unchanged, long name and blank included. As a side effect the missing
    // file is created.
    EXPECT_EQ(GetShortFilePath(path), path);
    EXPECT_TRUE(QFile::exists(path)); // an empty file now stands there
    EXPECT_EQ(QFile(path).size(), 0);
    QFile existing(gstrAppDir + QStringLiteral("kept.txt"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("content");
    existing.close();
    // A file that exists must not be truncated by the call: the 7 bytes of "content" are still
    // there afterwards.
    EXPECT_EQ(GetShortFilePath(existing.fileName()), existing.fileName());
    EXPECT_EQ(existing.size(), 7);
}

TEST_F(ShortFilePathTest, AFileThatCannotBeMadeIsAFatalError)
{
    // The parent folder does not exist, so creating the file fails. The helper does not return an
    // empty path; it goes through the fatal error report, which ends the program.
    const QString path = gstrAppDir + QStringLiteral("missing folder/file.txt");
    try {
        GetShortFilePath(path);
        ADD_FAILURE() << "returned";
    } catch (const vb::ProgramEnded&) {
    }
    ASSERT_FALSE(services.messages.shown.isEmpty());
    EXPECT_TRUE(services.messages.shown[0].prompt.startsWith(QStringLiteral("Unexpected Error in GetShortFilePath:'") +
                                                              path + QStringLiteral("'\r\nError:  76;  Path not found")));
}

} // namespace
