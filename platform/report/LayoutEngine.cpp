#include "platform/report/LayoutEngine.h"

#include "platform/report/TextMetrics.h"
#include "platform/vb/Currency.h"
#include "platform/vb/VBError.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

// A summary field's running value over the rows it covers.
struct Accumulator {
    Section* section = nullptr;
    Control* control = nullptr;
    int column = -1;  // -1: count rows
    QString boundTo;  // the column name `column` was resolved for
    int group = -1;   // index of the group header whose group it covers; -1: the whole report
    long count = 0;
    vb::Currency exact;
    double sum = 0;
    bool isExact = true;
    bool isMoney = true; // every value summed was money: the total is money too

    void reset() { count = 0; exact = {}; sum = 0; isExact = true; isMoney = true; }
    QVariant total() const
    {
        if (control->summaryFunction == SummaryFunction::Count) return QVariant::fromValue<qlonglong>(count);
        if (isExact && isMoney && count > 0) return QVariant::fromValue(exact);
        return isExact ? exact.toDouble() : sum;
    }
    void add(const QVariant& v)
    {
        if (column < 0) { ++count; return; }
        if (!v.isValid() || v.isNull()) return;
        ++count;
        if (control->summaryFunction == SummaryFunction::Count) return;
        if (v.metaType() == QMetaType::fromType<vb::Currency>()) {
            const vb::Currency c = v.value<vb::Currency>();
            sum += c.toDouble();
            if (isExact) {
                try {
                    exact += c;
                } catch (const vb::VBError&) {
                    isExact = false; // beyond the money range: the sum of doubles goes on
                }
            }
            return;
        }
        isMoney = false;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok) return;
        sum += d;
        // Money arrives rounded to four places: summed as money it stays exact over any number of rows.
        if (isExact) {
            const double scaled = d * 10000.0;
            if (std::fabs(scaled) < 9e14 && std::fabs(scaled - std::nearbyint(scaled)) < 1e-6)
                exact += vb::Currency::fromTicks(std::int64_t(std::nearbyint(scaled)));
            else
                isExact = false;
        }
    }
};

bool sameFont(const Font& a, const Font& b)
{
    return a.size == b.size && a.bold == b.bold && a.italic == b.italic && a.name == b.name;
}

} // namespace

struct Paginator::Frame {
    Frame(Report& r, double left) : report(r), x(left) {}
    Report& report;
    double x = 0;
    Section* reportHeader = nullptr;
    Section* reportFooter = nullptr;
    Section* pageHeader = nullptr;
    Section* pageFooter = nullptr;
    Section* detail = nullptr;
    std::vector<Section*> headers;  // outer first
    std::vector<Section*> footers;  // as stored: inner first
    std::vector<int> groupColumns;  // per header: column index, -1 without column
    std::vector<Section*> activeRepeats;
    std::vector<Accumulator> summaries;
    db::Recordset rows;
    bool hasData = false;
    std::map<const Control*, std::pair<QString, int>> boundColumns; // column name and its index

    Section* footerOf(int header) const
    {
        const int j = int(headers.size()) - 1 - header;
        return j >= 0 && j < int(footers.size()) ? footers[j] : nullptr;
    }
    bool onRow() const { return hasData && !rows.eof() && !rows.bof(); }

