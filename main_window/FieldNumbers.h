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
};

enum class FieldNumberProblem { None, NotANumber, TooLarge };

struct FieldNumber {
    QVariant value;  // money as vb::Currency, rates and numbers as double, whole numbers as int
    FieldNumberProblem problem = FieldNumberProblem::None;
};

// The value a field's text stands for, or the reason it stands for none.
FieldNumber ParseFieldNumber(const QString& text, FieldNumberKind kind);

// The message that refuses the text of the field named by description; empty for no problem.
QString FieldNumberMessage(FieldNumberProblem problem, const QString& description, const QString& text);

// The value of the box, or nothing after the refusal was shown (warning, OK, titled gstrMsgTitle) and the
// focus was put into the box.
std::optional<QVariant> ReadFieldNumber(QLineEdit* box, FieldNumberKind kind, const QString& description);
