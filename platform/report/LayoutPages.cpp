// Where a layout's sections go: pages, their headers and footers, page breaks and the blocks kept together.
#include "platform/report/LayoutFrame.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <limits>

namespace report {

void Paginator::ensureRoom(double height)
{
    if (!m_pageHasBody || m_y + height <= m_bottom + 0.5) return;
    const Place& from = m_keep.from;
    // The block moves only when something stays behind it and the block and the section fit one page:
    // a group longer than a page breaks where the page ends.
    if (m_moveOnBreak && m_keep.frame && from.page + 1 == m_pages.size() && from.item > m_bodyStart
        && from.y > m_bodyTop + 0.5 && m_y - from.y + height <= m_bottom - m_bodyTop + 0.5)
        moveKeptBlockToNewPage();
    else
        newPage();
}

bool Paginator::pageHasContent() const
{
    return m_pageHasBody && !m_pages.empty() && m_pages.back().items.size() > m_bodyStart;
}

void Paginator::moveKeptBlockToNewPage()
{
    std::vector<PageItem>& old = m_pages.back().items;
    const size_t first = m_keep.from.item;
    std::vector<PageItem> block(std::make_move_iterator(old.begin() + std::ptrdiff_t(first)),
                                std::make_move_iterator(old.end()));
    old.erase(old.begin() + std::ptrdiff_t(first), old.end());
    const size_t oldPage = m_pages.size() - 1;
    const double oldEnd = m_y;
    const Frame& frame = *m_keep.frame;
    auto sections = std::move(m_keep.sections);
    // Page counts of the block; the old page's footer, printed next, adds its own.
    const size_t counts = m_pageCounts.size();
    newPage();
    std::vector<PageItem>& items = m_pages.back().items;
    m_keep.from = {m_pages.size() - 1, items.size(), m_y};
    for (size_t k = 0; k < sections.size(); ++k) {
        const Section* s = sections[k].first;
        const Place& at = sections[k].second;
        const size_t endItem = k + 1 < sections.size() ? sections[k + 1].second.item : first + block.size();
        const double endY = k + 1 < sections.size() ? sections[k + 1].second.y : oldEnd;
        if (s->kind == SectionKind::GroupHeader && s->repeat == Repeat::OnPage
            && std::find(frame.activeRepeats.begin(), frame.activeRepeats.end(), s) != frame.activeRepeats.end())
            continue;
        const double dy = m_y - at.y;
        const size_t base = items.size();
        m_keep.sections.push_back({s, {m_pages.size() - 1, base, m_y}});
        for (size_t i = at.item; i < endItem; ++i) {
            PageItem& it = block[i - first];
            it.rect.translate(0, dy);
            it.origin.ry() += dy;
            if (it.kind == PageItem::Kind::Line) {
                auto style = std::make_shared<ItemStyle>(*it.style);
                style->lineEnd.ry() += dy;
                it.style = std::move(style);
            }
            items.push_back(std::move(it));
        }
        for (size_t r = 0; r < counts; ++r)
            if (PageCountRef& ref = m_pageCounts[r]; ref.page == oldPage && ref.item >= at.item && ref.item < endItem) {
                ref.item = ref.item - at.item + base;
                ref.page = m_pages.size() - 1;
                ref.y += dy;
            }
        m_y += endY - at.y;
    }
    m_pageHasBody = true;
}

void Paginator::updateKeep(const Frame& f, const Section& s, bool sliced)
{
    const bool same = m_keep.frame == &f;
    if (sliced || s.newPage != NewPage::None || !m_sectionPlaced) {
        // Sub-reports and page breaks inside, or a page of its own: nothing carries over it. A section
        // that placed nothing leaves the block as it stands.
        if (sliced || s.newPage != NewPage::None) m_keep = {};
        return;
    }
    auto start = [&](bool headersOnly) {
        m_keep = {&f, headersOnly, m_sectionStart, {}};
    };
    switch (s.kind) {
    case SectionKind::GroupHeader:
        if (!(same && m_keep.headersOnly)) start(true);
        break;
    case SectionKind::Detail:
        if (s.keepWithNext) {
            // Waits for the next section, as a group header waits for its first line.
            if (!(same && m_keep.headersOnly)) start(true);
        } else if (same && m_keep.headersOnly) {
            m_keep.headersOnly = false;
        } else {
            start(false);
        }
        break;
    case SectionKind::GroupFooter:
        if (!same) m_keep = {};
        break;
    default:
        m_keep = {};
        return;
    }
    if (m_keep.frame) m_keep.sections.push_back({&s, m_sectionStart});
}

void Paginator::newPage()
{
    if (!m_pages.empty()) finishPage();
    m_pages.emplace_back();
    m_pages.back().items.reserve(m_pages.size() > 1 ? m_pages[m_pages.size() - 2].items.size() : 64);
    ++m_pageNumber;
    Frame& root = *m_frames.front();
    const PageSettings& ps = m_root.pageSettings;
    m_top = ps.topMargin;
    m_y = m_top;
    m_bottom = m_paper.height - ps.bottomMargin
        - (root.pageFooter && root.pageFooter->visible ? root.pageFooter->height : 0);
    m_pageHasBody = false;
    m_breakPending = false;
    if (root.pageHeader) printSection(root, *root.pageHeader, false);
    for (Frame* f : m_frames)
        for (Section* s : std::vector<Section*>(f->activeRepeats)) printSection(*f, *s, false);
    m_bodyStart = m_pages.back().items.size();
    m_bodyTop = m_y;
}

void Paginator::finishPage()
{
    Frame& root = *m_frames.front();
    if (!root.pageFooter) return;
    const double saved = m_y;
    m_y = m_paper.height - m_root.pageSettings.bottomMargin - root.pageFooter->height;
    printSection(root, *root.pageFooter, false);
    m_y = saved;
}

void Paginator::printSection(Frame& f, Section& s, bool body)
{
    bindFields(f, s);
    f.keepRowValues(false); // the hook may move the rows
    if (const auto* hook = f.report.formatHook(s.name)) (*hook)();
    if (!s.visible) return;
    // A section that puts nothing on the page (0 high, no controls) does not start one: a break after the
    // last section that prints leaves no empty page behind.
    const bool blank = s.height == 0 && std::none_of(s.controls.begin(), s.controls.end(), [](const Control& c) {
        return c.visible && c.kind != ControlKind::Data;
    });
    if (body && blank && (s.newPage == NewPage::Before || s.newPage == NewPage::BeforeAfter)) m_breakPending = true;
    if (body && !blank) {
        if (m_breakPending || s.newPage == NewPage::Before || s.newPage == NewPage::BeforeAfter) {
            m_breakPending = false;
            // A page that holds nothing yet serves: a block that printed nothing leaves no blank page.
            if (pageHasContent()) newPage();
        }
    }

    // Sub-reports and page breaks split the section into slices; the others print with the slice that
    // holds their top.
    QVarLengthArray<Control*, 8> specials;
    QVarLengthArray<const Control*, 32> statics;
    for (Control& c : s.controls) {
        if (c.kind == ControlKind::Data) continue;
        if (c.kind == ControlKind::SubReport || c.kind == ControlKind::PageBreak) {
            if (!body) continue;
            if (c.kind == ControlKind::SubReport && (!c.visible || !c.report)) continue;
            if (c.kind == ControlKind::PageBreak && !c.enabled) continue;
            specials.push_back(&c);
        } else if (c.visible) {
            statics.push_back(&c);
        }
    }
    std::stable_sort(specials.begin(), specials.end(), [](const Control* a, const Control* b) { return a->top < b->top; });
    const double height = grownHeight(s);

    if (body) {
        const bool together = s.keepTogether && s.kind == SectionKind::GroupFooter;
        m_moveOnBreak = (specials.empty() || together) && m_keep.frame == &f
            && (s.kind == SectionKind::GroupFooter
                || ((s.kind == SectionKind::Detail || s.kind == SectionKind::GroupHeader) && m_keep.headersOnly));
        m_sectionPlaced = false;
        // The room of the whole section first, sub-reports as laid out: what follows then fits.
        if (together) ensureRoom(height);
        if (!specials.empty()) {
            m_keep = {};
            m_moveOnBreak = false;
        }
    }
    std::vector<PageItem>* out = &m_pages.back().items;

    int local = 0; // section position already laid out
    auto placeSlice = [&](int until, int extentEnd) {
        // Controls whose top lies in [local, until) print now, measured from the current position.
        QVarLengthArray<const Control*, 32> slice;
        double bottom = std::max(0, extentEnd - local);
        for (const Control* c : statics)
            if (c->top >= local && c->top < until) {
                slice.push_back(c);
                bottom = std::max(bottom, double(c->top - local + c->height));
            }
        if (body && (bottom > 0 || !slice.empty())) {
            ensureRoom(bottom);
            out = &m_pages.back().items;
            m_pageHasBody = true;
            if (!m_sectionPlaced) {
                m_sectionPlaced = true;
                m_sectionStart = {m_pages.size() - 1, out->size(), m_y};
            }
        }
        placeStatic(f, s, std::span<const Control* const>(slice.data(), size_t(slice.size())), m_y, local, *out);
    };
    for (Control* sp : specials) {
        const int top = std::max(sp->top, local);
        const int end = sp->kind == ControlKind::SubReport ? std::max(top, sp->top + sp->height) : top;
        placeSlice(end, top);
        m_y += top - local;
        local = top;
        if (sp->kind == ControlKind::PageBreak) {
            if (pageHasContent()) newPage();
        } else {
            std::shared_ptr<Report> child = sp->report; // kept alive while it runs
            runFrame(*child, f.x + sp->left);
            local = end;
        }
        out = &m_pages.back().items;
    }
    placeSlice(std::numeric_limits<int>::max(), int(std::ceil(height)));
    m_y += std::max(0.0, height - local);
    if (body) {
        m_moveOnBreak = false;
        updateKeep(f, s, !specials.empty());
    }
    if (body && (s.newPage == NewPage::After || s.newPage == NewPage::BeforeAfter)) m_breakPending = true;
}

} // namespace report