    // A field of the current row. From the totals of a row up to the detail's own fields no hook runs and
    // the row stays where it is: there each column is read once for all who ask.
    const QVariant& value(int column)
    {
        if (!rowValuesOn) return scratch = read(column);
        if (size_t(column) >= rowValues.size()) {
            rowValues.resize(size_t(column) + 1);
            haveRowValue.resize(size_t(column) + 1);
        }
        if (!haveRowValue[size_t(column)]) {
            rowValues[size_t(column)] = read(column);
            haveRowValue[size_t(column)] = true;
        }
        return rowValues[size_t(column)];
    }
    // A money column's value as money: formatted from its exact value, where a double's 15 significant
    // digits lose the cents from 10^11 on. Amounts beyond the money range stay as read.
    QVariant read(int column)
    {
        QVariant v = rows.value(column);
        if (size_t(column) < money.size() && money[size_t(column)] && v.typeId() == QMetaType::Double) {
            const double d = v.toDouble();
            if (std::fabs(d) < 9.2e14) return QVariant::fromValue(vb::Currency::fromDouble(d));
        }
        return v;
    }
    std::vector<bool> money; // per column
    void keepRowValues(bool on)
    {
        rowValuesOn = on;
        if (!on) std::fill(haveRowValue.begin(), haveRowValue.end(), false);
    }
    std::vector<QVariant> rowValues;
    std::vector<bool> haveRowValue;
    bool rowValuesOn = false;
    QVariant scratch; // the value just read, outside that stretch
};

namespace {
// The index of a field's bound column in the rows; 3265 when the query has no such column.
int columnOf(const db::Recordset& rows, const Control& c, const QString& layout)
{
    for (int i = 0; i < rows.FieldCount(); ++i)
        if (rows.FieldName(i).compare(c.dataField, Qt::CaseInsensitive) == 0) return i;
    vb::Raise(vb::errItemNotFound, QStringLiteral("Field %1 of %2: column %3 is not in the query.")
                                       .arg(c.name, layout, c.dataField));
}
} // namespace

Paginator::Paginator(Report& root) : m_root(root), m_paper(root.paperSize()) {}

std::vector<Page> Paginator::run()
{
    runFrame(m_root, m_root.pageSettings.leftMargin);
    // Second pass: page-count fields learn the number of pages.
    for (const PageCountRef& ref : m_pageCounts) {
        Control c = ref.control;
        c.setValue(m_pageNumber);
        if (c.outputFormat.isEmpty()) c.outputFormat = QStringLiteral("#,##0");
        std::vector<PageItem> items;
        placeText(c, ref.section, ref.x, ref.y, c.height, items, false);
        PageItem& target = m_pages[ref.page].items[ref.item];
        if (!items.empty()) {
            target.text = items.front().text;
            target.origin = items.front().origin;
            target.style = items.front().style;
        }
    }
    return std::move(m_pages);
}

