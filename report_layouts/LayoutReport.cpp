#include "report_layouts/LayoutReport.h"

#include "platform/forms/Form.h"

#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

namespace {

// The engine writes its exports to a path; the caller's device (an atomic save file) gets the finished bytes.
void copyExport(report::Report& layout, QIODevice& out, bool pdf)
{
    QTemporaryDir folder;
    if (!folder.isValid()) vb::Raise(75, QStringLiteral("No temporary folder for the export"));
    const QString file = folder.filePath(pdf ? QStringLiteral("report.pdf") : QStringLiteral("report.txt"));
    if (pdf) layout.exportPdf(file);
    else layout.exportText(file);
    QFile written(file);
    if (!written.open(QIODevice::ReadOnly)) vb::Raise(75, written.errorString());
    const QByteArray bytes = written.readAll();
    if (out.write(bytes) != bytes.size()) vb::Raise(75, out.errorString());
}

} // namespace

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

bool LayoutReport::hasLabel(const QString& label) const { return m_layout->hasControl(label); }

void LayoutReport::setLabelCaption(const QString& label, const QString& caption)
{
    // The engine breaks lines at line feeds; the system writes CR LF.
    QString text = caption;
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

void LayoutReport::writePdf(QIODevice& out) { copyExport(*m_layout, out, true); }

void LayoutReport::writeText(QIODevice& out) { copyExport(*m_layout, out, false); }
