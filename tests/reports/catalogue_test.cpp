/*
 * Runs the report catalogue and its queries against the test databases. The control database's
 * Reports table is walked row by row to check that each report has a catalogue row and each active
 * one a layout. For the queries, load() brings up the current study, rtnGenerate() and then
 * CreateExpenditureData() fill the generated tables, and the SQL from BuildReportQuery() runs with
 * its parameters on the database that the catalogue row names. The same prepared data then serves
 * a check of SQLite's query plans, and a last table covers the text form of the interest amount.
 */
#include "ReportsFixture.h"

#include "reports/PreparedReport.h"
#include "reports/ReportCatalogue.h"

#include "core/core.h"
#include "data/data.h"
#include "engine/engine.h"
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"
#include "report_layouts/YearlySummary.h"

#include "platform/db/Recordset.h"
#include "platform/vb/Conversions.h"

#include <QLineEdit>

namespace reports_test {
namespace {

using ReportCatalogueTest = ReportsTest;

TEST_F(ReportCatalogueTest, EveryShippedReportHasACatalogueRowAndEveryActiveOneItsLayout)
{
    db::Recordset rs = controlDb.OpenRecordset(QStringLiteral("SELECT ReportNumber, ReportForm, ReportName, IsActive FROM Reports"));
    int rows = 0, active = 0;
    for (; !rs.eof(); rs.MoveNext(), ++rows) {
        const short number = vb::CInt(rs.value(QStringLiteral("ReportNumber")));
        const QString name = rs.value(QStringLiteral("ReportName")).toString();
        const ReportCatalogueRow* row = FindReportCatalogueRow(number);
        // Ends the test on a missing row, because row->layout is read further down.
        ASSERT_NE(row, nullptr) << number << " " << name.toStdString();
        EXPECT_FALSE(name.isEmpty()) << number;
        const QString form = rs.value(QStringLiteral("ReportForm")).toString();
        EXPECT_TRUE(form == QLatin1String("MainMenu") || form == QLatin1String("frmAssociations")) << form.toStdString();
        // A report switched off in the table may lack a layout; it still needs its catalogue row
        // and its name.
        if (vb::CInt(rs.value(QStringLiteral("IsActive"))) != 0) {
            ++active;
            EXPECT_NE(CreateCataloguedLayout(row->layout), nullptr) << "active report without its layout: "
                                                                    << row->layout.toStdString();
        }
    }
    // With an empty table the loop would check nothing and pass, so both counts must be above
    // zero.
    EXPECT_GT(rows, 0);
    EXPECT_GT(active, 0);
    // 10 to 14 are a gap between numbers in use: 9 and 15 are looked up as existing rows in the
    // next test. 0, 16 and -1 lie outside the range.
    for (short number : {10, 11, 12, 13, 14, 0, 16, -1}) EXPECT_EQ(FindReportCatalogueRow(number), nullptr) << number;
}

TEST_F(ReportCatalogueTest, EachQueryRunsOnItsDatabaseForTheCurrentStudy)
{
    MainMenu& main = load();
    // The values below name association 7 outright, so the loaded study has to be that one.
    ASSERT_EQ(glngAssociationID, 7);
    ASSERT_TRUE(rtnGenerate(main.txtFYEndingDate->text(), nullptr, false, false));
    CreateExpenditureData();
    // The year and the date must agree with the generated study: fiscal year 2011, ending on
    // December 31.
    const ReportQueryValues values{7, 2011, QDate(2011, 12, 31)};
    // Runs one report's query and returns its rows as maps from field name to value. Columns of
    // the same name would fall together in a map, so a row's size() counts distinct field names.
    const auto rowsOf = [&](short number) {
        const ReportQuery q = BuildReportQuery(number, values);
        // The catalogue row is used without a null check, so the number must be one the catalogue
        // holds.
        db::Connection cn = FindReportCatalogueRow(number)->source == ReportDataSource::ControlDatabase ? gcnControl : gcnData;
        db::Recordset rs = cn.OpenRecordset(q.sql, q.params);
        QList<QVariantMap> rows;
        for (; !rs.eof(); rs.MoveNext()) {
            QVariantMap row;
            for (const QString& field : rs.FieldNames()) row[field] = rs.value(field);
            rows << row;
        }
        return rows;
    };

    const auto components = rowsOf(2);
    ASSERT_EQ(components.size(), 2);
    EXPECT_EQ(components[0]["Component"].toString(), QStringLiteral("Roof"));
    EXPECT_EQ(components[1]["Component"].toString(), QStringLiteral("Paint"));
    EXPECT_EQ(rowsOf(3).size(), 2);
    const auto dues = rowsOf(4);
    ASSERT_EQ(dues.size(), 1);
    EXPECT_EQ(dues[0].size(), 30);
    EXPECT_EQ(rowsOf(5).size(), 30);
    EXPECT_EQ(rowsOf(6).size(), 2);
    for (const QVariantMap& row : rowsOf(7)) EXPECT_EQ(row["Year"].toInt(), 2011);

    // The executive summary: the one parameters row of the date, with the first year's interest to the cent.
    const auto summary = rowsOf(8);
    ASSERT_EQ(summary.size(), 1);
    // The expected interest is read straight from the generated table, independently of the
    // report's own query.
    const double interest = vb::CDbl(gcnData.ExecuteScalar(QStringLiteral("SELECT Year1 FROM ReserveOutput WHERE Type = 5")));
    // The summary carries the interest rounded to cents, so the expected value takes the same way
    // through InterestText() and back to a number before the two are compared.
    EXPECT_DOUBLE_EQ(summary[0]["AnnualInterest"].toDouble(), vb::CDbl(InterestText(interest)));
    // Changing nothing but the day, to December 30, must show up in the last bound parameter.
    EXPECT_EQ(BuildReportQuery(8, {7, 2011, QDate(2011, 12, 30)}).params.last().toDateTime().date(), QDate(2011, 12, 30));
    EXPECT_TRUE(rowsOf(9).size() >= 1);
    for (const QVariantMap& row : rowsOf(9)) EXPECT_LT(row["Expenditure"].toDouble(), 0);
    // Report 15 is in the catalogue and its query runs, but this study has no rows for it. Report
    // 1 has no SQL at all, so it is not put through rowsOf.
    EXPECT_TRUE(rowsOf(15).isEmpty());
    EXPECT_TRUE(BuildReportQuery(1, values).sql.isEmpty());
}

// A year table holds every association's rows and has no index: a report that joins it to a generated table
// reads it once, as the outermost loop or through an index built for the query, never once per row.
TEST_F(ReportCatalogueTest, JoinsOfTheYearTableReadItOnceOnSqlite)
{
    MainMenu& main = load();
    ASSERT_TRUE(rtnGenerate(main.txtFYEndingDate->text(), nullptr, false, false));
    CreateExpenditureData();
    const ReportQueryValues values{7, 2011, QDate(2011, 12, 31)};
    // The third query comes from the yearly summary layout instead of the catalogue and binds just
    // the association number.
    const QList<ReportQuery> joins = {BuildReportQuery(7, values), BuildReportQuery(9, values),
                                      {yearly_summary::ComponentQuery(2011), {7}}};
    for (const ReportQuery& q : joins) {
        db::Recordset plan = gcnData.OpenRecordset(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql, q.params);
        QStringList loops;
        for (; !plan.eof(); plan.MoveNext()) {
            const QString step = plan.value(QStringLiteral("detail")).toString();
            // SQLite lists nested loops from the outermost inwards. Steps of other kinds, such as
            // a temporary B-tree for sorting, are no table reads and are left out.
            if (step.startsWith(QLatin1String("SCAN")) || step.startsWith(QLatin1String("SEARCH"))) loops << step;
        }
        // An empty list would let the loop below pass unchecked, and its failure message reads
        // loops[0].
        ASSERT_FALSE(loops.isEmpty()) << q.sql.toStdString();
        // Starts at 1 because a full scan in the outermost loop runs once. The same scan further
        // in would repeat for each outer row; a SEARCH there goes through an index and is
        // accepted.
        for (qsizetype i = 1; i < loops.size(); ++i)
            EXPECT_FALSE(loops[i].startsWith(QLatin1String("SCAN 2011ReserveStudy")))
                << "the year table is scanned inside " << loops[0].toStdString() << "\n" << q.sql.toStdString();
    }
}

TEST_F(ReportCatalogueTest, TheInterestTextHasTwoPlacesAndNoSeparators)
{
    // 99.999 rounds up across the decimal point to 100.00, and 1234567.891 drops its third decimal
    // and gets no thousands separators.
    const struct {
        double amount;
        const char* text;
    } cases[] = {{0, "0.00"}, {0.5, "0.50"}, {1234567.891, "1234567.89"}, {99.999, "100.00"}, {-3.2, "-3.20"}};
    for (const auto& c : cases) EXPECT_EQ(InterestText(c.amount), QString::fromLatin1(c.text)) << c.amount;
}

} // namespace
} // namespace reports_test
