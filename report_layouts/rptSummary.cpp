/*
 * Lists the components with their cost and lives, and derives for each what should have been saved
 * by now and what is still to be saved. ReportStart clears two running totals, Detail_Format
 * computes the figures of a row and adds them to the totals, and ReportFooter_Format prints the
 * totals and sets the starting balance against the first of them. The totals are therefore right
 * only if the detail section is formatted once per row and before the report footer.
 */
#include "report_layouts/rptSummary.h"
#include "report_layouts/PageFrame.h"

#include "core/core.h"
#include "data/data.h"

#include "platform/db/Recordset.h"
#include "platform/vb/Conversions.h"

namespace {

using namespace report;

// Width of the header, footer and rules; the layout itself is 11520, 90 wider.
constexpr int kFrameWidth = 11430;
constexpr vb::OleColor kBlue = 0xFF0000; // 0x00BBGGRR

// One line of a stacked column heading. The tops step by 180 and end at 720, so columns with fewer
// lines line up at the bottom.
Control heading(const char* name, int left, int width, int top, const char* caption, bool leftAligned = false)
{
    Control c = label(QString::fromLatin1(name), left, top, width, 180, QString::fromLatin1(caption), 8.5).bold();
    if (!leftAligned) c.center();
    return c;
}

// One field of the detail line. A null pattern leaves the value as it comes, and an empty column
// name makes a field that Detail_Format fills.
Control cell(const char* name, int left, int width, const char* column, const char* pattern, bool rightAligned)
{
    Control c = field(QString::fromLatin1(name), left, 0, width, 180, QString::fromLatin1(column), 8);
    if (pattern) c.format(QString::fromLatin1(pattern));
    if (rightAligned) c.right();
    return c;
}

// A field without a data column, filled by ReportFooter_Format. Its left edge is chosen to match
// the detail column it sums up: 7740 for txtFF, 9180 for txtFFBal.
Control footerField(const char* name, int left, int top, const char* pattern)
{
    return field(QString::fromLatin1(name), left, top, 1350, 180, {}, 8).format(QString::fromLatin1(pattern)).right();
}

// Works on its own copy of the list and overrides whatever size the controls were created with.
std::vector<Control> withFont(std::vector<Control> controls, double points)
{
    for (Control& c : controls) c.font.size = points;
    return controls;
}

} // namespace

