#include "report_layouts/rptFullReport.h"
#include "report_layouts/LayoutReport.h"
#include "report_layouts/PageFrame.h"
#include "report_layouts/ReportLayouts.h"

#include "reports/ReportCatalogue.h"
#include "reports/ReportPictures.h"

#include "core/core.h"
#include "data/data.h"
#include "engine/engine.h"
#include "main_window/main_window.h"

#include "platform/db/Recordset.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

#include <QFileInfo>
#include <cmath>

namespace {

using namespace report;

constexpr int kWidth = 11430;

// One block of the report footer: the page break before it, the sub-report control (its left, top and width;
// 270 high) and the layout it prints, the catalogued report whose query, margins and page title it takes (0:
// none), and its own title.
struct Block {
    const char* pageBreak;
    int breakTop;
    const char* control;
    int left, top, width;
    const char* layout;
    short report;
    const char* title;
};

// In the order they print.
constexpr Block kBlocks[] = {
    {"PageBreak2", 0, "ExecutiveSummary", 0, 90, 11430, "rptExecutiveSummary", 8, "Executive Summary"},
    {"PageBreak3", 360, "ComponentList", 630, 450, 10800, "rptComponentList", 6, "Reserve Component List Detail"},
    {"PageBreak4", 720, "PercentFunded", 0, 810, 11430, "rptPercentFunded", 5, "Percent Funded Report"},
    {"PageBreak5", 1080, "ComponentFundingSummary", 0, 1170, 11430, "rptSummary", 2, "Reserve Funding Summary"},
    {"PageBreak6", 1530, "MonthlyDues", 990, 1620, 10440, "rptMonthlyDues", 4, "Monthly Dues Report by Year"},
    {"PageBreak7", 1890, "ReserveStudy", 630, 1980, 10800, "rptYearlySummaryP", 0,
     "Reserve Funding Analysis - Cash Flow Basis"},
    {"PageBreak8", 2250, "AnnualExpenditureDetail", 630, 2340, 10800, "rptExpenditureDetail", 9,
     "Annual Expenditure Detail"},
    {"PageBreak9", 2610, "ContributionBreakdown", 630, 2700, 10800, "rptContributionBreakdown", 7,
     "Contribution and Fund Breakdown"},
    {"PageBreak10", 2970, "ExpenseDetail", 990, 3060, 10440, "rptExpenses", 3, "Expense Detail"},
};

// The cash-flow summaries have no catalogue row of their own: the larger vertical margin on top, as in the
// expenditure detail.
constexpr int kCashFlowMargins[4] = {1080, 720, 360, 360}; // left, top, right, bottom

std::vector<Control> footerControls()
{
    std::vector<Control> controls;
    for (const Block& block : kBlocks) {
        Control pageBreak = report::pageBreak(QString::fromLatin1(block.pageBreak), block.breakTop);
        pageBreak.width = 360;
        pageBreak.height = 90;
        controls.push_back(pageBreak);
        controls.push_back(subReport(QString::fromLatin1(block.control), block.left, block.top, block.width, 270));
    }
    return controls;
}

// Whole twips, halves to the even neighbour.
long wholeTwips(double twips) { return long(std::nearbyint(twips)); }

// The fiscal-year ending date of the main window's study.
QDate fiscalYearEnding() { return vb::CDate(engineWindow().fieldText(MainWindowField::FYEndingDate)).date(); }

void setCaption(Report& layout, const QString& label, const QString& caption)
{
    if (layout.hasControl(label)) layout.control(label).caption = caption;
}

} // namespace

LayoutDescription rptFullReport::describe()
{
    std::vector<Control> header = page_frame::ReportHeaderControls(kWidth);
    std::erase_if(header, [](const Control& c) { return c.name == QLatin1String("lblReportPeriod"); });
    header.push_back(image(QStringLiteral("imgAssociationPicture"), 3240, 1800, 4950, 3420));

    // Paragraphs wrap inside the field's width and the row grows with them.
    Control description = field(QStringLiteral("txtDescription"), 810, 0, 9810, 270, QStringLiteral("Description"), 10);
    description.grow();
    Control data = report::dataControl().hidden();
    data.left = 10620;
    data.top = 450;
    data.width = 900;
    data.height = 180;

    return {QStringLiteral("rptFullReport"), kWidth, {
        report::section(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 5415, header),
        report::section(SectionKind::PageHeader, QStringLiteral("PageHeader"), 0),
        report::section(SectionKind::Detail, QStringLiteral("Detail"), 315, {data, description}),
        report::section(SectionKind::PageFooter, QStringLiteral("PageFooter"), 510,
                        page_frame::PageFooterControls(kWidth, 4770, true)),
        report::section(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 3330, footerControls()),
    }};
}

rptFullReport::rptFullReport() : Report(describe())
{
    onFormat(QStringLiteral("ReportHeader"), [this] { ReportHeader_Format(); });
    onFormat(QStringLiteral("Detail"), [this] { Detail_Format(); });
    onFormat(QStringLiteral("PageFooter"), [this] { PageFooter_Format(); });
    onFormat(QStringLiteral("ReportFooter"), [this] { ReportFooter_Format(); });
}

void rptFullReport::ReportStart()
{
    page_frame::LoadLogo(*this);
    LoadAssociationPicture();
}

