#include "shell/frmHelp.h"
#include "core/core.h"
#include "shell/shell.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

frmHelp::frmHelp(const QString& contentsPage, QWidget* owner)
    // A dialogue of its owner (not a plain widget with the window flag), so that the desktop and assistive
    // technology see it as a window of the program; with maximise and minimise keys, as it is read at length.
    : QDialog(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                         Qt::WindowCloseButtonHint),
      m_contentsPage(contentsPage)
{
    setObjectName(QStringLiteral("frmHelp"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(gstrTitle + QStringLiteral(" - Help"));

    auto* contents = new QToolButton(this);
    contents->setText(QStringLiteral("&Contents"));
    m_back = new QToolButton(this);
    m_back->setText(QStringLiteral("&Back"));
    m_forward = new QToolButton(this);
    m_forward->setText(QStringLiteral("&Forward"));
    auto* close = new QToolButton(this);
    close->setText(QStringLiteral("C&lose"));
    auto* bar = new QHBoxLayout;
    for (QToolButton* b : {contents, m_back, m_forward}) bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(close);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpText"));
    m_browser->setAccessibleName(QStringLiteral("Help Text"));
    // Pages link to each other; anything else (a web address) goes to the desktop.
    m_browser->setOpenLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_browser);

    connect(contents, &QToolButton::clicked, this, [this] { showPage(m_contentsPage); });
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &frmHelp::openLink);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        const QString title = m_browser->documentTitle();
        setWindowTitle(gstrTitle + QStringLiteral(" - Help") +
                       (title.isEmpty() || url.toLocalFile() == m_contentsPage ? QString() : QStringLiteral(": ") + title));
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    fitScreen(owner);
}

void frmHelp::fitScreen(QWidget* owner)
{
    // Its designed size where the screen it opens on (its owner's) has the room, else as much as that screen
    // gives it beside the desktop's panels, with room left for the window's frame and title bar.
    const QSize designed(760, 640);
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        resize(designed);
        return;
    }
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int titleBar = std::max(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this),
                                  2 * fontMetrics().height());
    const QSize room = screen->availableGeometry().size() - QSize(2 * frame, titleBar + frame);
    resize(designed.boundedTo(room).expandedTo(minimumSizeHint()));
}

void frmHelp::changeEvent(QEvent* event)
{
    // A page takes the colours of the scheme when it is read: a change of scheme reads it again.
    if (event->type() == QEvent::PaletteChange && !m_browser->source().isEmpty()) m_browser->reload();
    QDialog::changeEvent(event);
}

void frmHelp::showPage(const QString& page)
{
    const QString file = QFileInfo::exists(page) ? page : m_contentsPage;
    m_browser->setSource(QUrl::fromLocalFile(file));
}

QString frmHelp::currentPage() const { return m_browser->source().toLocalFile(); }

void frmHelp::openLink(const QUrl& link)
{
    const QUrl target = m_browser->source().resolved(link);
    if (target.isLocalFile()) {
        // A link to a section of the page on show only scrolls.
        if (target.adjusted(QUrl::RemoveFragment) == m_browser->source().adjusted(QUrl::RemoveFragment)) {
            if (!target.fragment().isEmpty()) m_browser->scrollToAnchor(target.fragment());
            return;
        }
        if (QFileInfo::exists(target.toLocalFile())) m_browser->setSource(target);
        return;
    }
    ShellOpenWebAddress(target.toString(), this);
}
