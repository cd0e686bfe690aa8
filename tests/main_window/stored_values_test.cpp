// Stored values the main window cannot show: the field stays empty (numbers say "out of range"), the status
// bar names the field and the record, and the program goes on.
#include "main_window/FieldRanges.h"
#include "main_window/MainWindowFixture.h"

#include "main_window/MainMenu.h"
#include "main_window/main_window.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTabWidget>

using namespace main_window_test;

namespace {

class StoredValuesTest : public MainWindowTest {
protected:
    // The status text written once the command that displayed the record has written its own.
    QString settledStatus()
    {
        QCoreApplication::processEvents();
        return statusText();
    }
};

class BrokenEndingDateTest : public StoredValuesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BrokenEndingDateTest, ShowsTheRecordWithAnEmptyDateAndGoesOn)
{
    exec(QStringLiteral("UPDATE ReserveParameters SET FYEndingDate = ? WHERE AssociationID = 7 AND InflationRate > 0.034"),
         {QString::fromLatin1(GetParam())});
    MainMenu& w = loadAndShow();
    EXPECT_TRUE(services.messages.shown.isEmpty());

    // Wherever the text sorts among the association's three years, that record alone shows no date.
    pressToolbarKey(QStringLiteral("movefirst"));
    int broken = 0;
    for (int record = 1; record <= 3; ++record) {
        if (record > 1) pressToolbarKey(QStringLiteral("movenext"));
        const QString status = settledStatus();
        if (!w.txtFYEndingDate->text().isEmpty()) {
            EXPECT_EQ(status, QStringLiteral("Record %1 of 3").arg(record));
            EXPECT_EQ(w.mstrReserveYear, w.txtFYEndingDate->text().right(4));
            continue;
        }
        ++broken;
        EXPECT_EQ(w.txtInflationRate->text(), QStringLiteral("3.50%"));
        EXPECT_EQ(w.txtMonthlyDues->text(), QStringLiteral("$185.50"));
        // No year is taken for the record: the tables of another year are not shown as its own.
        EXPECT_TRUE(w.mstrReserveYear.isEmpty());
        EXPECT_EQ(status, QStringLiteral("Stored value cannot be shown: Fiscal Year Ending Date of Reserve Summary "
                                         "record %1 of 3").arg(record));
    }
    EXPECT_EQ(broken, 1);
    EXPECT_TRUE(services.messages.shown.isEmpty());
    EXPECT_TRUE(logText().contains(QStringLiteral("Stored value cannot be shown: Fiscal Year Ending Date")));
}

INSTANTIATE_TEST_SUITE_P(NoDate, BrokenEndingDateTest, ::testing::Values("2011-02-30", "02/30/2011", "soon"));

TEST_F(StoredValuesTest, NumbersBeyondTheirColumnsAreOutOfRangeNeverWrappedOrCut)
{
    exec(QStringLiteral("UPDATE [2011ReserveStudy] SET Sequence = 32768, EstUsefulYears = 70000, "
                        "EstRemainYears = 1000000000000, EstReplacementCost = 1e16 WHERE Component = 'Roof'"));
    // Beyond the money range; an amount of the range, however long, is shown whole.
    exec(QStringLiteral("UPDATE ReserveParameters SET ReserveBalance = 1e16, AnnualProvision = 900000000000000 "
                        "WHERE AssociationID = 7"));
    MainMenu& w = loadAndShow();
    EXPECT_EQ(w.txtAnnualProvision->text(), QStringLiteral("$900,000,000,000,000.00"));
    EXPECT_TRUE(w.txtReserveBalance->text().isEmpty());
    EXPECT_EQ(w.txtReserveBalance->placeholderText(), main_window::OutOfRangeText);
    EXPECT_EQ(settledStatus(),
              QStringLiteral("Stored value cannot be shown: Current Reserve Balance of Reserve Summary record 3 of 3"));

    // The sequence puts the component last.
    w.SSTab1->setCurrentIndex(1);
    ASSERT_EQ(gintTabNumber, 1);
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Paint"));
    pressToolbarKey(QStringLiteral("movenext"));
    EXPECT_TRUE(services.messages.shown.isEmpty());
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Roof"));
    for (QLineEdit* field : {w.txtSequence, w.txtEstUsefulYears, w.txtEstRemainYears, w.txtEstReplacementCost}) {
        EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString() << " " << field->text().toStdString();
        EXPECT_EQ(field->placeholderText(), main_window::OutOfRangeText) << field->objectName().toStdString();
    }
    const QString status = settledStatus();
    EXPECT_TRUE(status.startsWith(QStringLiteral("Stored value cannot be shown: "))) << status.toStdString();
    EXPECT_TRUE(status.endsWith(QStringLiteral(" of Reserve Detail record 2 of 2"))) << status.toStdString();

    // The other record shows its own values, with no mark left over.
    pressToolbarKey(QStringLiteral("moveprior"));
    EXPECT_EQ(w.txtSequence->text(), QStringLiteral("20"));
    EXPECT_TRUE(w.txtSequence->placeholderText().isEmpty());
    EXPECT_EQ(w.txtEstReplacementCost->text(), QStringLiteral("$8,000.50"));
}

TEST(FieldRanges, EachColumnKindHasItsWholeRange)
{
    using main_window::InColumnRange;
    using T = db::ColumnType;
    struct Case {
        QVariant value;
        T type;
        bool inRange;
    };
    const Case cases[] = {
        {32767, T::Integer16, true},          {32768, T::Integer16, false},
        {-32768, T::Integer16, true},         {-32769, T::Integer16, false},
        {qlonglong(2147483647), T::Integer32, true}, {qlonglong(2147483648LL), T::Integer32, false},
        {1e12, T::Integer32, false},          {QStringLiteral("12"), T::Integer16, true},
        {QStringLiteral("twelve"), T::Integer16, false},
        {922337203685477.0, T::Currency, true}, {1e16, T::Currency, false},
        {QStringLiteral("922337203685477.5807"), T::Currency, true},
        {QStringLiteral("922337203685477.5808"), T::Currency, false},
        {3e38, T::Single, true},              {1e39, T::Single, false},
        {QDateTime(QDate(2011, 2, 28), QTime(0, 0)), T::DateTime, true},
        {QStringLiteral("2011-02-30"), T::DateTime, false}, {QStringLiteral("soon"), T::DateTime, false},
        {QVariant(), T::Integer16, true},     {QStringLiteral("any text"), T::Text, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InColumnRange(c.value, c.type), c.inRange) << c.value.toString().toStdString();
}

} // namespace
