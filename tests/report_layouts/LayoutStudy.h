#pragma once
// Cedar Ridge's 2011 study for the layouts' tests: five components of the main window's fixture association
// 40000 (12 units, $50.00 monthly dues, 3% inflation), among them one without account number, one with no cost and
// one with a very long description. A report runs through the real preparation (PrintReports) with the real
// layout, captured after its run, or straight on its catalogue query.
#include "CapturedLayout.h"
#include "reports/ReportsFixture.h"

#include "reports/ReportCatalogue.h"
#include "reports/ReportExport.h"
#include "reports/reports.h"

#include "core/core.h"
#include "data/data.h"
#include "engine/engine.h"

#include "platform/db/Recordset.h"

#include <QFile>

namespace layout_study {

inline const QString kLongName = QStringLiteral(
    "Clubhouse roof membrane, flashing, gutters and downspouts including the covered walkway to the pool house");

class LayoutStudyTest : public reports_test::ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // ID, sequence, account, description, cost, year new, useful years, remaining years.
        addComponent(11, 10, 1010, QStringLiteral("Asphalt Paving"), 10000.0, 2009, 3, 2);
        addComponent(12, 20, 1020, QStringLiteral("Pool Heater"), 6000.0, 2011, 12, 12);
        addComponent(15, 25, 1050, kLongName, 30000.0, 2001, 20, 10);
        addComponent(13, 30, QVariant(), QStringLiteral("Perimeter Fence"), 4500.0, 1996, 15, 0);
        addComponent(14, 40, 1040, QStringLiteral("Mailbox Numbers"), 0.0, 2005, 10, 4);
    }

    void removeComponents() { exec(QStringLiteral("DELETE FROM [2011ReserveStudy] WHERE AssociationID = 40000")); }

    // The report as the Reports window's View makes it, on Cedar Ridge's study: the pages laid out.
    template <class Layout>
    std::vector<report::Page> view(short number, const QString& title)
    {
        useLayout<Layout>();
        gintOutputMode = OutputModeView;
        PrintReports(number, title);
        return pages;
    }

    // The report written to a PDF file kept with the test output, its first page rendered beside it; returns
    // the PDF's text.
    template <class Layout>
    QString pdf(short number, const QString& title, const QString& name)
    {
        useLayout<Layout>();
        const QString dir = QStringLiteral(RS_TEST_BUILD_DIR "/screenshots");
        QDir().mkpath(dir);
        const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".pdf");
        QFile::remove(file);
        layout_capture::AnswerFile answer(file);
        SetExportFileDialog(&answer);
        gintOutputMode = OutputModePDF;
        PrintReports(number, title);
        SetExportFileDialog(nullptr);
        EXPECT_FALSE(layout_capture::keepFirstPage(file, name).isEmpty()) << "rendered " << file.toStdString();
        return layout_capture::pdfText(file);
    }

    // The layout run straight on its catalogue query for Cedar Ridge's study, on the report tables as they
    // stand (a report made before has filled them).
    template <class Layout>
    std::vector<report::Page> runOnQuery(short number)
    {
        LayoutReport prepared(std::make_unique<Layout>());
        const ReportQuery query = BuildReportQuery(number, {40000, 2011, QDate(2011, 12, 31)});
        prepared.setDataSource(gcnData, query.sql, query.params);
        prepared.run();
        return prepared.layout().pages();
    }

    // Builds the report tables of Cedar Ridge's study as a report request does.
    void prepareStudy()
    {
        if (!window) load();
        pickAssociation(40000);
        gblnRegenerate = true;
    }

    std::vector<report::Page> pages;

private:
    template <class Layout>
    void useLayout()
    {
        prepareStudy();
        SetReportLayoutFactory([this](const QString&) -> std::unique_ptr<PreparedReport> {
            return std::make_unique<layout_capture::CapturedLayout>(std::make_unique<Layout>(), &pages);
        });
    }
};

// The text lines of a page's items of one control, in order.
inline QStringList onPage(const report::Page& page, const QString& control)
{
    QStringList out;
    for (const report::PageItem& item : page.items)
        if (item.control() == control && item.kind == report::PageItem::Kind::Text) out << item.text;
    return out;
}

} // namespace layout_study
