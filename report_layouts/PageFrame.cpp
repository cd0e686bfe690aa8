/*
 * Builds the controls of the common report header and page footer and later fills in what is known
 * only at run time, the logo and the page number. A layout takes the returned lists into its
 * description; LoadLogo and SetPageNumber then find their controls by the names given here, so a
 * renamed control must be renamed in both.
 */
#include "report_layouts/PageFrame.h"
#include "report_layouts/LayoutReport.h"

#include "reports/ReportPictures.h"

#include "platform/vb/Format.h"
#include "platform/vb/VBError.h"

namespace page_frame {

using namespace report;

std::vector<Control> ReportHeaderControls(int W)
{
    return {image(QStringLiteral("imgCompanyLogo"), 0, 0, 2520, 735),
            label(QStringLiteral("lblReportHeader"), 90, 900, W - 90, 540, QStringLiteral("lblReportHeader"), 14.5)
                .bold()
                .center(),
            label(QStringLiteral("lblReportPeriod"), 90, 1350, W - 90, 270, QStringLiteral("lblReportPeriod"), 9).center(),
            line(QStringLiteral("Line5"), 0, 1710, W, 1710),
            label(QStringLiteral("lblPageHeader"), 90, 1890, W - 90, 270, QStringLiteral("lblPageHeader"), 9)};
}

std::vector<Control> PageFooterControls(int W, int P, bool pageNumberShown)
{
    // The label is right-aligned and the count field starts exactly at its right edge, so the two
    // read as one text. With P at 4230, the label ends and the count begins at 5490.
    Control number = label(QStringLiteral("lblPageNumber"), P, 180, 1260, 270, QStringLiteral("lblPageNumber"), 8).right();
    Control count = field(QStringLiteral("txtPageCount"), P + 1260, 180, 540, 270, {}, 8).pageCount();
    // Hidden controls stay in the list, so SetPageNumber still finds its label in a layout that
    // shows no number.
    number.visible = count.visible = pageNumberShown;
    return {line(QStringLiteral("Line6"), 90, 90, W, 90),
            label(QStringLiteral("lblReportName"), 90, 180, 3150, 270, QStringLiteral("lblReportName"), 8),
            number,
            count,
            label(QStringLiteral("lblReportDate"), W - 2250, 180, 2250, 270, QStringLiteral("lblReportDate"), 8).right()};
}

void LoadLogo(Report& layout)
{
    try {
        LayoutImage logo(layout.control(QStringLiteral("imgCompanyLogo")));
        LoadCompanyLogo(logo, 0);
    } catch (const vb::VBError&) {
        // A report prints without its logo rather than not at all.
    }
}

void SetPageNumber(Report& layout)
{
    // The caption is fixed text, so it must be set anew for each page. Page 1234 gives "Page 1,234
    // of ", whose last space separates it from the count.
    layout.control(QStringLiteral("lblPageNumber")).caption =
        QStringLiteral("Page ") + vb::Format(layout.pageNumber(), QStringLiteral("#,##0")) + QStringLiteral(" of ");
}

} // namespace page_frame
