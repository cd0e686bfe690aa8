#pragma once
// The layout model of a banded report: plain data. A layout description names the layout, gives its print
// width and its sections in order; each section holds its controls in order. Every length is in twips
// (1/1440 inch); a control's position is measured from the top-left corner of its section.
#include "platform/forms/Colors.h"

#include <QImage>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace report {

class Report;
class DataControl;

// Section kinds, numbered as the layouts store them.
enum class SectionKind {
    ReportHeader = 0, // once, first
    ReportFooter = 1, // once, last
    PageHeader = 2,   // top of every page
    PageFooter = 3,   // bottom of every page
    GroupHeader = 4,  // before each group (a group without grouping column spans the whole report)
    GroupFooter = 5,  // after each group; footers pair with headers from the inside out
    Detail = 6,       // once per row of the data control's query (once when the layout has no data)
};

// New-page setting of a section (the stored numbers).
enum class NewPage { None = 0, Before = 1, After = 2, BeforeAfter = 3 };

// Whether a group header prints again at the top of every later page while its group lasts. A group
// without grouping column lasts until the layout ends, so its header also tops a page that holds only the
// report footer.
enum class Repeat { None = 0, OnPage = 1 };

enum class ControlKind { Label, Field, Line, Shape, Image, SubReport, PageBreak, Data };

// Alignment codes as stored: 0 left, 1 right, 2 centre.
enum class Alignment { Left = 0, Right = 1, Center = 2 };

enum class SummaryKind { None, GrandTotal, SubTotal, PageCount };
enum class SummaryFunction { Sum, Count };

// Image size modes: 0 clip (picture at its own size, cut at the box), 1 stretch, 2 zoom (fitted whole into
// the box, proportions kept).
enum class SizeMode { Clip = 0, Stretch = 1, Zoom = 2 };
// Picture alignment inside an image's box.
enum class PictureAlignment { TopLeft = 0, TopRight = 1, Center = 2, BottomLeft = 3, BottomRight = 4 };

// A font as a layout names it. The family is mapped to an installed face when text is measured and
// painted ("Arial" and "MS Sans Serif" to Liberation Sans, "Times ..." faces to Liberation Serif).
struct Font {
    QString name = QStringLiteral("Arial");
    double size = 10; // points; fractions allowed (14.5)
    bool bold = false;
    bool italic = false;
};

// One control. Which members matter depends on the kind; the others stay at their defaults.
struct Control {
    ControlKind kind = ControlKind::Label;
    QString name;
    int left = 0, top = 0, width = 0, height = 0; // twips; a line uses x1..y2 instead
    bool visible = true;                          // an invisible control never prints but can be set

    // Label and field
    QString caption;                 // label: the printed text
    QString dataControl;             // field: the data control it reads ("DataControl1")
    QString dataField;               // field: the bound column; empty for an unbound field
    QString outputFormat;            // field: the pattern of vb::Format ("$#,##0.00")
    Font font;
    Alignment alignment = Alignment::Left;
    vb::OleColor foreColor = 0;      // 0x00BBGGRR: 0 black, 255 red
    bool wordWrap = true;            // long texts wrap at blanks inside the width
    bool canGrow = false;            // field: the section grows to the wrapped text
    SummaryKind summaryKind = SummaryKind::None;
    SummaryFunction summaryFunction = SummaryFunction::Sum;
    QString summaryGroup;            // sub-total: the group header whose group it covers
    bool money = false;              // field: its column holds money whatever kind the query reports (a sum):
                                     // printed and summed from the exact amount, not from a double's digits

    // Line: end points from the section's corner.
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int lineWidth = 15;              // twips (one screen pixel)

    // Image
    QImage picture;                  // loaded at run time; empty prints nothing
    SizeMode sizeMode = SizeMode::Clip;
    PictureAlignment pictureAlignment = PictureAlignment::TopLeft;

    // Sub-report: the child layout it prints, attached at run time. The control owns it with whoever
    // else still holds it.
    std::shared_ptr<Report> report;

    // Page break: an inactive break is skipped.
    bool enabled = true;

    // Data control: connection and query (set before the run), rows read by the hooks.
    std::shared_ptr<DataControl> data;

