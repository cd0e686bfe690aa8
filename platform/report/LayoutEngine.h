#pragma once
// The pagination of a run: one Paginator per top-level run lays out the layout and every sub-report in
// it onto the same pages, in one pass; page-count fields are filled in afterwards.
#include "platform/report/Page.h"
#include "platform/report/Report.h"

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
    void placeStatic(Frame& f, Section& s, const std::vector<const Control*>& controls, double y0,
                     int localTop, std::vector<PageItem>& out);
    void placeText(const Control& c, const QString& sectionName, double x, double y, int height,
                   std::vector<PageItem>& out, bool countPages);
    void ensureRoom(double height);
    void newPage();
    void finishPage();
    void bindFields(Frame& f, Section& s);
    double grownHeight(const Section& s) const;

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