LayoutDescription rptSummary::describe()
{
    std::vector<Control> footer = page_frame::PageFooterControls(kFrameWidth, 4770, true);
    // In the two life columns a blue year field, 630 wide, lies over the left part of the
    // 1350-wide life field. The life is right-aligned, so the two read side by side: the year new
    // beside the useful life, the replacement year beside the remaining life.
    return {QStringLiteral("rptSummary"), 11520, {
        report::section(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 2250,
                page_frame::ReportHeaderControls(kFrameWidth)),
        report::section(SectionKind::PageHeader, QStringLiteral("PageHeader"), 0).hidden(),
        report::section(SectionKind::GroupHeader, QStringLiteral("GroupPageHeader"), 930, {
            heading("Label15", 0, 900, 540, "ACCOUNT"), heading("Label3", 0, 900, 720, "NUMBER"),
            heading("Label9", 990, 2340, 720, "COMPONENT", true),
            heading("Label16", 3420, 1350, 360, "ESTIMATED"), heading("Label18", 3420, 1350, 540, "REPLACEMENT"),
            heading("Label10", 3420, 1350, 720, "COST"),
            heading("Label20", 4860, 1350, 360, "ESTIMATED"), heading("Label21", 4860, 1350, 540, "USEFUL"),
            heading("Label19", 4860, 1350, 720, "LIFE (1)"),
            heading("Label23", 6300, 1350, 360, "ESTIMATED"), heading("Label24", 6300, 1350, 540, "REMAINING"),
            heading("Label22", 6300, 1350, 720, "LIFE (2)"),
            heading("Label28", 7740, 1350, 180, "ESTIMATED"), heading("Label26", 7740, 1350, 360, "BEGINNING"),
            heading("Label27", 7740, 1350, 540, "FUND"), heading("Label25", 7740, 1350, 720, "BALANCE"),
            heading("Label33", 9180, 1350, 0, "ESTIMATED"), heading("Label32", 9180, 1350, 180, "NECESSARY"),
            heading("Label30", 9180, 1350, 360, "BALANCE ON"), heading("Label31", 9180, 1350, 540, "COMPONENT"),
            heading("Label29", 9180, 1350, 720, "FUNDING BASIS")}).repeated(),
        report::section(SectionKind::Detail, QStringLiteral("Detail"), 225, {
            cell("txtAccountNumber", 0, 900, "AccountNumber", nullptr, true),
            // A name longer than its box wraps and the row grows with it.
            cell("txtComponent", 990, 2340, "Component", nullptr, false).grow(),
            cell("txtEstReplacementCost", 3420, 1350, "EstReplacementCost", "$#,##0", true),
            cell("txtEstUsefulYears", 4860, 1350, "EstUsefulYears", "#,##0", true),
            cell("txtYearNew", 4860, 630, "YearNew", "0", false).color(kBlue),
            cell("txtEstRemainYears", 6300, 1350, "EstRemainYears", "#,##0", true),
            cell("txtYearReplace", 6300, 630, "", "0", false).color(kBlue),
            cell("txtFF", 7740, 1350, "", "$#,##0", true),
            cell("txtFFBal", 9180, 1350, "", "$#,##0", true),
            report::dataControl().hidden()}),
        report::section(SectionKind::GroupFooter, QStringLiteral("GroupPageFooter"), 630, {
            line(QStringLiteral("Line3"), 90, 90, kFrameWidth, 90),
            label(QStringLiteral("Label34"), 180, 180, 5490, 180,
                  QStringLiteral("NOTES:  (1) - Date in blue represents Date Component was NEW"), 8).color(kBlue),
            label(QStringLiteral("Label35"), 180, 360, 5490, 180,
                  QStringLiteral("               (2) - Date in blue represents Date Component should be replaced"), 8)
                .color(kBlue)}),
        report::section(SectionKind::PageFooter, QStringLiteral("PageFooter"), 480, withFont(footer, 8)),
        report::section(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 630, {
            line(QStringLiteral("Line1"), 90, 90, kFrameWidth, 90).hidden(),
            label(QStringLiteral("Label36"), 2070, 180, 1170, 180, QStringLiteral("TOTALS:"), 8).bold().right(),
            field(QStringLiteral("Field1"), 3420, 180, 1350, 180, QStringLiteral("EstReplacementCost"), 8)
                .grandTotal().format(QStringLiteral("$#,##0")).right(),
            footerField("txtSumFF", 7740, 180, "$#,##0"),
            footerField("txtSumFFBal", 9180, 180, "$#,##0"),
            label(QStringLiteral("Label37"), 630, 450, 2610, 180, QStringLiteral("Percent Funded:"), 8).bold().right(),
            footerField("txtPercentFunded", 3420, 450, "0.0%")}),
    }};
}

rptSummary::rptSummary() : Report(describe())
{
    onFormat(QStringLiteral("Detail"), [this] { Detail_Format(); });
    onFormat(QStringLiteral("ReportFooter"), [this] { ReportFooter_Format(); });
    onFormat(QStringLiteral("PageFooter"), [this] { PageFooter_Format(); });
}

void rptSummary::ReportStart()
{
    page_frame::LoadLogo(*this);
    // The totals are members that outlive a run, so without this a second run would add to the
    // sums of the first.
    curTotalFF = 0;
    curTotalFFBal = 0;
}

