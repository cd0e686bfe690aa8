/*
 * Configures SummaryRows for the fifteen year columns that subYearlySummary lays out.
 */
#include "report_layouts/subYSData.h"

subYSData::subYSData() : SummaryRows(QStringLiteral("subYSData"), 14610, 15) {}
