// Running a layout: its rows, groups and totals, from the report's start to its end, with every sub-report
// it holds; where its sections go on the pages is LayoutPages', what they put there LayoutItems'.
#include "platform/report/LayoutFrame.h"

#include <algorithm>

namespace report {

namespace layout {

// The match ignores case and the first column with the name wins. There is no "not found" result:
// a missing column raises an error that names the field and the layout.
int columnOf(const db::Recordset& rows, const Control& c, const QString& layout)
{
    for (int i = 0; i < rows.FieldCount(); ++i)
        if (rows.FieldName(i).compare(c.dataField, Qt::CaseInsensitive) == 0) return i;
    vb::Raise(vb::errItemNotFound, QStringLiteral("Field %1 of %2: column %3 is not in the query.")
                                       .arg(c.name, layout, c.dataField));
}

} // namespace layout

using layout::Accumulator;
using layout::columnOf;

Paginator::Paginator(Report& root) : m_root(root), m_paper(root.paperSize()) {}

// An object serves one run: the page number is not set back, and the finished pages are moved out
// to the caller.
std::vector<Page> Paginator::run()
{
    runFrame(m_root, m_root.pageSettings.leftMargin);
    // Second pass: page-count fields learn the number of pages.
    for (const PageCountRef& ref : m_pageCounts) {
        // A copy, taken when the field was placed, so the value set here never reaches the
        // report's own control.
        Control c = ref.control;
        c.setValue(m_pageNumber);
        if (c.outputFormat.isEmpty()) c.outputFormat = QStringLiteral("#,##0");
        std::vector<PageItem> items;
        // Passing false keeps placeText from noting the field again, which would grow m_pageCounts
        // while this loop walks it.
        placeText(c, ref.section, ref.x, ref.y, c.height, items, false);
        // Page and item are plain indexes noted at placement, so whatever moves items between
        // pages must keep m_pageCounts in step.
        PageItem& target = m_pages[ref.page].items[ref.item];
        if (!items.empty()) {
            // The final number may have another width than the provisional one: an aligned text
            // then starts elsewhere, and one too wide for its box takes a smaller style.
            target.text = items.front().text;
            target.origin = items.front().origin;
            target.style = items.front().style;
        }
    }
    return std::move(m_pages);
}

// Lays out one report from start to end. The order matters: ReportStart runs before the rows are
// fetched, columns are resolved before anything prints, and the frame stays on m_frames
// throughout.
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
    // Must be read before the push below. Only the outermost layout opens the first page and
    // finishes the last one.
    const bool isRoot = m_frames.empty();
    report.setCurrentPage(&m_pageNumber);
    m_frames.push_back(&f);
    // Takes the frame off on every way out, exceptions and the early return included; m_frames
    // would otherwise keep a pointer to a local that is gone.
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
    // A report closed in ReportStart fetches no rows, prints nothing and gets no ReportEnd.
    if (report.isClosed()) return;

