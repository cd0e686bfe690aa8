#pragma once
// Reading the numbers of the main window's fields back for a save. A field shows its value formatted
// ("$1,250.00", "($1,250.00)", "3.50%", "1,200"); the user may type it that way or as a plain number. A text
// that is no number, or one too large for its column, is refused with a message naming the field, so the
// edit stays open with what was typed.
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

enum class FieldNumberProblem { None, NotANumber, TooLarge, NotAYear, OutOfRange };

// The values a field may hold beyond its column's range, as the stored value (a rate as its fraction), and
// how the refusal names them: "must be a whole number from 1 to 32,767.".
struct FieldNumberRange {
    double low;
    double high;
    bool whole;        // only whole numbers
    QString wording;
};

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

// The value of the box, or nothing after the refusal was shown (warning, OK, titled gstrMsgTitle) and the
// focus was put into the box.
std::optional<QVariant> ReadFieldNumber(QLineEdit* box, FieldNumberKind kind, const QString& description);
std::optional<QVariant> ReadFieldNumber(QLineEdit* box, FieldNumberKind kind, const QString& description,
                                        const FieldNumberRange& range);
