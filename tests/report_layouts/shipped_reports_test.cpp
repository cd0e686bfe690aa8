#include "reports/ReportsFixture.h"

#include "reports/PreparedReport.h"
#include "reports/ReportCatalogue.h"

#include "platform/db/Recordset.h"
#include "platform/vb/Conversions.h"

namespace reports_test {
namespace {

class ShippedReports : public ReportsTest {};

// A report the Reports window offers must print: its catalogue row names a layout that the program has.
TEST_F(ShippedReports, EveryActiveReportHasItsLayout)
{
    db::Recordset rs = controlDb.OpenRecordset(
        QStringLiteral("SELECT ReportNumber, ReportForm FROM Reports WHERE IsActive = True ORDER BY ReportNumber"));
    int active = 0;
    for (; !rs.eof(); rs.MoveNext(), ++active) {
        const short number = vb::CInt(rs.value(QStringLiteral("ReportNumber")));
        const ReportCatalogueRow* row = FindReportCatalogueRow(number);
        ASSERT_NE(row, nullptr) << number;
        EXPECT_NE(CreateCataloguedLayout(row->layout), nullptr) << row->layout.toStdString();
    }
    EXPECT_GE(active, 5);
}

} // namespace
} // namespace reports_test
