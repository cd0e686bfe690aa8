#pragma once
// The report layouts by class name: a fresh instance of the named layout, for the report preparation and for
// the blocks of the full report.
#include "platform/report/Report.h"

#include <QString>
#include <memory>

// A new instance of the layout class; nullptr when the program has no layout of that name.
std::unique_ptr<report::Report> CreateLayout(const QString& layout);
