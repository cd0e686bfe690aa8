#include "main_window/FieldRows.h"

#include "platform/forms/Form.h"
#include "platform/forms/Services.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace main_window {

int Px(int twips) { return vb::TwipsToPixels(twips); }

namespace {

// The fields share the window's face without its bold weight.
void plainFont(QWidget* widget)
{
    QFont font = widget->font();
    font.setBold(false);
    widget->setFont(font);
}

} // namespace

QLineEdit* NewTextBox(vb::Form& form, QWidget* parent, const char* name, int widthTwips, Align align)
{
    auto* box = new QLineEdit(parent);
    plainFont(box);
    box->setFixedSize(Px(widthTwips), Px(FieldHeightTwips));
    box->setAlignment((align == Align::Right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    form.addControl(box, QString::fromLatin1(name));
    return box;
}

QLabel* NewCaption(vb::Form& form, QWidget* parent, const QString& caption, const char* name)
{
    auto* label = new QLabel(caption, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (name) form.addControl(label, QString::fromLatin1(name));
    return label;
}

QLabel* AddFieldRow(vb::Form& form, QGridLayout* grid, QWidget* parent, const QString& caption, QWidget* field,
                    const char* labelName)
{
    QLabel* label = NewCaption(form, parent, caption, labelName);
    // A row that holds more than its field (a unit list, a note) has the field inside it as the buddy.
    QWidget* buddy = field;
    if (!qobject_cast<QLineEdit*>(field) && !qobject_cast<QComboBox*>(field))
        if (auto* inner = field->findChild<QLineEdit*>()) buddy = inner;
    label->setBuddy(buddy);
    // Assistive technology looks for a field's caption among the field's siblings only, so a field inside a
    // row of its own would have no name: the caption is its name.
    if (buddy->accessibleName().isEmpty()) buddy->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    const int row = grid->count() == 0 ? 0 : grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1, Qt::AlignLeft);
    return label;
}

void SetForeColor(QWidget* widget, unsigned colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    widget->setPalette(palette);
}

} // namespace main_window
