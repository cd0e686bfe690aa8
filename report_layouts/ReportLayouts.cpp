// The report layouts by class name, as the report catalogue and the full report name them.
#include "report_layouts/ReportLayouts.h"
#include "report_layouts/LayoutReport.h"
#include "report_layouts/rptComponentList.h"
#include "report_layouts/rptContributionBreakdown.h"
#include "report_layouts/rptExpenditureDetail.h"
#include "report_layouts/rptExecutiveSummary.h"
#include "report_layouts/rptExpenses.h"
#include "report_layouts/rptFullReport.h"
#include "report_layouts/rptMonthlyDues.h"
#include "report_layouts/rptPercentFunded.h"
#include "report_layouts/rptSummary.h"
#include "report_layouts/rptYearlySummary.h"
#include "report_layouts/rptYearlySummaryP.h"

#include <functional>
#include <map>

// Finds the class name in a table of factories and runs the one it finds, so each call gives a new
// instance that belongs to the caller. Names are compared exactly, letter case included:
// "rptSummary" is found, "rptsummary" is not. A new layout class needs a row here before it can be
// created by name.
std::unique_ptr<report::Report> CreateLayout(const QString& layout)
{
    // Filled once, at the first call, and only read afterwards. The rows hold functions and not
    // layouts, so nothing is constructed until its name is asked for.
    static const std::map<QString, std::function<std::unique_ptr<report::Report>()>> layouts = {
        {QStringLiteral("rptFullReport"), [] { return std::make_unique<rptFullReport>(); }},
        {QStringLiteral("rptYearlySummaryP"), [] { return std::make_unique<rptYearlySummaryP>(); }},
        {QStringLiteral("rptSummary"), [] { return std::make_unique<rptSummary>(); }},
        {QStringLiteral("rptExpenses"), [] { return std::make_unique<rptExpenses>(); }},
        {QStringLiteral("rptYearlySummary"), [] { return std::make_unique<rptYearlySummary>(); }},
        {QStringLiteral("rptMonthlyDues"), [] { return std::make_unique<rptMonthlyDues>(); }},
        {QStringLiteral("rptComponentList"), [] { return std::make_unique<rptComponentList>(); }},
        {QStringLiteral("rptContributionBreakdown"), [] { return std::make_unique<rptContributionBreakdown>(); }},
        {QStringLiteral("rptExpenditureDetail"), [] { return std::make_unique<rptExpenditureDetail>(); }},
        {QStringLiteral("rptPercentFunded"), [] { return std::make_unique<rptPercentFunded>(); }},
        {QStringLiteral("rptExecutiveSummary"), [] { return std::make_unique<rptExecutiveSummary>(); }},
    };
    const auto found = layouts.find(layout);
    if (found == layouts.end()) return nullptr;
    return found->second();
}

// Creates the layout by name and hands it over to a LayoutReport, which owns it from then on. An
// unknown name is passed on as nullptr and never wrapped, since LayoutReport would dereference the
// null pointer at its first use; the caller has to test the result.
std::unique_ptr<PreparedReport> CreateCataloguedLayout(const QString& layout)
{
    std::unique_ptr<report::Report> created = CreateLayout(layout);
    if (!created) return nullptr;
    return std::make_unique<LayoutReport>(std::move(created));
}
