#include "LayoutStudy.h"

#include "report_layouts/rptMonthlyDues.h"

#include "main_window/MainMenu.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

#include <QLineEdit>

namespace layout_study {
namespace {

using layout_capture::items;
using layout_capture::texts;

class MonthlyDues : public LayoutStudyTest {
protected:
    void SetUp() override
    {
        LayoutStudyTest::SetUp();
        // Dues that rise 5% a year, so that every year has its own amount.
        exec(QStringLiteral("UPDATE ReserveParameters SET InflationDues = 0.05 WHERE AssociationID = 40000"));
    }

    void checkThirtyYearsOfDuesPerUnitInThreeColumns()
    {
        pages = view<rptMonthlyDues>(4, QStringLiteral("Monthly Dues per Unit"));
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(texts(pages, "lblReportHeader"), (QStringList{"Cedar Ridge", "FY2011 Monthly Dues per Unit"}));
        EXPECT_TRUE(texts(pages, "lblPageHeader").isEmpty());
        EXPECT_EQ(texts(pages, "lblReportName"), QStringList{"Report - Monthly Dues per Unit"});
        EXPECT_TRUE(texts(pages, "lblPageNumber").isEmpty()) << "this report prints no page number";
        EXPECT_EQ(texts(pages, "lblYearHeading1"), QStringList{"YEAR"});
        EXPECT_EQ(texts(pages, "lblDuesHeading2"), QStringList{"MONTHLY DUES"});

        // The years of the study on the main window, beside the dues of the projection's year: the annual
        // provision total over the units and the twelve months.
        const double units = vb::CDbl(scalar(QStringLiteral("SELECT Units FROM ReserveOutput WHERE Type = 8")));
        ASSERT_EQ(units, 12);
        for (int year = 1; year <= 30; ++year) {
            const QString label = QStringLiteral("lblYear%1").arg(year - 1);
            const QString amount = rptMonthlyDues::amountFieldName(year);
            EXPECT_EQ(texts(pages, label), QStringList{QStringLiteral(" %1").arg(2010 + year)}) << year;
            const double total =
                vb::CDbl(scalar(QStringLiteral("SELECT Year%1 FROM ReserveOutput WHERE Type = 8").arg(year)));
            EXPECT_EQ(texts(pages, amount), QStringList{vb::Format(total / units / 12, QStringLiteral("$#,##0.00"))}) << year;
            // Each year's label stands on its amount's line.
            ASSERT_EQ(items(pages, label).size(), 1u);
            ASSERT_EQ(items(pages, amount).size(), 1u);
            EXPECT_EQ(items(pages, label)[0]->rect.top(), items(pages, amount)[0]->rect.top()) << year;
        }
        // The saved dues in the first year, 5% more in the second.
        EXPECT_EQ(texts(pages, "txtComponent"), QStringList{"$50.00"});
        EXPECT_EQ(texts(pages, "Field6"), QStringList{"$52.50"});
        // Years 1, 11 and 21 head the three columns; year 10 ends the first.
        const auto top = [this](const char* control) { return items(pages, control)[0]->rect; };
        EXPECT_EQ(top("lblYear10").top(), top("lblYear0").top());
        EXPECT_EQ(top("lblYear20").top(), top("lblYear0").top());
        EXPECT_EQ(top("lblYear10").left() - top("lblYear0").left(), 3420);
        EXPECT_EQ(top("lblYear9").top() - top("lblYear0").top(), 9 * 360);
        EXPECT_EQ(texts(pages, "Field2"), texts(pages, rptMonthlyDues::amountFieldName(11)));
        EXPECT_EQ(rptMonthlyDues::amountFieldName(30), "Field58");
    }

    void checkAStudyWithoutUnitsPrintsEmptyAmounts()
    {
        // The projection refuses a study without units, but the report table is read as it stands: dues per unit
        // of no units print empty rather than failing the report.
        pages = view<rptMonthlyDues>(4, QStringLiteral("Monthly Dues per Unit"));
        exec(QStringLiteral("UPDATE ReserveOutput SET Units = 0"));
        pages = runOnQuery<rptMonthlyDues>(4);
        ASSERT_EQ(pages.size(), 1u);
        for (int year = 1; year <= 30; ++year) EXPECT_TRUE(texts(pages, rptMonthlyDues::amountFieldName(year)).isEmpty());
        EXPECT_EQ(texts(pages, "lblYear29"), QStringList{" 2040"});
        EXPECT_TRUE(services.messages.shown.isEmpty());
    }
};

TEST_F(MonthlyDues, ThirtyYearsOfDuesPerUnitInThreeColumns) { checkThirtyYearsOfDuesPerUnitInThreeColumns(); }

TEST_F(MonthlyDues, AStudyWithoutUnitsPrintsEmptyAmounts) { checkAStudyWithoutUnitsPrintsEmptyAmounts(); }

// The same on a database server.
class MonthlyDuesOnMariaDb : public MonthlyDues {
protected:
    void SetUp() override
    {
        onMariaDb = true;
        MonthlyDues::SetUp();
    }
};

TEST_F(MonthlyDuesOnMariaDb, ThirtyYearsOfDuesPerUnitInThreeColumns) { checkThirtyYearsOfDuesPerUnitInThreeColumns(); }
TEST_F(MonthlyDuesOnMariaDb, AStudyWithoutUnitsPrintsEmptyAmounts) { checkAStudyWithoutUnitsPrintsEmptyAmounts(); }

TEST_F(MonthlyDues, WithoutAStudyDateTheYearsReadYEAR)
{
    pages = view<rptMonthlyDues>(4, QStringLiteral("Monthly Dues per Unit"));
    // An amount of 1,234.50 a unit and month.
    exec(QStringLiteral("UPDATE ReserveOutput SET Year1 = ? WHERE Type = 8"), {1234.5 * 12 * 12});
    window->txtFYEndingDate->setText(QString());
    pages = runOnQuery<rptMonthlyDues>(4);
    for (int k = 0; k < 30; ++k) EXPECT_EQ(texts(pages, QStringLiteral("lblYear%1").arg(k)), QStringList{"YEAR"}) << k;
    EXPECT_EQ(texts(pages, "txtComponent"), QStringList{"$1,234.50"});
    EXPECT_EQ(texts(pages, "Field58").size(), 1);
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(MonthlyDues, PdfOfTheReport)
{
    const QString text = pdf<rptMonthlyDues>(4, QStringLiteral("Monthly Dues per Unit"), "report_4_monthly_dues");
    EXPECT_TRUE(text.contains("FY2011 Monthly Dues per Unit")) << text.toStdString();
    EXPECT_TRUE(text.contains("MONTHLY DUES"));
    EXPECT_TRUE(text.contains("2040"));
    EXPECT_TRUE(text.contains("$50.00"));
}

} // namespace
} // namespace layout_study
