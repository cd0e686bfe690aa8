#pragma once
// The style of a combo box that has a back colour of its own: its box is filled flat with that colour and framed
// as a text box is, so that a list and a text box in the same state show the same colour (the toolkit's own
// style shades a combo box's box as a button, which makes its colour paler).
#include <QProxyStyle>

namespace vb {

class FlatComboStyle final : public QProxyStyle {
public:
    // One style for every such combo box; it lives as long as the application.
    static FlatComboStyle* instance();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;

private:
    FlatComboStyle() = default;
};

} // namespace vb