void rptSummary::Detail_Format()
{
    try {
        DataControl& data = dataControl();
        const QVariant cost = data.Fields(QStringLiteral("EstReplacementCost"));
        const QVariant useful = data.Fields(QStringLiteral("EstUsefulYears"));
        const QVariant remain = data.Fields(QStringLiteral("EstRemainYears"));
        const QVariant yearNew = data.Fields(QStringLiteral("YearNew"));

        // A row without cost or lives, or with no useful life, has no derived figures: they print empty and
        // count nothing towards the totals.
        const bool computable = !vb::IsNull(cost) && !vb::IsNull(useful) && !vb::IsNull(remain) && vb::CInt(useful) != 0;
        // The zero test on the useful life guards the division below, and the Null tests come
        // before it because it converts the value.
        if (computable) {
            const std::int16_t remaining = vb::CInt(remain);
            // Years already used up. A remaining life longer than the useful life gives a negative
            // age, and with it a negative fully funded amount that lowers the total.
            const std::int16_t age = std::int16_t(vb::CInt(useful) - remaining);
            // The cost spread evenly over the useful life. For a cost of 10,000, a useful life of
            // 20 and 5 years remaining, this is 500 a year; the age is 15, so 7,500 should be
            // saved by now and 2,500 is still to come. Both products use the same rounded yearly
            // figure.
            const vb::Currency annualNeed = vb::Currency::fromDouble(vb::CDbl(cost) / vb::CDbl(useful));
            const vb::Currency fullyFunded = annualNeed * int(age);
            const vb::Currency fundingBasis = annualNeed * int(remaining);
            // Summed here rather than by the layout, since these amounts exist in no data column.
            // The cost total in Field1 is bound to its column instead, so it can include the cost
            // of a row that adds nothing here.
            curTotalFF += fullyFunded;
            curTotalFFBal += fundingBasis;
            control(QStringLiteral("txtFFBal")).setValue(QVariant::fromValue(fundingBasis));
            control(QStringLiteral("txtFF")).setValue(QVariant::fromValue(fullyFunded));
        } else {
            // Both fields are unbound, so they are emptied explicitly instead of keeping the
            // amounts of an earlier row.
            control(QStringLiteral("txtFFBal")).setValue(QVariant());
            control(QStringLiteral("txtFF")).setValue(QVariant());
        }
        // Independent of the figures above: it needs only the year new and the useful life, so a
        // row without a cost can still show it. New in 2010 with a life of 20 years gives 2030.
        control(QStringLiteral("txtYearReplace"))
            .setValue(vb::IsNull(yearNew) || vb::IsNull(useful) ? QVariant()
                                                                 : QVariant(vb::CLng(yearNew) + vb::CLng(useful)));
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(Name() + QStringLiteral(":Detail_Format"), e);
    }
}

void rptSummary::ReportFooter_Format()
{
    try {
        // Only the first row of this type is read, and its Year1 value serves as the starting
        // balance. If reading it raises an error, the handler below reports it and none of the
        // three footer fields is set by this method.
        db::Recordset rs = gcnData.OpenRecordset(QStringLiteral("SELECT Year1 FROM ReserveOutput WHERE Type = 3"));
        rs.MoveFirst();
        // The numerator of the percentage. A balance of 30,000 against a fully funded total of
        // 40,000 is stored as 0.75 and prints as 75.0%.
        const vb::Currency startingBalance = vb::CCur(rs.value(QStringLiteral("Year1")));
        rs.Close();
        // Without a fully funded balance there is no percent funded: the field stays empty.
        control(QStringLiteral("txtPercentFunded"))
            .setValue(curTotalFF == vb::Currency() ? QVariant()
                                                   : QVariant(startingBalance.toDouble() / curTotalFF.toDouble()));
        // Both sums are complete at this point because the report footer follows the last detail
        // row.
        control(QStringLiteral("txtSumFF")).setValue(QVariant::fromValue(curTotalFF));
        control(QStringLiteral("txtSumFFBal")).setValue(QVariant::fromValue(curTotalFFBal));
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(Name() + QStringLiteral(":ReportFooter_Format"), e);
    }
}

void rptSummary::PageFooter_Format() { page_frame::SetPageNumber(*this); }