void rptFullReport::LoadAssociationPicture()
{
    try {
        db::Recordset rs = gcnData.OpenRecordset(
            QStringLiteral("SELECT AssociationPicture FROM Associations WHERE AssociationID = ?"), {glngAssociationID});
        rs.MoveFirst();
        const QVariant stored = rs.value(QStringLiteral("AssociationPicture"));
        rs.Close();
        const QString path = vb::IsNull(stored) ? QString() : stored.toString();
        // A path that names no file leaves the title page without the picture, and without a message.
        if (path.isEmpty() || !QFileInfo(path).isFile()) return;
        Control& picture = control(QStringLiteral("imgAssociationPicture"));
        LayoutImage image(picture);
        LoadPictureToFit(path, image, 2, wholeTwips(picture.height), wholeTwips(picture.width));
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(Name() + QStringLiteral(":LoadAssociationPicture"), e);
    }
}

void rptFullReport::ReportHeader_Format()
{
    try {
        gstrFiscalYear = vb::Format(fiscalYearEnding().year(), QStringLiteral("0000"));
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(Name() + QStringLiteral(":ReportHeader_Format"), e);
    }
}

void rptFullReport::Detail_Format()
{
    try {
        const QVariant code = dataControl().Fields(QStringLiteral("Formatting"));
        const QString formatting = vb::IsNull(code) ? QString() : code.toString();
        Control& description = control(QStringLiteral("txtDescription"));
        // Compared whole and with its case: "B" and "H" are plain paragraphs.
        const bool bold = formatting == QLatin1String("b");
        const bool heading = formatting == QLatin1String("h");
        description.font.bold = bold || heading;
        description.alignment = heading ? Alignment::Center : Alignment::Left;
        description.font.size = heading ? 12 : 10;
        // A heading never ends a page without the paragraph it heads; the blank line between them goes along.
        const QVariant text = dataControl().Fields(QStringLiteral("Description"));
        const bool blank = vb::IsNull(text) || text.toString().trimmed().isEmpty();
        m_headingWaits = bold || heading || (blank && m_headingWaits);
        section(QStringLiteral("Detail")).keepWithNext = m_headingWaits;
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(Name() + QStringLiteral(":Detail_Format"), e);
    }
}

void rptFullReport::PageFooter_Format() { page_frame::SetPageNumber(*this); }

void rptFullReport::ReportFooter_Format()
{
    try {
        const QDate fyEnding = fiscalYearEnding();
        gstrFiscalYear = vb::Format(fyEnding.year(), QStringLiteral("0000"));
        const QString fyPrefix = QStringLiteral("FY") + gstrFiscalYear + u' ';
        const QString year = QString::number(fyEnding.year());
        const ReportQueryValues values{glngAssociationID, fyEnding.year(), fyEnding};

        for (const Block& block : kBlocks) {
            std::shared_ptr<Report> child = CreateLayout(QString::fromLatin1(block.layout));
            Control& holder = control(QString::fromLatin1(block.control));
            holder.report = child;
            // A block whose layout the program lacks stays empty, without a blank page of its own.
            control(QString::fromLatin1(block.pageBreak)).enabled = child != nullptr;
            if (!child) continue;

            const ReportCatalogueRow* row = block.report ? FindReportCatalogueRow(block.report) : nullptr;
            ReportQuery query;
            if (row) {
                query = BuildReportQuery(block.report, values);
                // The component list of the full report follows the components' order of entry.
                if (block.report == 6) {
                    const QString standalone = QStringLiteral("ORDER BY Sequence, Component");
                    if (query.sql.endsWith(standalone))
                        query.sql = query.sql.left(query.sql.size() - standalone.size()) + QStringLiteral("ORDER BY ID");
                }
            }

            PageSettings& page = child->pageSettings;
            page.orientation = Orientation::Portrait;
            if (row) {
                page.leftMargin = row->marginLeft;
                page.topMargin = row->marginTop;
                page.rightMargin = row->marginRight;
                page.bottomMargin = row->marginBottom;
                setCaption(*child, QStringLiteral("lblPageHeader"), row->pageTitle.isEmpty() ? QString() : year + row->pageTitle);
                setCaption(*child, QStringLiteral("lblReportPeriod"), QString());
                if (child->hasControl(QStringLiteral("DataControl1"))) {
                    report::DataControl& data = child->dataControl();
                    data.setConnection(gcnData);
                    data.setSource(query.sql, query.params);
                }
            } else {
                page.leftMargin = kCashFlowMargins[0];
                page.topMargin = kCashFlowMargins[1];
                page.rightMargin = kCashFlowMargins[2];
                page.bottomMargin = kCashFlowMargins[3];
            }

            if (child->hasControl(QStringLiteral("lblReportHeader"))) {
                Control& header = child->control(QStringLiteral("lblReportHeader"));
                header.font.size = 12;
                // The engine breaks lines at line feeds.
                header.caption = gstrAssociationName + u'\n' + fyPrefix + QString::fromLatin1(block.title);
            }
            // The full report's own footer numbers every page.
            for (Section& s : child->sections())
                if (s.kind == SectionKind::PageFooter) s.visible = false;
        }
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(Name() + QStringLiteral(":ReportFooter_Format"), e);
    }
}
