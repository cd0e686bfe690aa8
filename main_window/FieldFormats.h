#pragma once
// How the main window shows a field's text again when the user leaves the field: money, percentages, counts,
// whole and plain numbers, dates. Each reading keeps what the user typed when it cannot make a number of it,
// so nothing typed is lost by leaving a field.
#include <QString>
#include <cstdint>

namespace main_window {

enum class FieldFormat {
    Money,               // "$#,##0.00;($#,##0.00)" when the text reads as an amount a money field takes;
                         // other text stays
    CleanedMoney,        // the cleaned number as money; empty gives $0.00, a text without digits empties,
                         // a number beyond the money range stays as typed
    Percent,             // the cleaned number / 100 as "#0.00%;-#0.00%"; empty gives 0.00%
    Count,               // "#,##0;-#,##0" when the text reads as a number; other text stays
    Whole,               // a whole number as "#0"; empty gives 0, other text stays
    PlainNumber,         // a number as plain digits; empty gives 0, other text stays
    PlainNumberOrEmpty,  // as PlainNumber, but 0 empties the field
    Date,                // MM/DD/YYYY through ValidateDate; blanks empty the field, other text stays
};

extern const QString MoneyFieldFormat;
extern const QString PercentFieldFormat;
extern const QString CountFieldFormat;

// The text the field shows after the user left it. Date may write the invalid-date hint to the active
// window's status bar (ValidateDate).
QString FormatFieldText(FieldFormat format, const QString& text);

// A number rounded to 16 bits (halves to even); false when it lies outside -32,768 to 32,767 once rounded.
bool ToInt16(double number, std::int16_t& value);
// The number a text begins with, rounded to 16 bits as ToInt16.
bool LeadingInt16(const QString& text, std::int16_t& value);

} // namespace main_window
