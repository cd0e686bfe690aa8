#pragma once
// Reading the numbers of the main window's fields back for a save. A field shows its value formatted
// ("$1,250.00", "($1,250.00)", "3.50%", "1,200"); the user may type it that way or as a plain number. A text
// that is no number, or one too large for its column, is refused with a message naming the field, so the
// edit stays open with what was typed.
#include "engine/engine.h"

#include <QString>
#include <QVariant>
#include <optional>

class QLineEdit;

// What a field's column holds.
enum class FieldNumberKind {
    Money,     // currency: "$1,250.00", "(1,250.00)" negative; empty is 0
    Rate,      // a percentage, stored as a fraction: "3.50%" 0.035; empty is 0
    Count,     // a 32-bit whole number, rounded: "1,200"; empty is 0
    Whole16,   // a 16-bit whole number (years, sequence numbers); empty is Null
    Number,    // a double (account numbers); empty is Null
    Year,      // a year of up to four digits, nothing else: "1995"; empty is Null
};

enum class FieldNumberProblem { None, NotANumber, TooLarge, NotAYear, OutOfRange, NotWhole };

// The values a field may hold beyond its column's range, as the stored value (a rate as its fraction), and
// how the refusal names them: "must be a whole number from 1 to 32,767.".
struct FieldNumberRange {
    double low;
    double high;
    bool whole;        // only whole numbers
    QString wording;
};

// The limits of the main window's number fields, checked where values enter: by the save's reading of the
// fields and by the formatting of a field the user leaves.
namespace field_limits {
// The largest figure the thirty years of the projection may reach, either way: the largest that every back end
// keeps to the last of its four places, so that every report prints it to the cent (the engine refuses a
// projection that grows beyond it).
constexpr double ProjectionLimit = double(kLargestFigureDollars);
// An amount a field takes: no more than a figure of the projection, which starts from it.
constexpr double MoneyLimit = ProjectionLimit;
constexpr int ProjectionYears = 30;
// The earliest year a component can have been new, and how far after the study year a planned one can be.
constexpr int EarliestYearNew = 1800;
constexpr int YearsPlannedAhead = 5;
} // namespace field_limits

// Any amount of money a field takes.
const FieldNumberRange& MoneyRange();
// A rate the projection compounds for thirty years: 0% to 100% a year.
const FieldNumberRange& RateRange();
// The number of units: a 16-bit count of at least one.
const FieldNumberRange& UnitsRange();
// The useful years of a component: 1 to 999, what its field holds.
const FieldNumberRange& UsefulYearsRange();
// The year a component was new: from 1800 to a few years after the study's fiscal year.
FieldNumberRange YearNewRange(int studyYear);
// A replacement cost that thirty years of the study's inflation keep within the projection's figures.
FieldNumberRange ReplacementCostRange(double inflationRate);

struct FieldNumber {
    QVariant value;  // money as vb::Currency, rates and numbers as double, whole numbers as int
    FieldNumberProblem problem = FieldNumberProblem::None;
};

// The value a field's text stands for, or the reason it stands for none.
FieldNumber ParseFieldNumber(const QString& text, FieldNumberKind kind);

// The message that refuses the text of the field named by description; empty for no problem. The range's
// wording is used for OutOfRange.
QString FieldNumberMessage(FieldNumberProblem problem, const QString& description, const QString& text,
                           const QString& rangeWording = {});

// The value as ParseFieldNumber reads it, refused as OutOfRange when it lies outside the range (an empty
// field reads 0 here, or Null for the kinds where it is Null, which no range refuses).
FieldNumber ParseFieldNumber(const QString& text, FieldNumberKind kind, const FieldNumberRange& range);

// What a display of the stored record put into a box: the stored value, with the text the box showed for it.
// A box that still shows exactly that text when the record is saved gives the stored value back unchanged
// (a rate of 3.125% shown as "3.13%" stays 3.125%); any other text is read as typed. Forgotten when the box
// is given no stored value (a Null, a new record).
void RememberShownValue(QLineEdit* box, const QVariant& stored);
void ForgetShownValue(QLineEdit* box);

// The value of the box, or nothing after the refusal was shown (warning, OK, titled gstrMsgTitle) and the
// focus was put into the box.
std::optional<QVariant> ReadFieldNumber(QLineEdit* box, FieldNumberKind kind, const QString& description);
std::optional<QVariant> ReadFieldNumber(QLineEdit* box, FieldNumberKind kind, const QString& description,
                                        const FieldNumberRange& range);