    // A blank source counts as no data: hasData stays false and the detail prints once.
    if (data && !data->Source().trimmed().isEmpty()) {
        f.rows = data->Recordset();
        f.hasData = true;
        // Both ends at once means there are no rows, and then there is no first row to move to.
        if (!f.rows.eof() || !f.rows.bof()) f.rows.MoveFirst();
        for (int i = 0; i < f.rows.FieldCount(); ++i)
            f.money.push_back(f.rows.FieldType(f.rows.FieldName(i)) == db::ColumnType::Currency);
        // A sum of money comes back from the query as a plain number: the layout says which columns hold money.
        for (Section& s : report.sections())
            for (const Control& c : s.controls)
                if (c.kind == ControlKind::Field && c.money)
                    for (int i = 0; i < f.rows.FieldCount(); ++i)
                        if (f.rows.FieldName(i).compare(c.dataField, Qt::CaseInsensitive) == 0) f.money[size_t(i)] = true;
    }
    // One entry per header, in the same order. -1 marks a group without a column, or a layout
    // without data: such a group spans the whole report.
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
            // Without a column name the index stays -1, and the accumulator counts rows.
            if (f.hasData && !c.dataField.isEmpty()) a.column = columnOf(f.rows, c, report.Name());
            a.boundTo = c.dataField;
            // A subtotal belongs to the group it names, or else to the group whose footer holds
            // it. If neither is found, group stays -1 and it runs over the whole report without a
            // reset.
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
    // Totals are reset before the header prints, so it shows nothing of the previous group. The
    // search before the push matters for groups without a column: closeGroup leaves them listed,
    // and a second run over the rows would list them twice.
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
            // Outermost first, so the first difference decides: with three groups and a change in
            // the second, start is 1, and headers 1 and 2 print while group 0 stays open.
            for (int k = 0; k < n; ++k) {
                if (first) { start = 0; break; }
                if (f.groupColumns[k] >= 0 && f.rows.value(f.groupColumns[k]) != keys[k]) { start = k; break; }
            }
            for (int k = start; k < n; ++k) {
                // A group without a column opens on the first row only, even when a group outside
                // it changes.
                if (!first && f.groupColumns[k] < 0) continue;
                if (f.groupColumns[k] >= 0) keys[k] = f.rows.value(f.groupColumns[k]);
                openGroup(k);
            }
            first = false;
            // Has to be off again before the rows move, or the next row would be given this row's
            // values.
            f.keepRowValues(true);
            for (Accumulator& a : f.summaries) {
                // A hook may bind the total to another column during the run.
                if (a.boundTo != a.control->dataField && !a.control->dataField.isEmpty()) {
                    a.column = columnOf(f.rows, *a.control, report.Name());
                    a.boundTo = a.control->dataField;
                }
                // Added before the detail prints, so a total standing in the detail includes its
                // own row: amounts 10 and 20 show 10, then 30.
                if (a.column >= 0) a.add(f.value(a.column));
                else a.add(QVariant());
            }
            if (f.detail) printSection(f, *f.detail, true);
            f.keepRowValues(false);

            f.rows.MoveNext();
            // Looks one row ahead to learn which groups end with the row just printed; end == n
            // means none, and the loop goes on from the new row.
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
                // Drops a rewind asked for earlier, so that the test after the footers sees only
                // one made by them.
                if (atEnd) data->takeRewind();
                // Inner groups close first. Groups without a column close only after the last row.
                for (int k = n - 1; k >= end; --k)
                    if (atEnd || f.groupColumns[k] >= 0) closeGroup(k);
                // A last footer that moved the rows back to the first one has the groups run over them again.
                if (atEnd && data->takeRewind() && !f.rows.eof()) {
                    // Skips the MoveNext below, so the row the footer moved to is printed too, and
                    // all groups open anew.
                    first = true;
                    continue;
                }
                // Undoes the step back: on to the first row of the next group, or past the last
                // row, which ends the loop.
                f.rows.MoveNext();
            }
        }
    }

    // The rows are past their end here, so bindFields leaves plain fields as they were and sets
    // only totals and page counts.
    if (f.reportFooter) printSection(f, *f.reportFooter, true);
    // m_keep may point to this frame, which ends with the call.
    m_keep = {};
    if (isRoot) finishPage();
    report.ReportEnd();
}

// Sets the section's fields from the current row and the running totals. Off a row, bound fields
// keep their last value.
void Paginator::bindFields(Frame& f, Section& s)
{
    const bool onRow = f.onRow();
    for (Control& c : s.controls) {
        if (c.kind != ControlKind::Field) continue;
        if (c.summaryKind == SummaryKind::None) {
            if (c.dataField.isEmpty() || !onRow) continue;
            // Looked up once per binding: a hook may bind the field to another column during the run.
            auto it = f.boundColumns.find(&c);
            // The cached index holds only while the field has the same column name.
            if (it == f.boundColumns.end() || it->second.first != c.dataField)
                it = f.boundColumns.insert_or_assign(&c, std::make_pair(c.dataField, columnOf(f.rows, c, f.report.Name()))).first;
            c.setValue(f.value(it->second.second));
        } else if (c.summaryKind == SummaryKind::PageCount) {
            // Provisional, the number of pages so far; run() puts in the final one.
            c.setValue(m_pageNumber);
        }
    }
    for (const Accumulator& a : f.summaries)
        if (a.section == &s) a.control->setValue(a.total());
}

} // namespace report
