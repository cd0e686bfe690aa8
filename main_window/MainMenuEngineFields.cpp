/*
 * Lets the projection engine read and write the main window's boxes by field key instead of by
 * widget. Reads turn a date into the engine's fixed form, and writes turn the engine's numbers
 * into the shown form. The association and the component rows go through the program's globals,
 * not through the window.
 */
#include "main_window/MainMenuEngineFields.h"

#include "main_window/MainMenu.h"
#include "main_window/main_window.h"
#include "platform/forms/WriteText.h"
#include "platform/vb/TypedText.h"

#include <QLineEdit>
#include <QProgressBar>

namespace {

// Gives null for a key without a box here; the callers then read an empty string or write nothing.
QLineEdit* box(const MainMenu& w, MainWindowField field)
{
    switch (field) {
    case MainWindowField::FYEndingDate: return w.txtFYEndingDate;
    case MainWindowField::Units: return w.txtUnits;
    case MainWindowField::MonthlyDues: return w.txtMonthlyDues;
    case MainWindowField::MinReserveBalance: return w.txtMinReserveBalance;
    case MainWindowField::BeginningBalance: return w.txtBeginningBalance;
    case MainWindowField::AvgExpenses: return w.txtAvgExpenses;
    case MainWindowField::ReserveBalanceLow: return w.txtReserveBalanceLow;
    case MainWindowField::ReserveBalanceHigh: return w.txtReserveBalanceHigh;
    case MainWindowField::EstMoDues: return w.txtEstMoDues;
    }
    return nullptr;
}

} // namespace

// The engine speaks the program's own forms ("12/31/2010", "$1,234.50"); the fields show the desktop's.
QString MainMenuEngineFields::fieldText(MainWindowField field) const
{
    QLineEdit* edit = box(m_window, field);
    if (!edit) return QString();
    // A date that can't be read falls through and reaches the engine as typed.
    if (field == MainWindowField::FYEndingDate)
        if (const std::optional<QDate> date = vb::ReadTypedDate(edit->text()))
            return date->toString(QStringLiteral("MM/dd/yyyy"));
    // Numbers are read by the engine through UnformatNumber, which reads the desktop's separators itself.
    return edit->text();
}

void MainMenuEngineFields::setFieldText(MainWindowField field, const QString& text)
{
    // The engine's text is parsed with the C locale, whatever the desktop's separators; text that
    // is no number is written unchanged.
    const bool number = vb::ReadTypedNumber(text, QLocale::c()).has_value();
    if (QLineEdit* edit = box(m_window, field)) vb::WriteText(edit, number ? vb::ShownNumber(text) : text);
    // Nothing in this class resets the flag, so it stays set across later searches on the same
    // object.
    if (field == MainWindowField::EstMoDues) estimateWritten = true;
}

void MainMenuEngineFields::setDuesProgress(int value)
{
    m_window.ProgressBar1->setValue(value);
    // Paints at once, since a queued update would wait until the engine returns to the event loop.
    m_window.ProgressBar1->repaint();
}

std::int32_t MainMenuEngineFields::associationID() const { return glngAssociationID; }

void MainMenuEngineFields::replaceReserveStudy(db::Recordset components) { grsReserveStudy = components; }
