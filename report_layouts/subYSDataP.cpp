/*
 * Configures SummaryRows for the ten year columns that subYearlySummaryP lays out.
 */
#include "report_layouts/subYSDataP.h"

subYSDataP::subYSDataP() : SummaryRows(QStringLiteral("subYSDataP"), 10530, 10) {}