void Paginator::runFrame(Report& report, double x)
{
    Frame f(report, x);
    for (Section& s : report.sections()) {
        switch (s.kind) {
        case SectionKind::ReportHeader: f.reportHeader = &s; break;
        case SectionKind::ReportFooter: f.reportFooter = &s; break;
        case SectionKind::PageHeader: f.pageHeader = &s; break;
        case SectionKind::PageFooter: f.pageFooter = &s; break;
        case SectionKind::GroupHeader: f.headers.push_back(&s); break;
        case SectionKind::GroupFooter: f.footers.push_back(&s); break;
        case SectionKind::Detail: f.detail = &s; break;
        }
    }
    const bool isRoot = m_frames.empty();
    report.setCurrentPage(&m_pageNumber);
    m_frames.push_back(&f);
    struct Pop {
        std::vector<Frame*>& frames;
        Report& report;
        ~Pop()
        {
            frames.pop_back();
            report.setCurrentPage(nullptr);
        }
    } pop{m_frames, report};

    // The rows come from the first data control that has a query; without one the detail prints once.
    DataControl* data = nullptr;
    for (Section& s : report.sections())
        for (Control& c : s.controls)
            if (c.kind == ControlKind::Data && c.data && !data) data = c.data.get();

    // A block kept together never spans a sub-report's edge.
    m_keep = {};
    report.m_closed = false;
    report.ReportStart();
    if (report.isClosed()) return;

    if (data && !data->Source().trimmed().isEmpty()) {
        f.rows = data->Recordset();
        f.hasData = true;
        if (!f.rows.eof() || !f.rows.bof()) f.rows.MoveFirst();
        for (int i = 0; i < f.rows.FieldCount(); ++i)
            f.money.push_back(f.rows.FieldType(f.rows.FieldName(i)) == db::ColumnType::Currency);
    }
    for (Section* h : f.headers)
        f.groupColumns.push_back(f.hasData && !h->groupColumn.isEmpty() ? [&] {
            for (int i = 0; i < f.rows.FieldCount(); ++i)
                if (f.rows.FieldName(i).compare(h->groupColumn, Qt::CaseInsensitive) == 0) return i;
            vb::Raise(vb::errItemNotFound, QStringLiteral("Group %1 of %2: column %3 is not in the query.")
                                               .arg(h->name, report.Name(), h->groupColumn));
        }() : -1);
    for (Section& s : report.sections()) {
        for (Control& c : s.controls) {
            if (c.kind != ControlKind::Field
                || (c.summaryKind != SummaryKind::GrandTotal && c.summaryKind != SummaryKind::SubTotal))
                continue;
            Accumulator a;
            a.section = &s;
            a.control = &c;
            if (f.hasData && !c.dataField.isEmpty()) a.column = columnOf(f.rows, c, report.Name());
            a.boundTo = c.dataField;
            if (c.summaryKind == SummaryKind::SubTotal) {
                for (size_t k = 0; k < f.headers.size(); ++k)
                    if (f.headers[k]->name.compare(c.summaryGroup, Qt::CaseInsensitive) == 0) a.group = int(k);
                if (a.group < 0)
                    for (size_t k = 0; k < f.headers.size(); ++k)
                        if (f.footerOf(int(k)) == &s) a.group = int(k);
            }
            f.summaries.push_back(a);
        }
    }

    if (isRoot) newPage();
    if (f.reportHeader) printSection(f, *f.reportHeader, true);

    const int n = int(f.headers.size());
    auto openGroup = [&](int k) {
        for (Accumulator& a : f.summaries)
            if (a.group == k) a.reset();
        printSection(f, *f.headers[k], true);
        if (f.headers[k]->repeat == Repeat::OnPage
            && std::find(f.activeRepeats.begin(), f.activeRepeats.end(), f.headers[k]) == f.activeRepeats.end())
            f.activeRepeats.push_back(f.headers[k]);
    };
    auto closeGroup = [&](int k) {
        if (f.headers[k]->repeat == Repeat::OnPage && f.groupColumns[k] >= 0)
            std::erase(f.activeRepeats, f.headers[k]);
        if (Section* footer = f.footerOf(k)) printSection(f, *footer, true);
    };

    if (!f.hasData) {
        for (int k = 0; k < n; ++k) openGroup(k);
        if (f.detail) printSection(f, *f.detail, true);
        for (int k = n - 1; k >= 0; --k) closeGroup(k);
    } else if (f.rows.eof()) {
        // No rows: the groups that span the whole report still print their header and footer.
        for (int k = 0; k < n; ++k)
            if (f.groupColumns[k] < 0) openGroup(k);
        for (int k = n - 1; k >= 0; --k)
            if (f.groupColumns[k] < 0) closeGroup(k);
    } else {
        std::vector<QVariant> keys(n);
        bool first = true;
        while (!f.rows.eof()) {
            int start = n;
            for (int k = 0; k < n; ++k) {
                if (first) { start = 0; break; }
                if (f.groupColumns[k] >= 0 && f.rows.value(f.groupColumns[k]) != keys[k]) { start = k; break; }
            }
            for (int k = start; k < n; ++k) {
                if (!first && f.groupColumns[k] < 0) continue;
                if (f.groupColumns[k] >= 0) keys[k] = f.rows.value(f.groupColumns[k]);
                openGroup(k);
            }
            first = false;
            f.keepRowValues(true);
            for (Accumulator& a : f.summaries) {
                // A hook may bind the total to another column during the run.
                if (a.boundTo != a.control->dataField && !a.control->dataField.isEmpty()) {
                    a.column = columnOf(f.rows, *a.control, report.Name());
                    a.boundTo = a.control->dataField;
                }
                if (a.column >= 0) a.add(f.value(a.column));
                else a.add(QVariant());
            }
            if (f.detail) printSection(f, *f.detail, true);
            f.keepRowValues(false);

            f.rows.MoveNext();
            int end = n;
            if (f.rows.eof()) {
                end = 0;
            } else {
                for (int k = 0; k < n; ++k)
                    if (f.groupColumns[k] >= 0 && f.rows.value(f.groupColumns[k]) != keys[k]) { end = k; break; }
            }
            if (end < n) {
                const bool atEnd = f.rows.eof();
                // Footers see the last row of their group.
                f.rows.MovePrevious();
                if (atEnd) data->takeRewind();
                for (int k = n - 1; k >= end; --k)
                    if (atEnd || f.groupColumns[k] >= 0) closeGroup(k);
                // A last footer that moved the rows back to the first one has the groups run over them again.
                if (atEnd && data->takeRewind() && !f.rows.eof()) {
                    first = true;
                    continue;
                }
                f.rows.MoveNext();
            }
        }
    }

    if (f.reportFooter) printSection(f, *f.reportFooter, true);
    m_keep = {};
    if (isRoot) finishPage();
    report.ReportEnd();
}

