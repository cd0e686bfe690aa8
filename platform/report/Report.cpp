/*
 * Keeps a report's own layout description, finds its sections and controls by name, and drives the
 * single layout run. Lookups go through the sections in order and ignore case, so the first match
 * wins. Run() passes the report to a Paginator and stores the pages it returns for the outputs to
 * read.
 */
#include "platform/report/Report.h"

#include "platform/report/LayoutEngine.h"
#include "platform/vb/VBError.h"

namespace report {

namespace {
[[noreturn]] void raiseNoMember(const QString& layout, const QString& name)
{
    vb::Raise(438, QStringLiteral("Object doesn't support this property or method (%1 has no %2)").arg(layout, name));
}
} // namespace

Report::Report(LayoutDescription layout) : m_layout(std::move(layout))
{
    // Gives each instance its own DataControl where the description brought none; one already set
    // is kept.
    for (Section& s : m_layout.sections)
        for (Control& c : s.controls)
            if (c.kind == ControlKind::Data && !c.data) c.data = std::make_shared<DataControl>();
}

Report::~Report() = default;

Section& Report::section(const QString& name)
{
    for (Section& s : m_layout.sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return s;
    raiseNoMember(m_layout.name, name);
}

Control& Report::control(const QString& name)
{
    for (Section& s : m_layout.sections)
        for (Control& c : s.controls)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0) return c;
    raiseNoMember(m_layout.name, name);
}

bool Report::hasControl(const QString& name) const
{
    for (const Section& s : m_layout.sections)
        for (const Control& c : s.controls)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

DataControl& Report::dataControl(const QString& name)
{
    Control& c = control(name);
    if (c.kind != ControlKind::Data || !c.data) raiseNoMember(m_layout.name, name);
    return *c.data;
}

void Report::onFormat(const QString& sectionName, std::function<void()> hook)
{
    // Names that differ only in case share an entry, so a later hook replaces the earlier one.
    m_hooks[sectionName] = std::move(hook);
}

const std::function<void()>* Report::formatHook(const QString& sectionName) const
{
    if (m_hooks.empty()) return nullptr;
    auto it = m_hooks.find(sectionName);
    return it == m_hooks.end() ? nullptr : &it->second;
}

int Report::pageNumber() const
{
    return m_currentPage ? *m_currentPage : 0;
}

PaperSize Report::paperSize() const
{
    PaperSize p = pageSettings.paper;
    // Swaps a copy: 12240 by 15840 becomes 15840 by 12240 and the settings stay portrait.
    if (pageSettings.orientation == Orientation::Landscape) std::swap(p.width, p.height);
    return p;
}

void Report::Run()
{
    if (m_hasRun) return;
    Paginator paginator(*this);
    m_pages = paginator.run();
    m_currentPage = nullptr;
    m_lastPage = int(m_pages.size());
    // Point at a member that lives as long as the report: after a three-page run pageNumber()
    // gives 3.
    m_currentPage = &m_lastPage;
    m_hasRun = true;
}

} // namespace report
