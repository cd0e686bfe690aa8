#pragma once
// The report catalogue: for each report number the preparation knows, the layout it creates, the query its data
// control reads and on which database, the page orientation and margins, and the page title after the year.
#include <QDate>
#include <QString>
#include <QVariantList>
#include <cstdint>

// Where a layout's data control reads its rows.
enum class ReportDataSource {
    None,            // the layout has no data control (its sub-reports fill themselves)
    DataDatabase,    // gcnData
    ControlDatabase, // gcnControl (the narrative rows of the full report)
};

struct ReportCatalogueRow {
    short number = 0;
    QString layout;          // layout class, as report_layouts/ creates it by name
    bool landscape = false;
    int marginLeft = 0;      // twips
    int marginTop = 0;
    int marginRight = 0;
    int marginBottom = 0;
    // Put after the four-digit year in lblPageHeader; begins with a blank. Empty: the label gets empty text.
    QString pageTitle;
    ReportDataSource source = ReportDataSource::DataDatabase;
};

// The row of a report number; nullptr for a number without one (10 to 14, and every number outside 1 to 15).
const ReportCatalogueRow* FindReportCatalogueRow(short number);
// Every row, by number.
const QList<ReportCatalogueRow>& ReportCatalogue();

// A report's query: the SQL text with its values bound, never spliced.
struct ReportQuery {
    QString sql;
    QVariantList params;
};

// What a query is built for: the current association and the study year of the main window.
struct ReportQueryValues {
    std::int32_t associationID = 0;
    int fiscalYear = 0;         // calendar year of the fiscal-year ending date: names the year's tables
    QDate fyEndingDate;         // the ending date itself (the executive summary's parameters row)
};

// The query of a catalogued report (empty SQL for report 1, whose sub-reports build their own). The executive
// summary (8) reads the first year's interest income through gcnData first; it raises when that row is missing.
ReportQuery BuildReportQuery(short number, const ReportQueryValues& values);

// "#0.00" with a point and no thousands separator: the interest text of the executive summary's query.
QString InterestText(double amount);
