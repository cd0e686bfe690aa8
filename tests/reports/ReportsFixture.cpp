/*
 * Implements a report that writes down what is done to it instead of laying anything out, and the
 * fixture that installs it. A RecordedReport appends one LayoutRecord to a shared list and fills
 * it as calls arrive, so a test can read the record after the report is destroyed. The fixture
 * resets the report globals before a test and removes the global hooks after it.
 */
#include "ReportsFixture.h"

#include "reports/ReportExport.h"
#include "reports/frmReports.h"
#include "reports/reports.h"

#include "core/core.h"

#include <QIODevice>

namespace reports_test {

// The index is taken before the append, so it is the position of the new record. It reads the
// member m_records, which is declared earlier and so initialised first; the parameter has already
// been moved from.
RecordedReport::RecordedReport(const QString& layout, std::shared_ptr<QList<LayoutRecord>> records, QStringList labels)
    : m_records(std::move(records)), m_index(m_records->size()), m_labels(std::move(labels))
{
    LayoutRecord r;
    r.layout = layout;
    m_records->append(r);
}

// The shared list outlives the report, so a test can check here that the preparation let go of its
// layout.
RecordedReport::~RecordedReport() { record().released = true; }

// Looked up by index on each call, because a later append may reallocate the list and would leave
// a stored reference dangling.
LayoutRecord& RecordedReport::record() { return (*m_records)[m_index]; }

QString RecordedReport::name() const { return (*m_records)[m_index].layout; }

void RecordedReport::setLandscape(bool landscape) { record().landscape = landscape; }

void RecordedReport::setMargins(int left, int top, int right, int bottom)
{
    record().margins[0] = left;
    record().margins[1] = top;
    record().margins[2] = right;
    record().margins[3] = bottom;
}

bool RecordedReport::hasLabel(const QString& label) const { return m_labels.contains(label); }

void RecordedReport::setLabelCaption(const QString& label, const QString& caption) { record().captions[label] = caption; }

void RecordedReport::setLabelFontSize(const QString& label, double points) { record().fontSizes[label] = points; }

// Keeps the statement and its parameters without running them; the connection is reduced to
// whether it equals the control database's.
void RecordedReport::setDataSource(const db::Connection& connection, const QString& sql, const QVariantList& params)
{
    record().sql = sql;
    record().params = params;
    record().onControlDatabase = connection == gcnControl;
}

void RecordedReport::setTag(const QString& tag) { record().tag = tag; }

bool RecordedReport::print(bool showDialog)
{
    record().outputs << (showDialog ? QStringLiteral("print-dialog") : QStringLiteral("print"));
    // Without the dialog the result is true; with it, a test decides through printDialogAnswer,
    // which starts as true.
    return !showDialog || printDialogAnswer;
}

void RecordedReport::preview() { record().outputs << QStringLiteral("preview"); }

void RecordedReport::run() { record().outputs << QStringLiteral("run"); }

void RecordedReport::writePdf(QIODevice& out)
{
    record().outputs << QStringLiteral("pdf");
    out.write("%PDF-1.4 recorded\n");
}

void RecordedReport::writeText(QIODevice& out)
{
    record().outputs << QStringLiteral("text");
    out.write("recorded text\n");
}

void ReportsTest::SetUp()
{
    // Runs first, because the seed script and the statements below need the databases it prepares.
    MainWindowTest::SetUp();
    main_window_test::RunSeedScript(controlDb, QStringLiteral("resources/control/50_Reports.sql"));
    // Data entry always stores a remaining life, which the projection needs.
    exec(QStringLiteral("UPDATE [2011ReserveStudy] SET EstRemainYears = 2 WHERE EstRemainYears IS NULL"));
    gintInterestPeriods = 12; // as start-up sets it
    // These globals survive from one test to the next in the same process, so they are put back to
    // a known state here.
    gintOutputMode = 0;
    gintReportNumber = 0;
    gdtReportDate = {};
    gstrReportForm.clear();
    // Zero would not do as a neutral value, since 0 is the id of a real association, Sample Data.
    glngReportDataAssociationID = -1;
    gstrReportDataFiscalYear.clear();
}

void ReportsTest::addComponent(int id, int sequence, const QVariant& account, const QString& name,
                               const QVariant& cost, int yearNew, int useful, int remain)
{
    // The id is the first argument of the function but the last column here, so the bound list
    // ends with it. The association is fixed at 40000.
    exec(QStringLiteral("INSERT INTO [2011ReserveStudy] (AssociationID, Sequence, AccountNumber, Component, "
                        "EstReplacementCost, YearNew, EstUsefulYears, EstRemainYears, ID) "
                        "VALUES (40000, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {sequence, account, name, cost, yearNew, useful, remain, id});
}

void ReportsTest::addThreeComponents()
{
    // Three useful years less two remaining leave one used. The fence below has 0 remaining, as
    // 1996 + 15 = 2011.
    addComponent(11, 10, 1010, QStringLiteral("Asphalt Paving"), 10000.0, 2009, 3, 2);
    addComponent(12, 20, 1020, QStringLiteral("Pool Heater"), 6000.0, 2011, 12, 12);
    addComponent(13, 30, 1030, QStringLiteral("Perimeter Fence"), 4500.0, 1996, 15, 0);
}

void ReportsTest::TearDown()
{
    // A failed test shows the messages the program showed on the way (a fatal-error report among them).
    if (HasFailure())
        for (const auto& shown : services.messages.shown) ADD_FAILURE() << "shown: " << shown.prompt.toStdString();
    // The QPointer is null if the window has already deleted itself, and deleting null does
    // nothing.
    delete reportsWindow.data();
    // Factories and dialogs set by a test may refer to the fixture or to local objects, so the
    // hooks are cleared before those can be called again.
    SetReportLayoutFactory({});
    SetReportRequestHandler({});
    SetExportFileDialog(nullptr);
    MainWindowTest::TearDown();
}

void ReportsTest::recordLayouts()
{
    // The list is captured as a shared pointer by value, so factory, reports and fixture share one
    // list whatever the order of their destruction.
    SetReportLayoutFactory([records = layouts](const QString& layout) -> std::unique_ptr<PreparedReport> {
        const QStringList frame = {QStringLiteral("lblReportHeader"), QStringLiteral("lblReportPeriod"),
                                   QStringLiteral("lblPageHeader"), QStringLiteral("lblReportName"),
                                   QStringLiteral("lblReportDate")};
        return std::make_unique<RecordedReport>(layout, records, frame);
    });
}

frmReports& ReportsTest::openReports(const QString& callingWindow)
{
    // The main window is loaded before any other window of the program.
    if (!window) load();
    // Set before the window is created, because the constructor is not given the caller's name.
    gstrReportForm = callingWindow;
    reportsWindow = new frmReports;
    return *reportsWindow;
}

void ReportsTest::setReportRows(const QList<QVariantList>& rows)
{
    // Existing rows go first, so an empty list leaves the table empty. A row must hold seven
    // values in the column order of the insert.
    controlDb.Execute(QStringLiteral("DELETE FROM Reports"));
    for (const QVariantList& row : rows)
        controlDb.Execute(QStringLiteral("INSERT INTO Reports (ReportNumber, ReportForm, ReportName, IsActive, DateRange, "
                                         "UseStartDate, UseEndDate) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                          row);
}

} // namespace reports_test
