// The main window's Print Reports command.
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"

#include "core/core.h"
#include "reports/reports.h"

void MainMenu::mnuPrint_Click()
{
    // The Reports window is modal; the window's Activate runs again once it has closed, keeping any edit.
    gintReturn = ShowReports(QStringLiteral("MainMenu")) ? -1 : 0;
    ActivateMainMenu();
}
