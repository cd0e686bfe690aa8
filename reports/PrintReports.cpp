// Report preparation: one request from the Reports window, from refreshing the report tables to the output.
#include "reports/PreparedReport.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportExport.h"
#include "reports/frmReports.h"
#include "reports/reports.h"

#include "core/core.h"
#include "data/data.h"
#include "engine/engine.h"
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"
#include "shell/shell.h"

#include "platform/forms/Services.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"
#include "platform/vb/TypedText.h"

#include <QComboBox>
#include <QLineEdit>

short gintOutputMode = 0;
short gintReportNumber = 0;
std::array<QDate, 2> gdtReportDate;
std::int32_t glngReportDataAssociationID = -1;
QString gstrReportDataFiscalYear;

namespace {

ReportLayoutFactory& layoutFactory()
{
    static ReportLayoutFactory factory;
    return factory;
}

// Status texts go to the Reports window, the active window while a request runs.
QWidget* statusWindow()
{
    for (vb::Form* form : vb::Form::loadedForms())
        if (qobject_cast<frmReports*>(form)) return form;
    if (vb::Form* active = vb::Form::activeForm()) return active;
    return MainMenuForm();
}

// Page set-up, header and footer texts and the data source of a fresh layout.
void prepareLayout(PreparedReport& report, const ReportCatalogueRow& row, const ReportQuery& query, int year,
                   const QString& fyPrefix, const QString& title)
{
    const auto caption = [&report](const QString& label, const QString& text) {
        if (report.hasLabel(label)) report.setLabelCaption(label, text);
    };
    report.setLandscape(row.landscape);
    report.setMargins(row.marginLeft, row.marginTop, row.marginRight, row.marginBottom);
    caption(QStringLiteral("lblPageHeader"), row.pageTitle.isEmpty() ? QString() : QString::number(year) + row.pageTitle);
    caption(QStringLiteral("lblReportPeriod"), QString());
    if (report.hasDataControl() && row.source != ReportDataSource::None)
        report.setDataSource(row.source == ReportDataSource::ControlDatabase ? gcnControl : gcnData, query.sql,
                             query.params);
    caption(QStringLiteral("lblReportDate"),
            QStringLiteral("Report Printed on ") + vb::Date().toString(QStringLiteral("MM/dd/yyyy")));
    if (report.hasLabel(QStringLiteral("lblReportHeader"))) {
        report.setLabelFontSize(QStringLiteral("lblReportHeader"), 12);
        report.setLabelCaption(QStringLiteral("lblReportHeader"),
                               gstrAssociationName + QStringLiteral("\r\n") + fyPrefix + title);
    }
    report.setTag(title);
    caption(QStringLiteral("lblReportName"), QStringLiteral("Report - ") + title);
}

// Sends the report to the output mode. A cancelled dialog (or no printer to print on) ends the output
// quietly, as a request that showed nothing.
void output(PreparedReport& report)
{
    switch (gintOutputMode) {
    case OutputModePrintDialog: report.print(true); break;
    case OutputModePrint: report.print(false); break;
    case OutputModePDF: CreatePDFFile(report, false, QString()); break;
    case OutputModeText: CreateTextFile(report, QString()); break;
    default: report.preview(); break;
    }
}

// A full disk, a lost server or a database another program holds stopped the report data: nothing of it is
// kept, the user is told what to do, and the next request prepares the data again. Always false.
bool tellReportDataFailure(const vb::VBError& e, int transactionLevel)
{
    RollBackDataTransactions(transactionLevel);
    gblnRegenerate = true;
    glngReportDataAssociationID = -1;
    gstrReportDataFiscalYear.clear();
    WriteLog(QStringLiteral("PrintReports: the report data could not be prepared: ") + e.description());
    vb::SetBusyPointer(false);
    gstrMsgText = WriteFailureMessage(e, WriteKind::ReportData);
    gintReturn = short(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
    return false;
}

// The report tables for the current study, rebuilt when they are not current. False when they could not be:
// the projection refused the study (and said why), or a write failed for a reason outside the program (told
// here). Until a rebuild has finished the tables are not taken as current, so the next request rebuilds them.
bool prepareReportData(QWidget* window, const QString& fyText, int year)
{
    const int transactionLevel = gcnData ? gcnData.TransactionLevel() : 0;
    try {
        // A server connection lost at an earlier attempt is opened again first (its tables went with it).
        ReopenLostConnectionForProjection();
        // A report of an association that is gone (deleted in the association window after the main window showed
        // it, or by another copy) would print a study of no association: none is made.
        bool listed = false;
        try {
            listed = AssociationListed(gcnData, glngAssociationID);
        } catch (const vb::VBError& e) {
            if (!IsOutsideWriteFailure(e)) throw;
            return tellReportDataFailure(e, transactionLevel);
        }
        if (!listed) {
            WriteLog(QStringLiteral("PrintReports: association ") + QString::number(glngAssociationID) +
                     QStringLiteral(" is no longer listed"));
            vb::SetBusyPointer(false);
            gstrMsgText = QStringLiteral("The association '") + gstrAssociationName +
                          QStringLiteral("' is no longer in the list of associations (it was deleted after it was "
                                         "shown), so no report was made.\r\n") +
                          QStringLiteral("Choose a listed association in the main window and ask for the report again.");
            gintReturn = short(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
            return false;
        }
        // The year's component and expense tables are read by the projection and by the reports: a year whose
        // tables were never made (or that a cut-off rollover left without them) gets them as the main window
        // makes them, or the user is told why not.
        if (!MakeMissingYearTables(QStringLiteral("MainMenu"), static_cast<std::int16_t>(year), true, WriteKind::ReportData))
            return false;
        // The report tables hold one projection: rebuild them for another association or year too.
        const bool otherStudy =
            glngReportDataAssociationID != glngAssociationID || gstrReportDataFiscalYear != gstrFiscalYear;
        if (!gblnRegenerate && !otherStudy) return true;
        SetStatusMessage(window, QStringLiteral("Creating Report Data..."));
        WriteLog(QStringLiteral("PrintReports: Regenerating Reporting Data"));
        glngReportDataAssociationID = -1;
        gstrReportDataFiscalYear.clear();
        // A study the projection refuses (it has said why) gives no report on old figures.
        if (!rtnGenerate(fyText, nullptr, false, false)) return false;
        vb::Sleep(1000);
        vb::DoEvents();
        CreateExpenditureData();
        vb::Sleep(1000);
        vb::DoEvents();
        gblnRegenerate = false;
        glngReportDataAssociationID = glngAssociationID;
        gstrReportDataFiscalYear = gstrFiscalYear;
        return true;
    } catch (const ProjectionWriteFailure& failure) {
        return tellReportDataFailure(failure.error, transactionLevel);
    } catch (const ProjectionTooLarge&) {
        // Told already; the next request prepares the data again.
        RollBackDataTransactions(transactionLevel);
        gblnRegenerate = true;
        return false;
    }
}

// The steps of a request after its log lines, from the report data to the output; a request that stops
// early (a refused projection, report data that could not be written, a number without a catalogue row)
// shows and writes nothing.
void prepareAndOutput(short reportNumber, const QString& reportTitle, QWidget* window, const QString& fyText,
                      const QDate& fyEnding, const QString& fyPrefix)
{
    if (!prepareReportData(window, fyText, fyEnding.year())) return;

    SetStatusMessage(window, QStringLiteral("Generating Report..."));
    const ReportCatalogueRow* row = FindReportCatalogueRow(reportNumber);
    if (!row) return;
    const ReportQuery query = BuildReportQuery(reportNumber, {glngAssociationID, fyEnding.year(), fyEnding});
    std::unique_ptr<PreparedReport> report = CreateReportLayout(row->layout);
    if (!report) {
        WriteLog(QStringLiteral("PrintReports: no layout ") + row->layout);
        return;
    }
    prepareLayout(*report, *row, query, fyEnding.year(), fyPrefix, reportTitle);
    output(*report);
}

} // namespace

void SetReportLayoutFactory(ReportLayoutFactory factory) { layoutFactory() = std::move(factory); }

std::unique_ptr<PreparedReport> CreateReportLayout(const QString& layout)
{
    return layoutFactory() ? layoutFactory()(layout) : CreateCataloguedLayout(layout);
}

void PrintReports(short reportNumber, const QString& reportTitle)
{
    try {
        MainMenu* main = MainMenuForm();
        QWidget* window = statusWindow();

        // Without a study year there is nothing to report on: say so rather than end the program.
        // The field shows the date in the desktop's notation; the projection takes it in the program's own.
        const std::optional<QDate> shownEnd = vb::ReadTypedDate(main->txtFYEndingDate->text());
        const QString fyText = shownEnd ? shownEnd->toString(QStringLiteral("MM/dd/yyyy")) : QString();
        if (!shownEnd) {
            gstrMsgText = QStringLiteral("Reports need the Fiscal Year Ending Date of a Reserve Summary.  "
                                         "Please select or enter a Reserve Summary with a valid date first.");
            gintReturn = short(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
            return;
        }
        const QDate fyEnding = vb::CDate(fyText).date();
        gstrFiscalYear = vb::Format(fyEnding.year(), QStringLiteral("0000"));
        const QString fyPrefix = gstrFiscalYear.isEmpty() ? QString() : QStringLiteral("FY") + gstrFiscalYear + u' ';

        gstrAssociationName = main->cboAssociations->currentText();
        WriteLog(QStringLiteral("Printing Reports for ") + gstrAssociationName);
        gintReportNumber = reportNumber;
        WriteLog(QStringLiteral("Processing Report #") + vb::Str(reportNumber));
        window->repaint();
        vb::SetBusyPointer(false);

        prepareAndOutput(reportNumber, reportTitle, window, fyText, fyEnding, fyPrefix);
        // Every request that did not end the program ends so, whatever its number and output.
        SetStatusMessage(window, QStringLiteral("Report Completed!"));
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(QStringLiteral("PrintReports"), e);
    }
}
