#pragma once
// Printing laid-out pages on a QPrinter: the page fills the paper (full page), scaled from twips to the
// printer's resolution, so the printer's margins never move the layout.
#include "platform/report/Page.h"

#include <QString>
#include <vector>

class QPrinter;
class QWidget;

namespace report {

// Pages `fromPage` to `toPage` (1-based; 0 for all) on a printer that is set up already; raises 482 when the
// printer cannot be started, when the print server refuses the job and when the job cannot be finished.
void printPages(const std::vector<Page>& pages, const PaperSize& paper, QPrinter& printer, const QString& title,
                int fromPage = 0, int toPage = 0);
// The printer dialog first when `showDialog`, else the default printer. False when the user cancels, and
// when no printer is available, the printer cannot be started or the job is refused (the user is told so first).
bool printWithPrinter(const std::vector<Page>& pages, const PaperSize& paper, const QString& title, bool showDialog,
                      QWidget* parent = nullptr);

} // namespace report
