#pragma once
// What the main window folder offers the rest of the system: the main window itself, the current association
// and tab, the per-tab recordsets, and record navigation.
#include "platform/db/Recordset.h"

#include <QString>
#include <cstdint>

enum class WriteKind;

class MainMenu;

// The main window, loaded by the first use (as the first touch of a window loaded it on the old platform);
// it stays loaded for the whole run.
MainMenu* MainMenuForm();

// Runs the main window's Activate steps. The window does not run them on every activation by the desktop
// (that happens again after every message box); start-up showing it and every window of the program that
// hands the focus back to it (About, Search, Reports) call this instead.
void ActivateMainMenu();

// ---- Current association and tab ----
// AssociationID of the association chosen in the main window's selector; written only by the selector.
extern std::int32_t glngAssociationID;
// Name of the association last picked in the selector this run; empty until the first pick.
extern QString gstrAssociationName;
// The main window's tab on show (0 Reserve Summary, 1 Reserve Detail, 2 Expense Items, 3 Dues Calculator);
// also its record-mode slot.
extern std::int16_t gintTabNumber;

// ---- The tabs' recordsets (the Reserve Summary's is grsReserveParameters of the data layer) ----
extern db::Recordset grsReserveStudy;   // the study year's components of the association, by Sequence
extern db::Recordset grsExpenseItems;   // the study year's expense items of the association, by ExpenseItem
// The picked association's row (the selector) or the whole list (the association window).
extern db::Recordset grsAssociations;
// Lets go of the program-wide recordsets (these three, the Reserve Summary's and the main window's own
// reference to it) at the end of the program, so that none is left for exit() to destroy after what it
// depends on.
void ReleaseProgramRecordsets();

// ---- What saving and reporting need of the current study ----
// Whether the association is in the list (not deleted, here or by another copy, since it was shown).
bool AssociationListed(db::Connection cn, std::int32_t associationID);
// The study year's tables that a showing or a report reads, made where they are missing: the expense items as the
// rollover makes them (the association's copied from the prior year or the template), the components
// (withComponents) empty, as a first component's save makes them. Tables that are there stay as they are. False
// when one could not be made for a reason outside the program: the user was told (the kind's message; window is
// the location of a fault of the program).
bool MakeMissingYearTables(const QString& window, std::int16_t year, bool withComponents, WriteKind told);

// ---- Record navigation ----
enum DataControlAction : std::int16_t {
    DataControlRefresh = 0, // count the records, go to the first, browse mode
    DataControlFirst = 1,
    DataControlPrior = 2,
    DataControlNext = 3,
    DataControlLast = 4,    // go to the last record and count again
};

// Moves the recordset and keeps the slot's position, count, bookmark and record mode (slots 0 to 4). Returns
// "Record n of m" (both "#,##0"), "Record n" when the count is not above 0, or the empty text when the slot
// turned out to be empty. Moving past either end beeps and stays on the end record.
QString DataControl(std::int16_t action, db::Recordset& recordset, std::int16_t slot);
