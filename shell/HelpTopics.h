#pragma once
// The help collection's topics: the help context numbers the windows carry, and how help finds a window's page.
// (SetHelpFile and rtnHelpContents are declared in shell/shell.h.)
#include <QString>

class QWidget;

// Help context numbers of the windows that carry theirs in their design; the main window, its fields and the
// association window take theirs from the field rules. Each names a topic of the help collection.
enum HelpContextNumber : int {
    HelpMainWindow = 1000,
    HelpReserveSummary = 1010,
    HelpReserveDetail = 1020,
    HelpExpenseItems = 1030,
    HelpDuesCalculator = 1040,
    HelpAssociations = 1100,
    HelpSearchScreen = 1200,
    HelpReportsWindow = 1300,
    HelpReportPreview = 1310,
    HelpConfigureDatabase = 1400,
    HelpAbout = 1500,
};

// "Press 'F1' for help on this Form or Highlighted Field" when there is a help file; empty otherwise.
QString HelpStatusText();
// The page of the help collection whose contents page lists that help context number; empty when none does.
QString HelpTopicPage(const QString& contentsPage, int helpContextID);
// The help context number help opens at for the window: its focused field's, else the window's own; 0 for none.
int HelpContextOfWindow(QWidget* window);
