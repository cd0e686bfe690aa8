/*
 * Recolours a copy of the window's palette in its active, inactive and disabled groups, then sets
 * it in one step; roles not named here, such as the base and text of fields, keep what the window
 * had.
 */
#include "platform/forms/LightScheme.h"

#include <QPalette>
#include <QWidget>

namespace vb {

void UseLightScheme(QWidget* window, const QColor& windowColour)
{
    QPalette palette = window->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor text = group == QPalette::Disabled ? QColor(110, 110, 110) : QColor(Qt::black);
        palette.setColor(group, QPalette::Window, windowColour);
        // Tab pages, frames and buttons are drawn from the button colour.
        palette.setColor(group, QPalette::Button, QColor(240, 240, 240));
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::ButtonText, text);
    }
    window->setPalette(palette);
}

} // namespace vb