void Paginator::bindFields(Frame& f, Section& s)
{
    const bool onRow = f.onRow();
    for (Control& c : s.controls) {
        if (c.kind != ControlKind::Field) continue;
        if (c.summaryKind == SummaryKind::None) {
            if (c.dataField.isEmpty() || !onRow) continue;
            // Looked up once per binding: a hook may bind the field to another column during the run.
            auto it = f.boundColumns.find(&c);
            if (it == f.boundColumns.end() || it->second.first != c.dataField)
                it = f.boundColumns.insert_or_assign(&c, std::make_pair(c.dataField, columnOf(f.rows, c, f.report.Name()))).first;
            c.setValue(f.value(it->second.second));
        } else if (c.summaryKind == SummaryKind::PageCount) {
            c.setValue(m_pageNumber);
        }
    }
    for (const Accumulator& a : f.summaries)
        if (a.section == &s) a.control->setValue(a.total());
}

double Paginator::grownHeight(const Section& s)
{
    double h = s.height;
    for (const Control& c : s.controls) {
        if (c.kind != ControlKind::Field || !c.visible || !c.canGrow) continue;
        const ControlStyle& cs = styleOf(c, s.name);
        const QString text = c.printedText();
        if (isFigure(text)) continue; // one line, always
        const auto lines = breakLines(text, *cs.metrics, c.width, c.wordWrap, c.wordWrap);
        h = std::max(h, c.top + lines.size() * cs.lineSpacing);
    }
    return h;
}

const Paginator::ControlStyle& Paginator::styleOf(const Control& c, const QString& sectionName)
{
    ControlStyle& cs = m_styles[&c];
    if (cs.style && cs.kind == c.kind && sameFont(cs.font, c.font) && cs.style->control == c.name
        && cs.style->section == sectionName && cs.style->lineWidth == c.lineWidth)
        return cs;
    buildStyle(cs, c, sectionName, c.font);
    return cs;
}

const Paginator::ControlStyle& Paginator::smallerStyleOf(const Control& c, const QString& sectionName, int halfPoints)
{
    Font font = c.font;
    font.size = halfPoints / 2.0;
    ControlStyle& cs = m_smallerStyles[{&c, halfPoints}];
    if (cs.style && cs.kind == c.kind && sameFont(cs.font, font) && cs.style->control == c.name
        && cs.style->section == sectionName && cs.style->lineWidth == c.lineWidth)
        return cs;
    buildStyle(cs, c, sectionName, font);
    return cs;
}