    // Field text and value. A field prints its value through the output format once a value is set (by
    // the bound column, a summary or a hook); otherwise it prints its text as set. A Null value prints as
    // an empty text. Unbound values persist from one instance of the section to the next.
    QString text() const { return m_text; }
    void setText(const QString& text) { m_text = text; m_value = {}; m_hasValue = false; }
    QVariant value() const { return m_hasValue ? m_value : QVariant(m_text); }
    void setValue(const QVariant& value) { m_value = value; m_hasValue = true; }
    bool hasValue() const { return m_hasValue; }
    // The text this control prints now (label caption, or field text/value through its format).
    QString printedText() const;

    // Chained settings for declarative tables: field("txtCost", ...).format("$#,##0.00").right()
    Control& hidden() { visible = false; return *this; }
    Control& bold(bool on = true) { font.bold = on; return *this; }
    Control& fontSize(double points) { font.size = points; return *this; }
    Control& fontName(const QString& family) { font.name = family; return *this; }
    Control& right() { alignment = Alignment::Right; return *this; }
    Control& center() { alignment = Alignment::Center; return *this; }
    Control& format(const QString& pattern) { outputFormat = pattern; return *this; }
    Control& color(vb::OleColor c) { foreColor = c; return *this; }
    Control& grow(bool on = true) { canGrow = on; return *this; }
    Control& grandTotal(SummaryFunction f = SummaryFunction::Sum)
    { summaryKind = SummaryKind::GrandTotal; summaryFunction = f; return *this; }
    Control& subTotal(const QString& groupHeader, SummaryFunction f = SummaryFunction::Sum)
    { summaryKind = SummaryKind::SubTotal; summaryFunction = f; summaryGroup = groupHeader; return *this; }
    Control& pageCount() { summaryKind = SummaryKind::PageCount; return *this; }
    Control& asMoney() { money = true; return *this; }
    Control& withText(const QString& t) { setText(t); return *this; }
    Control& sized(SizeMode mode) { sizeMode = mode; return *this; }
    Control& inactive() { enabled = false; return *this; }

private:
    QString m_text;
    QVariant m_value;
    bool m_hasValue = false;
};

// Builders of the declarative tables. Fonts default to Arial 10, left-aligned.
Control label(const QString& name, int left, int top, int width, int height, const QString& caption,
              double fontSize = 10);
// A field bound to `column` of DataControl1 (empty column: unbound).
Control field(const QString& name, int left, int top, int width, int height, const QString& column = {},
              double fontSize = 10);
Control line(const QString& name, int x1, int y1, int x2, int y2);
Control shape(const QString& name, int left, int top, int width, int height);
Control image(const QString& name, int left, int top, int width, int height);
Control subReport(const QString& name, int left, int top, int width, int height);
Control pageBreak(const QString& name, int top);
// A data control: never printed; its query is set before the run.
Control dataControl(const QString& name = QStringLiteral("DataControl1"));

struct Section {
    QString name;                 // its format hook is named after it ("Detail" -> Detail_Format)
    SectionKind kind = SectionKind::Detail;
    int height = 0;               // twips
    bool visible = true;          // an invisible section prints nothing
    QString groupColumn;          // group header: the column whose change starts a new group; empty: whole report
    Repeat repeat = Repeat::None; // group header only
    NewPage newPage = NewPage::None;
    // Detail: this instance goes on to the next page together with the section printed after it, when
    // that one does not fit below it (a heading with its first paragraph). Hooks set it per instance.
    bool keepWithNext = false;
    // Group footer: the section needs its own height free below the last line of its group, sub-reports
    // in it and all; else it starts the next page and takes that last line along (a table's closing rows
    // never stand apart from the table).
    bool keepTogether = false;
    std::vector<Control> controls;

    Section& hidden() { visible = false; return *this; }
    Section& repeated() { repeat = Repeat::OnPage; return *this; }
    Section& together() { keepTogether = true; return *this; }
    Section& groupOn(const QString& column) { groupColumn = column; return *this; }
    Section& pageAfter() { newPage = NewPage::After; return *this; }
    Section& pageBefore() { newPage = NewPage::Before; return *this; }
};

Section section(SectionKind kind, const QString& name, int height, std::vector<Control> controls = {});

// A stored layout: copied into every new instance, so no run changes it.
struct LayoutDescription {
    QString name;        // rptComponentList, subYSData, ...
    int printWidth = 0;  // twips: the width of the printed band
    std::vector<Section> sections;
};

} // namespace report
