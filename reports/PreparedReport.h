#pragma once
// A report layout as the report preparation handles it: page set-up, the header and footer labels by name, the
// data control's source, and the outputs. report_layouts/ creates these for the catalogued layout names; tests
// put a recorder in their place.
#include "platform/db/Connection.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class QIODevice;

class PreparedReport {
public:
    virtual ~PreparedReport() = default;

    // The layout's name ("rptSummary"), as error texts name it.
    virtual QString name() const = 0;

    virtual void setLandscape(bool landscape) = 0;
    // Twips.
    virtual void setMargins(int left, int top, int right, int bottom) = 0;

    // Labels of the page frame; a layout without the label is left alone (hasLabel says which it has).
    virtual bool hasLabel(const QString& label) const = 0;
    virtual void setLabelCaption(const QString& label, const QString& caption) = 0;
    virtual void setLabelFontSize(const QString& label, double points) = 0;

    // The data control's rows: the query with its bound values, run on the connection when the layout runs.
    virtual bool hasDataControl() const = 0;
    virtual void setDataSource(const db::Connection& connection, const QString& sql, const QVariantList& params) = 0;

    // The report title (kept with the layout, never printed).
    virtual void setTag(const QString& tag) = 0;

    // Outputs. print returns false when the user cancelled the printer dialog.
    virtual bool print(bool showDialog) = 0;
    // The modal, maximised preview; returns when the user has closed it.
    virtual void preview() = 0;
    // Lays the pages out; the exports use the pages of the last run.
    virtual void run() = 0;
    virtual void writePdf(QIODevice& out) = 0;
    virtual void writeText(QIODevice& out) = 0;
};

// Creates a fresh layout of a catalogued class; nullptr when no such layout exists.
using ReportLayoutFactory = std::function<std::unique_ptr<PreparedReport>(const QString& layout)>;
// Replaces the layouts of report_layouts/ (tests record what the preparation does); empty restores them.
void SetReportLayoutFactory(ReportLayoutFactory factory);
std::unique_ptr<PreparedReport> CreateReportLayout(const QString& layout);

// The layouts of report_layouts/ (defined there).
std::unique_ptr<PreparedReport> CreateCataloguedLayout(const QString& layout);