void Paginator::buildStyle(ControlStyle& cs, const Control& c, const QString& sectionName, const Font& font)
{
    auto style = std::make_shared<ItemStyle>();
    style->control = c.name;
    style->section = sectionName;
    style->lineWidth = c.lineWidth;
    if (c.kind == ControlKind::Label || c.kind == ControlKind::Field) {
        style->font = reportFont(font);
        cs.metrics = &reportMetrics(font);
        cs.lineSpacing = cs.metrics->lineSpacing();
        cs.ascent = cs.metrics->ascent();
    }
    cs.kind = c.kind;
    cs.font = font;
    cs.style = std::move(style);
}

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

void Paginator::placeStatic(Frame& f, Section& s, std::span<const Control* const> controls, double y0,
                            int localTop, std::vector<PageItem>& out)
{
    const double x = f.x;
    const double y = y0 - localTop;
    for (const Control* c : controls) {
        switch (c->kind) {
        case ControlKind::Label:
        case ControlKind::Field:
            placeText(*c, s.name, x, y, c->height, out, c->summaryKind == SummaryKind::PageCount);
            break;
        case ControlKind::Line: {
            // Lines are few: each gets its own shared part, holding its second end.
            auto style = std::make_shared<ItemStyle>(*styleOf(*c, s.name).style);
            style->lineEnd = QPointF(x + c->x2, y + c->y2);
            PageItem& it = out.emplace_back();
            it.kind = PageItem::Kind::Line;
            it.origin = QPointF(x + c->x1, y + c->y1);
            it.rect = QRectF(it.origin, style->lineEnd).normalized();
            it.color = vb::ColorFromOle(c->foreColor);
            it.style = std::move(style);
            break;
        }
        case ControlKind::Shape: {
            PageItem& it = out.emplace_back();
            it.kind = PageItem::Kind::Box;
            it.style = styleOf(*c, s.name).style;
            it.rect = QRectF(x + c->left, y + c->top, c->width, c->height);
            it.color = vb::ColorFromOle(c->foreColor);
            break;
        }
        case ControlKind::Image: {
            if (c->picture.isNull()) break;
            const QRectF box(x + c->left, y + c->top, c->width, c->height);
            // Pixels at the picture's own resolution (96 dpi when it names none).
            const double dpmX = c->picture.dotsPerMeterX() > 0 ? c->picture.dotsPerMeterX() : 3780;
            const double dpmY = c->picture.dotsPerMeterY() > 0 ? c->picture.dotsPerMeterY() : 3780;
            QSizeF natural(c->picture.width() * 1440.0 / (dpmX * 0.0254), c->picture.height() * 1440.0 / (dpmY * 0.0254));
            QRectF source(QPointF(0, 0), QSizeF(c->picture.size()));
            QSizeF size = natural;
            if (c->sizeMode == SizeMode::Stretch) size = box.size();
            else if (c->sizeMode == SizeMode::Zoom) size = natural.scaled(box.size(), Qt::KeepAspectRatio);
            else {
                // Clip: the part of the picture that the box holds.
                size = QSizeF(std::min(natural.width(), box.width()), std::min(natural.height(), box.height()));
                source.setSize(QSizeF(source.width() * size.width() / natural.width(),
                                      source.height() * size.height() / natural.height()));
            }
            double dx = 0, dy = 0;
            const double freeX = box.width() - size.width(), freeY = box.height() - size.height();
            switch (c->pictureAlignment) {
            case PictureAlignment::TopLeft: break;
            case PictureAlignment::TopRight: dx = freeX; break;
            case PictureAlignment::Center: dx = freeX / 2; dy = freeY / 2; break;
            case PictureAlignment::BottomLeft: dy = freeY; break;
            case PictureAlignment::BottomRight: dx = freeX; dy = freeY; break;
            }
            // Pictures are few: each gets its own shared part, holding the picture and its source.
            auto style = std::make_shared<ItemStyle>(*styleOf(*c, s.name).style);
            style->image = c->picture;
            style->imageSource = source;
            PageItem& it = out.emplace_back();
            it.kind = PageItem::Kind::Image;
            it.style = std::move(style);
            it.rect = QRectF(box.topLeft() + QPointF(dx, dy), size);
            break;
        }
        default:
            break;
        }
    }
}

