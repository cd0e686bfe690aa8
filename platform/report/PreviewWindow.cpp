/*
 * Shows laid-out pages one at a time in a dialog, and opens that dialog for a report. Page and
 * zoom input, whether from a button, a box or a shortcut, ends in showPage() or setZoom(), which
 * store the new state and call updateView(). That hands the current page and scale to the page
 * widget and brings the controls into line. The widget paints through paintPage(), as printing
 * does, so both draw the same items. Report::Show() runs the layout first and gives the window the
 * finished pages.
 */
#include "platform/report/PreviewWindow.h"

#include "platform/report/PagePainter.h"
#include "platform/report/Printing.h"
#include "platform/report/Report.h"
#include "platform/vb/VBError.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

// The paper of one page, drawn white on the grey of the scroll area.
class PreviewPage : public QWidget {
public:
    // The gap around the sheet is not painted here, so the widget must not claim to cover its
    // whole area.
    explicit PreviewPage(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent, false); }
    const Page* page = nullptr;
    PaperSize paper;
    double scale = 1; // pixels per twip

    void resizeToPage()
    {
        // The gap is in pixels and does not scale. Letter paper, 12240 by 15840 twips, at 96 /
        // 1440 pixels per twip gives 816 by 1056, or 840 by 1080 with the gap on both sides.
        setFixedSize(int(paper.width * scale) + 2 * kGap, int(paper.height * scale) + 2 * kGap);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRectF sheet(kGap, kGap, paper.width * scale, paper.height * scale);
        p.fillRect(sheet.translated(3, 3), QColor(90, 90, 90));
        p.fillRect(sheet, Qt::white);
        if (!page) return;
        // Clip while coordinates are still widget pixels, the units of sheet; after the translate
        // and scale the same rectangle would cover the wrong area. From there on one unit is a
        // twip from the paper's corner, as paintPage() expects.
        p.setClipRect(sheet);
        p.translate(kGap, kGap);
        p.scale(scale, scale);
        paintPage(p, *page);
    }

private:
    static constexpr int kGap = 12;
};

PreviewWindow::PreviewWindow(std::vector<Page> pages, const PaperSize& paper, const QString& title, QWidget* parent)
    : QDialog(parent), m_pages(std::move(pages)), m_paper(paper), m_title(title)
{
    setWindowTitle(title.isEmpty() ? QStringLiteral("Report Preview") : title);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    auto* bar = new QHBoxLayout;
    auto button = [&](const QString& text, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        bar->addWidget(b);
        return b;
    };
    QToolButton* print = button(QStringLiteral("Print..."), QStringLiteral("Print"));
    bar->addSpacing(12);
    m_first = button(QStringLiteral("|<"), QStringLiteral("First Page"));
    m_previous = button(QStringLiteral("<"), QStringLiteral("Previous Page"));
    m_pageBox = new QSpinBox(this);
    m_pageBox->setAccessibleName(QStringLiteral("Page"));
    // Without pages the range is 0 to 0, which matches the m_page of 0 that showPage() sets.
    m_pageBox->setRange(m_pages.empty() ? 0 : 1, std::max(0, pageCount()));
    bar->addWidget(m_pageBox);
    m_pageOf = new QLabel(QStringLiteral(" of %1").arg(pageCount()), this);
    bar->addWidget(m_pageOf);
    m_next = button(QStringLiteral(">"), QStringLiteral("Next Page"));
    m_last = button(QStringLiteral(">|"), QStringLiteral("Last Page"));
    bar->addSpacing(12);
    // A visible caption as well as the name: on this desktop assistive technology names a list by its label.
    auto* zoomCaption = new QLabel(QStringLiteral("&Zoom:"), this);
    bar->addWidget(zoomCaption);
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setAccessibleName(QStringLiteral("Zoom"));
    zoomCaption->setBuddy(m_zoomBox);
    // The item data is the factor passed to setZoom(), which also looks the entry up again by that
    // value.
    m_zoomBox->addItem(QStringLiteral("Fit Width"), 0.0);
    m_zoomBox->addItem(QStringLiteral("Whole Page"), -1.0);
    for (int percent : {50, 75, 100, 125, 150, 200, 300})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    bar->addWidget(m_zoomBox);
    bar->addStretch(1);
    QToolButton* close = button(QStringLiteral("Close"), QStringLiteral("Close"));

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PreviewPage(m_scroll);
    m_view->paper = m_paper;
    m_scroll->setWidget(m_view);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    // Connect only now that the boxes are filled and the view exists: setRange() and the first
    // addItem() can emit change signals, and their handlers end in updateView(), which uses
    // m_scroll and m_view.
    connect(print, &QToolButton::clicked, this, [this] { printFromPreview(); });
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_first, &QToolButton::clicked, this, [this] { showPage(1); });
    connect(m_previous, &QToolButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { showPage(pageCount()); });
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) { if (v != m_page) showPage(v); });
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(m_zoomBox->itemData(i).toDouble()); });

    // The page keys turn pages wherever the focus is in the window (the page area would only scroll), and
    // Ctrl+P prints what is previewed. A focused page-number box keeps Home and End for its own text.
    const auto command = [this](std::initializer_list<QKeySequence> keys, auto handler) {
        auto* action = new QAction(this);
        action->setShortcuts(QList<QKeySequence>(keys));
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, handler);
    };
    command({QKeySequence(Qt::Key_PageDown)}, [this] { showPage(m_page + 1); });
    command({QKeySequence(Qt::Key_PageUp)}, [this] { showPage(m_page - 1); });
    command({QKeySequence(Qt::Key_Home), QKeySequence(Qt::CTRL | Qt::Key_Home)}, [this] { showPage(1); });
    command({QKeySequence(Qt::Key_End), QKeySequence(Qt::CTRL | Qt::Key_End)}, [this] { showPage(pageCount()); });
    command({QKeySequence(Qt::CTRL | Qt::Key_P)}, [this] { printFromPreview(); });
    print->setToolTip(QStringLiteral("Print (Ctrl+P)"));
    resize(900, 700);
    showPage(1);
}

