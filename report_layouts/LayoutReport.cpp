/*
 * Carries out the report preparation's settings on the one layout the object owns. Page setup,
 * label texts and the data source are written into that layout, and the output methods then print,
 * show or export it as it stands, so a setting must be made before the output that should show it.
 * Errors raised by the engine are not caught here and reach the caller.
 */
#include "report_layouts/LayoutReport.h"

#include "platform/forms/Form.h"

#include <QIODevice>

void LayoutReport::setLandscape(bool landscape)
{
    m_layout->pageSettings.orientation = landscape ? report::Orientation::Landscape : report::Orientation::Portrait;
}

void LayoutReport::setMargins(int left, int top, int right, int bottom)
{
    m_layout->pageSettings.leftMargin = left;
    m_layout->pageSettings.topMargin = top;
    m_layout->pageSettings.rightMargin = right;
    m_layout->pageSettings.bottomMargin = bottom;
}

// True for a control of that name whatever its kind. It lets a caller ask first, because
// setLabelCaption and setLabelFontSize look the control up without a test.
bool LayoutReport::hasLabel(const QString& label) const { return m_layout->hasControl(label); }

void LayoutReport::setLabelCaption(const QString& label, const QString& caption)
{
    // The engine breaks lines at line feeds; the system writes CR LF.
    QString text = caption;
    // "a\r\nb" becomes "a\nb"; a CR that stands alone is left in the text.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_layout->control(label).caption = text;
}

void LayoutReport::setLabelFontSize(const QString& label, double points) { m_layout->control(label).font.size = points; }

bool LayoutReport::hasDataControl() const { return m_layout->hasControl(QStringLiteral("DataControl1")); }

void LayoutReport::setDataSource(const db::Connection& connection, const QString& sql, const QVariantList& params)
{
    report::DataControl& data = m_layout->dataControl();
    data.setConnection(connection);
    data.setSource(sql, params);
}

bool LayoutReport::print(bool showDialog) { return m_layout->PrintReport(showDialog); }

void LayoutReport::preview()
{
    m_layout->WindowState = 2;
    m_layout->Show(true, vb::Form::activeForm());
}

// Straight onto the caller's device (a save file): no scratch copy that a full temporary folder could stop.
void LayoutReport::writePdf(QIODevice& out) { m_layout->exportPdf(out); }

void LayoutReport::writeText(QIODevice& out) { m_layout->exportText(out); }