namespace {
// The smallest size a text shrinks to before it is cut: still readable on paper.
constexpr int kFloorHalfPoints = 12;
// A figure is never cut: below the floor it goes on getting smaller, by half points, as far as its box
// needs (a figure too wide for its box at the floor is a rare outlier; whole and small beats cut).
constexpr int kFigureFloorHalfPoints = 1;
// The space a one-line text leaves inside its box's edge (1.5 pt).
constexpr double kGap = 30;
// How far the lines of a wrapping box may reach below it at the control's own size (1 pt): the layouts
// were drawn for line spacings a little tighter than the installed faces', so that two 12 pt lines fill a
// box of 540 twips; texts drawn that way print as they always have.
constexpr double kOwnSizeSlack = 20;
// What ends a text cut at its box's edge.
const QString& cutMark()
{
    static const QString mark(QChar(0x2026));
    return mark;
}
bool fits(const std::vector<TextLine>& lines, double width)
{
    return std::all_of(lines.begin(), lines.end(), [width](const TextLine& l) { return l.width <= width + 0.01; });
}
// Cuts a line to `room` twips, ending it with the mark where the mark itself fits.
// `whole` keeps the line's text before its first cut.
void cutLine(TextLine& l, QString& whole, const QFontMetricsF& metrics, double room)
{
    if (whole.isEmpty()) whole = l.text;
    const double mark = metrics.horizontalAdvance(cutMark());
    if (mark <= room) {
        l = fittingStart(l.text, metrics, room - mark);
        l.text += cutMark();
        l.width += mark;
    } else {
        l = fittingStart(l.text, metrics, room);
    }
}
// The lines that print something: blank lines at the end take no room.
size_t printedLines(const std::vector<TextLine>& lines)
{
    size_t n = lines.size();
    while (n > 0 && lines[n - 1].text.isEmpty()) --n;
    return n;
}
} // namespace

