#include "platform/forms/FlatComboStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QStyleOption>

namespace vb {

FlatComboStyle* FlatComboStyle::instance()
{
    static FlatComboStyle* style = [] {
        auto* s = new FlatComboStyle;
        s->setParent(qApp);
        return s;
    }();
    return style;
}

void FlatComboStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    if (element != PE_PanelButtonCommand || !qobject_cast<const QComboBox*>(widget)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // The box of a combo box that is not editable: the colour as it is, in a text box's frame.
    painter->fillRect(option->rect.adjusted(1, 1, -1, -1), option->palette.button());
    QStyleOptionFrame frame;
    frame.QStyleOption::operator=(*option);
    frame.lineWidth = 1;
    frame.midLineWidth = 0;
    frame.state = option->state | State_Sunken;
    QProxyStyle::drawPrimitive(PE_FrameLineEdit, &frame, painter, widget);
}

} // namespace vb
