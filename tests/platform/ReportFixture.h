#pragma once
// Small synthetic layouts for the report engine's tests: a scratch database with a table of numbered
// items, and look-ups of the laid-out items by control name.
#include "support/DbScratch.h"

#include "platform/report/Report.h"

#include <QFontMetricsF>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

// Readable lists in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace report_test {

// Table Items(ID, Grp, Name, Cost): row i (1-based) has Grp = (i - 1) / groupSize + 1, Name "Item i" and
// Cost i + 0.25 (money). An optional Note column holds null every third row.
struct ItemsDatabase {
    explicit ItemsDatabase(int rows, int groupSize = 5);
    testing_support::SqliteScratch scratch;
    db::Connection connection;
};

// One laid-out item and where it printed.
struct Placed {
    int page = 0; // 1-based
    const report::PageItem* item = nullptr;
};

// Every item that a control printed, in page order.
std::vector<Placed> itemsOf(const report::Report& r, const QString& control);
// The texts a control printed, in order.
QStringList textsOf(const report::Report& r, const QString& control);
// The texts on one page (1-based), top to bottom and left to right.
QStringList pageTexts(const report::Report& r, int page);

// A layout over the items: report header "lblTitle", a repeated column-heading band "GroupPageHeader",
// detail fields txtID/txtName/txtCost (270 high), an empty footer of the band, page footer with
// lblPageNumber + txtPageCount, and a report footer with the grand total txtTotal and count txtCount.
report::LayoutDescription itemsLayout();

// A plain derived layout with the page-number caption hook of the page footer.
class ItemsReport : public report::Report {
public:
    explicit ItemsReport(report::LayoutDescription layout = itemsLayout());
};

QString outputFolder(); // build/test-output/report, created on demand

} // namespace report_test
