#pragma once
// Banded report engine: a layout instance, its run and its outputs.
//
// Declaring a layout. A layout is a class derived from report::Report, built from a LayoutDescription:
// plain data listing its sections in order (report header, page header, group headers outer to inner,
// detail, group footers inner to outer, page footer, report footer) and each section's controls, every
// length in twips:
//
//     static report::LayoutDescription describe()
//     {
//         using namespace report;
//         return {QStringLiteral("rptExample"), 10080, {
//             section(SectionKind::ReportHeader, "ReportHeader", 600,
//                     {label("lblTitle", 0, 0, 10080, 540, "Title", 14.5).bold().center()}),
//             section(SectionKind::GroupHeader, "GroupPageHeader", 300,
//                     {label("lblCost", 8730, 0, 1350, 270, "Cost").right()}).repeated(),
//             section(SectionKind::Detail, "Detail", 270,
//                     {field("txtCost", 8730, 0, 1350, 270, "Cost").format("$#,##0.00").right(),
//                      dataControl().hidden()}),
//             section(SectionKind::GroupFooter, "GroupPageFooter", 0).hidden(),
//             section(SectionKind::PageFooter, "PageFooter", 300,
//                     {label("lblPage", 4230, 0, 1260, 270, "").right(),
//                      field("txtPages", 5490, 0, 540, 270).pageCount()}),
//             section(SectionKind::ReportFooter, "ReportFooter", 300,
//                     {field("txtTotal", 8730, 0, 1350, 270, "Cost").grandTotal().format("$#,##0.00")})}};
//     }
//     class rptExample : public report::Report {
//     public:
//         rptExample() : Report(describe())
//         {
//             onFormat("PageFooter", [this] {
//                 control("lblPage").caption = "Page " + vb::Format(pageNumber(), "#,##0") + " of ";
//             });
//         }
//         void ReportStart() override { /* load pictures, or Close() to print nothing */ }
//     };
//
// Inside a class derived from Report the members section() and dataControl() hide the builders of the
// same name: there, write report::section(...) and report::dataControl().
// Every instance copies the description, so each use starts from the stored settings; sections and controls
// are then found by name (section(), control(), dataControl()) and changed freely before or during the run.
//
// Running it. The creator sets the page settings, the labels, and the data control's connection handle and
// SQL (dataControl().setConnection(cn); dataControl().setSource(sql)), then asks for an output: Show() (the
// preview window), PrintReport(), printTo(), exportPdf(), exportText(); each runs the layout first when it
// has not run yet (Run()). The run fires ReportStart, then each section's format hook (its name +
// "_Format", registered with onFormat) before every instance of the section prints (Detail once per row,
// group headers when their column changes, PageHeader and PageFooter once per page), then ReportEnd. A
// hook sees bound fields holding the current row's values and summary fields holding their totals so far;
// what it changes (captions, values, colours, fonts, visibility, sub-report children) prints at once.
// Summary fields: grand totals and sub-totals sum or count their bound column over the rows of the report
// or of their group; a page-count field prints the number of pages (a second pass fills it in).
// A sub-report control prints the child layout attached to it (control("SubReport1").report =
// std::make_shared<subChild>()) inside its section, where the section prints; the child runs with its own
// hooks and data, its content flows over page breaks and pushes down what follows; its page header and
// footer do not print. Sub-reports nest to any depth; a hidden sub-report control does not run its child.
//
// Pages are laid out once at 1440 units to the inch with the printer fonts' own metrics; pages() holds
// the result as data (each item's page, rectangle and text), and every output paints those same items.
#include "platform/report/DataControl.h"
#include "platform/report/LayoutModel.h"
#include "platform/report/Page.h"

#include <QString>
#include <functional>
#include <map>
#include <vector>

class QIODevice;
class QPrinter;
class QWidget;

namespace report {

enum class Orientation { Portrait = 1, Landscape = 2 };

// Page set-up of a top-level layout (a sub-report prints on its parent's pages and ignores its own).
struct PageSettings {
    Orientation orientation = Orientation::Portrait;
    int topMargin = 1440, bottomMargin = 1440, leftMargin = 1440, rightMargin = 1440; // twips
    PaperSize paper;   // portrait size; US Letter unless set
};

class Report {
public:
    explicit Report(LayoutDescription layout);
    virtual ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    QString Name() const { return m_layout.name; }
    int printWidth() const { return m_layout.printWidth; }
    QString Tag;                 // free text for the creator (the report title)
    report::PageSettings pageSettings;

    // Found by name; an unknown name raises error 438 (the layout has no such member).
    Section& section(const QString& name);
    Control& control(const QString& name);
    bool hasControl(const QString& name) const;
    // The data control (its control's DataControl); 438 when the layout has none of that name.
    DataControl& dataControl(const QString& name = QStringLiteral("DataControl1"));
    std::vector<Section>& sections() { return m_layout.sections; }
    const std::vector<Section>& sections() const { return m_layout.sections; }

    // The hook that runs before each instance of the named section prints; one per section.
    void onFormat(const QString& sectionName, std::function<void()> hook);
    // Events before the first section and after the last.
    virtual void ReportStart() {}
    virtual void ReportEnd() {}
    // Called in ReportStart: the layout prints nothing (a sub-report leaves its space empty).
    void Close() { m_closed = true; }
    bool isClosed() const { return m_closed; }

    // The number of the page being formatted (1 for the first); inside a sub-report, the page of the
    // report that prints it. 0 before the run.
    int pageNumber() const;

    // Lays out the pages; once per instance (later calls do nothing).
    void Run();
    bool hasRun() const { return m_hasRun; }
    const std::vector<Page>& pages() const { return m_pages; }
    // The paper of this layout's pages in twips, turned for landscape.
    PaperSize paperSize() const;

    // Outputs; each runs the layout first when needed. Printing goes to the default printer, or to the one
    // chosen in the printer dialog (false when the user cancels it).
    bool PrintReport(bool showDialog);
    void printTo(QPrinter& printer, int fromPage = 0, int toPage = 0);
    // The file is complete when the call returns; a failure to write raises error 75 with the reason.
    void exportPdf(const QString& fileName);
    void exportText(const QString& fileName);
    // The same bytes onto an open device (a save file that the caller commits): the device's own error
    // state tells a write that failed; a text the device refuses raises error 75.
    void exportPdf(QIODevice& out);
    void exportText(QIODevice& out);
    // The preview window. Modeless while a modal window is up raises error 401; modal returns when the
    // user has closed it. windowState 2 shows it maximised.
    int WindowState = 0;
    void Show(bool modal, QWidget* owner = nullptr);

    // Internal, for the layout engine.
    const std::function<void()>* formatHook(const QString& sectionName) const;
    void setCurrentPage(const int* page) { m_currentPage = page; }

private:
    friend class Paginator;
    LayoutDescription m_layout;
    // Section names in any case; compared without building a lower-case copy for each instance printed.
    struct NameLess {
        bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
    };
    std::map<QString, std::function<void()>, NameLess> m_hooks;
    std::vector<Page> m_pages;
    const int* m_currentPage = nullptr;
    int m_lastPage = 0;
    bool m_closed = false;
    bool m_hasRun = false;
};

// Export filters in the form the report preparation uses them: name the file, then export.
class PdfExport {
public:
    QString FileName;
    void Export(Report& report) const { report.exportPdf(FileName); }
};

class TextExport {
public:
    QString FileName;
    void Export(Report& report) const { report.exportText(FileName); }
};

} // namespace report
