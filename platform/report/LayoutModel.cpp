/*
 * Works out the text a control prints and builds the controls and sections that layout tables are
 * made of. The control builders go through make() for the kind, name and box, then set only what
 * their kind adds; other members keep their header defaults.
 */
#include "platform/report/LayoutModel.h"

#include "platform/vb/Format.h"

namespace report {

// Ignores `visible`, so callers must check it; kinds other than label and field give a null
// string.
QString Control::printedText() const
{
    if (kind == ControlKind::Label) return caption;
    if (kind != ControlKind::Field) return {};
    if (!m_hasValue) return m_text;
    return vb::Format(m_value, outputFormat);
}

namespace {
Control make(ControlKind kind, const QString& name, int left, int top, int width, int height)
{
    Control c;
    c.kind = kind;
    c.name = name;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    return c;
}
} // namespace

Control label(const QString& name, int left, int top, int width, int height, const QString& caption,
              double fontSize)
{
    Control c = make(ControlKind::Label, name, left, top, width, height);
    c.caption = caption;
    c.font.size = fontSize;
    return c;
}

Control field(const QString& name, int left, int top, int width, int height, const QString& column,
              double fontSize)
{
    Control c = make(ControlKind::Field, name, left, top, width, height);
    // Set even when `column` is empty, so an unbound field shows by its empty dataField, not by
    // this name.
    c.dataControl = QStringLiteral("DataControl1");
    c.dataField = column;
    c.font.size = fontSize;
    return c;
}

Control line(const QString& name, int x1, int y1, int x2, int y2)
{
    // The box is normalised while the end points keep their given order: (500,300) to (100,300)
    // gives left 100, top 300, width 400, height 0.
    Control c = make(ControlKind::Line, name, std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1),
                     std::abs(y2 - y1));
    c.x1 = x1;
    c.y1 = y1;
    c.x2 = x2;
    c.y2 = y2;
    return c;
}

Control shape(const QString& name, int left, int top, int width, int height)
{
    return make(ControlKind::Shape, name, left, top, width, height);
}

Control image(const QString& name, int left, int top, int width, int height)
{
    return make(ControlKind::Image, name, left, top, width, height);
}

Control subReport(const QString& name, int left, int top, int width, int height)
{
    return make(ControlKind::SubReport, name, left, top, width, height);
}

Control pageBreak(const QString& name, int top)
{
    // printSection splits at `top`: controls with a smaller top print before the break.
    return make(ControlKind::PageBreak, name, 0, top, 360, 90);
}

Control dataControl(const QString& name)
{
    Control c = make(ControlKind::Data, name, 0, 0, 0, 0);
    c.visible = false;
    return c;
}

Section section(SectionKind kind, const QString& name, int height, std::vector<Control> controls)
{
    Section s;
    s.kind = kind;
    s.name = name;
    s.height = height;
    // Order is kept; it decides between sub-reports and page breaks with equal tops, which
    // printSection sorts stably.
    s.controls = std::move(controls);
    return s;
}

} // namespace report
