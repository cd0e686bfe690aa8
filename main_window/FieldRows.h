#pragma once
// Building blocks of the main window's tabs: a column of caption labels (right-aligned, each the buddy of
// its field) beside their fields, in a grid. Sizes are given in twips, as the window was designed.
#include <QString>

class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;
namespace vb {
class Form;
}

namespace main_window {

constexpr int FieldHeightTwips = 285;

int Px(int twips);

enum class Align { Left, Right };

// A registered text box of the given width; numbers are right-aligned, text columns left-aligned.
QLineEdit* NewTextBox(vb::Form& form, QWidget* parent, const char* name, int widthTwips, Align align = Align::Right);
// A registered caption label, right-aligned, in the window's (bold) font.
QLabel* NewCaption(vb::Form& form, QWidget* parent, const QString& caption, const char* name = nullptr);

// Appends one row to the grid: the caption in column 0 and the field in column 1, the caption the buddy
// of the field. Returns the caption label.
QLabel* AddFieldRow(vb::Form& form, QGridLayout* grid, QWidget* parent, const QString& caption, QWidget* field,
                    const char* labelName = nullptr);

// A label's colour as 0x00BBGGRR.
void SetForeColor(QWidget* widget, unsigned colour);

} // namespace main_window