void Paginator::placeText(const Control& c, const QString& sectionName, double x, double y, int height,
                          std::vector<PageItem>& out, bool countPages)
{
    const QString text = c.printedText();
    if (text.isEmpty() && !countPages) return;
    const ControlStyle& cs = styleOf(c, sectionName);
    const double lh = cs.lineSpacing;
    // A figure stays on one line, whole: never wrapped, broken or cut.
    const bool figure = isFigure(text);
    // A box of one line never wraps: a text too wide for it prints smaller, or cut, on its one line.
    const bool wrap = !figure && c.wordWrap && (c.canGrow || height >= 1.5 * lh);
    // A growing box makes room below for the rest of a word too long for its width.
    const bool breakWords = wrap && c.canGrow;
    auto lines = breakLines(text, *cs.metrics, c.width, wrap, breakWords);
    std::vector<QString> whole; // per line: its text before a cut (empty: printed whole)
    const ControlStyle* use = &cs;
    // A one-line text keeps a little space inside its box's edges, where the next box's text may start
    // or end: figures in neighbouring columns never touch. Wrapped paragraphs take the whole width.
    const double room = wrap ? c.width : std::max(c.width / 2.0, c.width - kGap);
    if (c.width > 0 && !fits(lines, room)) {
        // Smaller sizes of the same font, by half points, down to the floor; the lines keep their places.
        double widest = 0;
        for (const TextLine& l : lines) widest = std::max(widest, l.width);
        int half = std::min(int(std::ceil(c.font.size * 2)) - 1, int(std::floor(c.font.size * 2 * room / widest)));
        const int floor = figure ? kFigureFloorHalfPoints : kFloorHalfPoints;
        // (A growing box has broken its words to fit and made its room below already.)
        for (half = std::max(half, floor); !breakWords && half >= floor && half < c.font.size * 2; --half) {
            const ControlStyle& smaller = smallerStyleOf(c, sectionName, half);
            lines = breakLines(text, *smaller.metrics, room, wrap, breakWords);
            use = &smaller;
            if (fits(lines, room)) break;
        }
        // Below the floor the text is cut, and the cut shows.
        whole.assign(lines.size(), QString());
        for (size_t k = 0; k < lines.size(); ++k)
            if (lines[k].width > room + 0.01) cutLine(lines[k], whole[k], *use->metrics, room);
    }
    // Where the lines stand: the first on the baseline of the control's own size, level with its
    // neighbours, also in a smaller size; the next ones a line of the control's own size apart.
    double first = 0, spacing = lh, ascent = cs.ascent;
    // A wrapping box that does not grow holds the lines its height allows, never more over what stands
    // below it: a longer text prints smaller, re-wrapped at each size and spaced at that size, down to the
    // floor; there the lines that fit print and the last one shows the cut.
    if (wrap && !c.canGrow && !countPages && c.width > 0 && printedLines(lines) * lh > height + kOwnSizeSlack) {
        // The room the lines of a size leave when the first stands on the own baseline.
        const auto linesHeld = [&](const ControlStyle& s) {
            return int(std::floor((height - (cs.ascent - s.ascent)) / s.lineSpacing + 1e-9));
        };
        // A size that made the text narrow enough may hold it already, at its own spacing.
        const int from = use == &cs ? int(std::ceil(c.font.size * 2)) - 1 : int(std::lround(use->font.size * 2));
        for (int half = from; half >= kFloorHalfPoints; --half) {
            const ControlStyle& smaller = smallerStyleOf(c, sectionName, half);
            lines = breakLines(text, *smaller.metrics, room, wrap, false);
            use = &smaller;
            if (fits(lines, room) && int(printedLines(lines)) <= linesHeld(smaller)) break;
        }
        lines.resize(printedLines(lines));
        const size_t held = size_t(std::max(1, linesHeld(*use)));
        whole.assign(lines.size(), QString());
        for (size_t k = 0; k < lines.size(); ++k)
            if (lines[k].width > room + 0.01) cutLine(lines[k], whole[k], *use->metrics, room);
        if (lines.size() > held) {
            // The lines that do not print go with the last one that does, for outputs without a limit.
            QStringList rest;
            for (size_t k = held - 1; k < lines.size(); ++k) rest << (whole[k].isEmpty() ? lines[k].text : whole[k]);
            lines.resize(held);
            whole.resize(held);
            whole.back() = rest.join(u' ');
            // The last line that prints shows the cut, unless its width cut it already.
            TextLine& last = lines.back();
            const double mark = use->metrics->horizontalAdvance(cutMark());
            if (!last.text.endsWith(cutMark()) && last.width + mark <= room + 0.01) {
                last.text += cutMark();
                last.width += mark;
            } else if (!last.text.endsWith(cutMark())) {
                cutLine(last, whole.back(), *use->metrics, room);
            }
        }
        first = cs.ascent - use->ascent;
        spacing = use->lineSpacing;
        ascent = use->ascent;
    }
    const QColor color = vb::ColorFromOle(c.foreColor);
    for (size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].text.isEmpty() && !countPages) continue;
        if (countPages && k == 0)
            m_pageCounts.push_back({m_pages.size() - 1, out.size(), c, x, y, sectionName});
        PageItem& it = out.emplace_back();
        it.kind = PageItem::Kind::Text;
        it.style = use->style;
        it.rect = QRectF(x + c.left, y + c.top + first + k * spacing, c.width, spacing);
        double dx = 0;
        if (c.alignment == Alignment::Right) dx = c.width - lines[k].width;
        else if (c.alignment == Alignment::Center) dx = (c.width - lines[k].width) / 2;
        it.origin = QPointF(it.rect.left() + dx, it.rect.top() + ascent);
        it.text = lines[k].text;
        if (k < whole.size()) it.whole = whole[k];
        it.color = color;
        if (countPages) break;
    }
}

} // namespace report
