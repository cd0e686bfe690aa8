#pragma once
// The pagination of a run: one Paginator per top-level run lays out the layout and every sub-report in
// it onto the same pages, in one pass; page-count fields are filled in afterwards.
#include "platform/report/Page.h"
#include "platform/report/Report.h"

#include <QFontMetricsF>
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
    std::unordered_map<const Control*, ControlStyle> m_styles;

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
    bool m_inPageFrame = false;
};

} // namespace report
