/*
 * Fills a fixed grid of thirty years from the columns MonthlyDues1 to MonthlyDues30 of one data
 * row. describe() creates the year labels and the bound amount fields, with amountFieldName
 * supplying the names of the latter. The amounts arrive through their data binding, while the year
 * labels hold a placeholder until Detail_Format replaces it.
 */
#include "report_layouts/rptMonthlyDues.h"
#include "report_layouts/PageFrame.h"

#include "engine/engine.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/VBError.h"

namespace {

using namespace report;

constexpr int kWidth = 9360;
// Left edges of the three column pairs. An amount starts 990 after its year label, and the last
// one, 1440 wide, ends at 9360, the full width.
constexpr int kYearLefts[3] = {0, 3420, 6930};
constexpr int kAmountLefts[3] = {990, 4410, 7920};

} // namespace

QString rptMonthlyDues::amountFieldName(int year)
{
    // Row r of the grid holds years r + 1, r + 11 and r + 21 in the fields numbered 6r, 6r + 2 and 6r + 4; the
    // first of them is named txtComponent.
    const int k = year - 1;
    // k % 10 is the row and k / 10 the column. Year 1 gives 0 and so txtComponent; year 14 has k =
    // 13, row 3, column 1, and gives Field20; year 30 gives Field58. The column part is at most 4,
    // less than the row step of 6, so no two years share a name.
    const int number = 6 * (k % 10) + 2 * (k / 10);
    return number == 0 ? QStringLiteral("txtComponent") : QStringLiteral("Field") + QString::number(number);
}

LayoutDescription rptMonthlyDues::describe()
{
    std::vector<Control> headings;
    for (int c = 0; c < 3; ++c) {
        headings.push_back(label(QStringLiteral("lblYearHeading%1").arg(c), kYearLefts[c], 270, 900, 180,
                                 QStringLiteral("YEAR"), 8.5).bold().center());
        headings.push_back(label(QStringLiteral("lblDuesHeading%1").arg(c), kAmountLefts[c], 270, 1440, 180,
                                 QStringLiteral("MONTHLY DUES"), 8.5).bold());
    }
    std::vector<Control> grid;
    // Runs down each column before moving right: k = 0 to 9 fills the first, 10 to 19 the second,
    // 20 to 29 the third. The label name uses k from 0, the amount name and data column use k + 1.
    // The last row starts at 3240 and ends at 3510, inside the section's 3570.
    for (int k = 0; k < 30; ++k) {
        const int c = k / 10, r = k % 10;
        grid.push_back(label(QStringLiteral("lblYear%1").arg(k), kYearLefts[c], 360 * r, 900, 270, QStringLiteral("YEAR"))
                           .center());
        grid.push_back(field(amountFieldName(k + 1), kAmountLefts[c], 360 * r, 1440, 270,
                             QStringLiteral("MonthlyDues%1").arg(k + 1))
                           .format(QStringLiteral("$#,##0.00"))
                           .right());
    }
    grid.push_back(report::dataControl().hidden());
    return {QStringLiteral("rptMonthlyDues"), kWidth, {
        report::section(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 1785,
                        page_frame::ReportHeaderControls(kWidth)),
        report::section(SectionKind::PageHeader, QStringLiteral("PageHeader"), 0,
                        {line(QStringLiteral("Line1"), 0, 0, kWidth, 0).hidden()}).hidden(),
        report::section(SectionKind::GroupHeader, QStringLiteral("GroupHeader1"), 525, headings).repeated(),
        report::section(SectionKind::Detail, QStringLiteral("Detail"), 3570, grid),
        report::section(SectionKind::GroupFooter, QStringLiteral("GroupPageFooter"), 0).hidden(),
        report::section(SectionKind::PageFooter, QStringLiteral("PageFooter"), 495,
                        page_frame::PageFooterControls(kWidth, 4770, false)),
        report::section(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 0),
    }};
}

rptMonthlyDues::rptMonthlyDues() : Report(describe())
{
    onFormat(QStringLiteral("Detail"), [this] { Detail_Format(); });
    onFormat(QStringLiteral("PageFooter"), [this] { PageFooter_Format(); });
}

void rptMonthlyDues::ReportStart() { page_frame::LoadLogo(*this); }

void rptMonthlyDues::Detail_Format()
{
    // The year captions come from the study year on the main window. Without a date there the labels keep
    // "YEAR" and the amounts still print: nothing is reported.
    try {
        // Converted before the loop starts, so a failing date leaves the whole set of labels
        // untouched rather than part of it. A date in 2024 puts 2024 on lblYear0 and 2053 on
        // lblYear29.
        const std::int16_t first = std::int16_t(vb::Year(vb::CDate(engineWindow().fieldText(MainWindowField::FYEndingDate))));
        for (int k = 0; k < 30; ++k)
            control(QStringLiteral("lblYear%1").arg(k)).caption = vb::Str(first + k);
    } catch (const vb::VBError&) {
    }
}

void rptMonthlyDues::PageFooter_Format() { page_frame::SetPageNumber(*this); }