void PreviewWindow::showPage(int page)
{
    if (m_pages.empty()) {
        m_page = 0;
    } else {
        // Callers may step past either end: Page Up on page 1 asks for 0 and stays on 1. An empty
        // list is handled apart because clamp needs a lower bound no greater than the upper.
        m_page = std::clamp(page, 1, pageCount());
    }
    updateView();
}

void PreviewWindow::setZoom(double factor)
{
    m_zoom = factor;
    // A factor from code moves the box to its entry, 1.5 to "150%", with signals blocked so that
    // setZoom() is not entered again. A factor not in the list still applies, and the box keeps
    // its old entry.
    const int index = m_zoomBox->findData(factor);
    if (index >= 0 && index != m_zoomBox->currentIndex()) {
        const QSignalBlocker block(m_zoomBox);
        m_zoomBox->setCurrentIndex(index);
    }
    updateView();
}

double PreviewWindow::effectiveScale() const
{
    // An inch is 1440 twips, so at 96 dpi true size is about 0.067 pixels per twip and 150% gives
    // 0.1.
    const double truePixels = logicalDpiX() / 1440.0;
    // The room of the scroll area with its vertical scroll bar shown, so fitting the width never adds a
    // horizontal one.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // The 2 * 12 is PreviewPage's kGap on both sides and must change with it. A scroll area 892
    // wide with a 16-pixel bar leaves 892 - 48 = 844 pixels for the paper.
    const QSize room = m_scroll->size() - QSize(2 * 12 + 8 + bar, 2 * 12 + 8);
    const double fitWidth = room.width() / double(m_paper.width);
    // In a very small window the room can be zero or negative; the floor keeps the scale positive.
    if (m_zoom == 0) return std::max(0.01, fitWidth);
    if (m_zoom < 0) return std::max(0.01, std::min(fitWidth, room.height() / double(m_paper.height)));
    return truePixels * m_zoom;
}

void PreviewWindow::updateView()
{
    // Points into m_pages, so that vector must not be changed while the view holds the page.
    m_view->page = m_page > 0 ? &m_pages[size_t(m_page - 1)] : nullptr;
    m_view->scale = effectiveScale();
    m_view->resizeToPage();
    {
        // Setting the box to the page already shown must not come back as a page request.
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setValue(m_page);
    }
    m_first->setEnabled(m_page > 1);
    m_previous->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < pageCount());
    m_last->setEnabled(m_page < pageCount());
    m_scroll->verticalScrollBar()->setValue(0);
}

void PreviewWindow::printFromPreview()
{
    // The result is ignored because printWithPrinter() has already told the user about a refusal.
    // Errors it passes on are shown here, since an exception must not leave a Qt slot.
    try {
        printWithPrinter(m_pages, m_paper, m_title, true, this);
    } catch (const vb::VBError& e) {
        QMessageBox::warning(this, windowTitle(), e.description());
    }
}

void PreviewWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Only the two fitted zooms depend on the window's size; a fixed zoom keeps its scale and
    // scroll position.
    if (m_zoom <= 0) updateView();
}

void Report::Show(bool modal, QWidget* owner)
{
    // Checked before Run(), so a refused call neither lays out pages nor fires the report's
    // events.
    if (!modal && QApplication::activeModalWidget())
        vb::Raise(401, QStringLiteral("Can't show non-modal form when modal form is displayed"));
    Run();
    auto* window = new PreviewWindow(pages(), paperSize(), Tag.isEmpty() ? Name() : Tag, owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (WindowState == 2) {
        // Without a window manager the state alone leaves the size as it was: take the screen's room too.
        if (QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
            window->setGeometry(screen->availableGeometry());
        window->setWindowState(Qt::WindowMaximized);
    }
    if (modal) {
        // Returns after the window has closed and, through WA_DeleteOnClose, been deleted, so
        // window must not be used after this.
        window->exec();
    } else {
        if (WindowState == 2) window->showMaximized(); else window->show();
    }
}

} // namespace report
