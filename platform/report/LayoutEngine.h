#pragma once
// The pagination of a run: one Paginator per top-level run lays out the layout and every sub-report in
// it onto the same pages, in one pass; page-count fields are filled in afterwards.
#include "platform/report/Page.h"
#include "platform/report/Report.h"

#include <QFontMetricsF>
#include <map>
#include <span>
#include <unordered_map>
#include <vector>

namespace report {

class Paginator {
public:
    explicit Paginator(Report& root);
    std::vector<Page> run();

    int currentPage() const { return m_pageNumber; }

private:
    struct Frame;
    struct PageCountRef {
        size_t page;
        size_t item;
        Control control;
        double x, y;
        QString section;
    };

    void runFrame(Report& report, double x);
    void printSection(Frame& f, Section& s, bool body);
    void placeStatic(Frame& f, Section& s, std::span<const Control* const> controls, double y0, int localTop,
                     std::vector<PageItem>& out);
    void placeText(const Control& c, const QString& sectionName, double x, double y, int height,
                   std::vector<PageItem>& out, bool countPages);
    void ensureRoom(double height);
    bool pageHasContent() const;
    void moveKeptBlockToNewPage();
    void updateKeep(const Frame& f, const Section& s, bool sliced);
    void newPage();
    void finishPage();
    void bindFields(Frame& f, Section& s);
    double grownHeight(const Section& s);

    // What a control's items share (names, font, line details) and its font's measures: looked up once
    // per control, built afresh when a hook changed any of it (items already placed keep the old one).
    struct ControlStyle {
        std::shared_ptr<const ItemStyle> style;
        ControlKind kind = ControlKind::Label;
        Font font;
        const QFontMetricsF* metrics = nullptr;
        double lineSpacing = 0, ascent = 0;
    };
    const ControlStyle& styleOf(const Control& c, const QString& sectionName);
    // The same in a smaller size of the control's font (`halfPoints` of a point), for a text that does not
    // fit its box at its own size.
    const ControlStyle& smallerStyleOf(const Control& c, const QString& sectionName, int halfPoints);
    static void buildStyle(ControlStyle& cs, const Control& c, const QString& sectionName, const Font& font);
    std::unordered_map<const Control*, ControlStyle> m_styles;
    std::map<std::pair<const Control*, int>, ControlStyle> m_smallerStyles;

    Report& m_root;
    PaperSize m_paper;
    std::vector<Page> m_pages;
    std::vector<Frame*> m_frames;  // running layouts, outer first
    std::vector<PageCountRef> m_pageCounts;
    int m_pageNumber = 0;
    double m_y = 0;
    double m_top = 0, m_bottom = 0;
    bool m_pageHasBody = false;
    bool m_breakPending = false;
    size_t m_bodyStart = 0; // first item of the page's body, after the page header and the repeated headers
    double m_bodyTop = 0;   // where that body starts

    // Keeping together: the block that goes on to the next page with the section being placed when that
    // section does not fit. A group header waits for its first detail line (with the headers inside it);
    // the last detail line (with the header of a one-line group, and the footers after it) waits for
    // its group's footer.
    struct Place {
        size_t page = 0, item = 0;
        double y = 0;
    };
    struct Keep {
        const Frame* frame = nullptr; // null: nothing kept
        bool headersOnly = false;     // no detail line since the group header(s)
        Place from;
        // Where each section of the block starts: a repeated group header is not moved, the next page
        // prints it at its top anyway.
        std::vector<std::pair<const Section*, Place>> sections;
    };
    Keep m_keep;
    bool m_moveOnBreak = false; // the section being placed takes the kept block along
    bool m_sectionPlaced = false;
    Place m_sectionStart;
    bool m_inPageFrame = false;
};

} // namespace report
