#include "platform/forms/StatusBar.h"

#include "platform/forms/Services.h"
#include "platform/os/KeyboardLocks.h"

#include <QTimer>

namespace vb {

StatusPanel::StatusPanel(QWidget* parent) : QLabel(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setTextFormat(Qt::PlainText);
    setWidthTwips(m_widthTwips);
}

void StatusPanel::setStyle(int style)
{
    m_style = style;
    switch (style) {
    case sbrCaps: case sbrNum: {
        setAlignment(Qt::AlignCenter);
        // Nothing until the keys are read: a bar on screen reads them now, one still to be shown once painted.
        setText(QString());
        const auto* bar = qobject_cast<StatusBar*>(parentWidget());
        if (bar && bar->painted()) refresh();
        break;
    }
    case sbrIns: setText(QStringLiteral("INS")); setAlignment(Qt::AlignCenter); break;
    case sbrScrl: setText(QStringLiteral("SCRL")); setAlignment(Qt::AlignCenter); break;
    case sbrTime: case sbrDate: setAlignment(Qt::AlignCenter); refresh(); break;
    default: setAlignment(Qt::AlignLeft | Qt::AlignVCenter); break;
    }
}

void StatusPanel::setWidthTwips(int twips)
{
    m_widthTwips = twips;
    setFixedWidth(qMax(0, TwipsToPixels(twips)));
}

void StatusPanel::refresh()
{
    if (m_style == sbrTime) setText(Now().time().toString(QStringLiteral("h:mm AP")));
    else if (m_style == sbrDate) setText(Now().date().toString(QStringLiteral("M/d/yyyy")));
    else if (isLockPanel()) showLocks(os::KeyboardLockState());
}

void StatusPanel::showLocks(const os::KeyboardLocks& locks)
{
    if (!isLockPanel()) return;
    // Where the state is not known the panel says nothing rather than something false.
    if (!locks.known) {
        setText(QString());
        return;
    }
    setText(m_style == sbrCaps ? QStringLiteral("CAPS") : QStringLiteral("NUM"));
    // The key's name shows dimmed while the key is off.
    setEnabled(m_style == sbrCaps ? locks.capsLock : locks.numLock);
}

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &StatusBar::refreshPanels);
    m_clock->start();
    addPanel();
}

void StatusBar::refreshPanels()
{
    bool locksRead = false;
    os::KeyboardLocks locks;
    for (const auto& p : m_panels) {
        if (!p) continue;
        if (!p->isLockPanel()) {
            p->refresh();
        } else if (m_painted) {
            if (!locksRead) locks = os::KeyboardLockState();
            locksRead = true;
            p->showLocks(locks);
        }
    }
}

void StatusBar::paintEvent(QPaintEvent* event)
{
    QStatusBar::paintEvent(event);
    if (m_painted) return;
    // The window is on the screen now: its key panels are read as soon as this paint is done.
    m_painted = true;
    QTimer::singleShot(0, this, &StatusBar::refreshPanels);
}

StatusPanel* StatusBar::panel(int number) const
{
    return number >= 1 && number <= panelCount() ? m_panels[number - 1].data() : nullptr;
}

StatusPanel* StatusBar::addPanel()
{
    auto* p = new StatusPanel(this);
    addPermanentWidget(p);
    m_panels.append(p);
    return p;
}

int StatusBar::heightTwips() const { return PixelsToTwips(height()); }

void StatusBar::setHeightTwips(int twips) { setFixedHeight(qMax(0, TwipsToPixels(twips))); }

} // namespace vb
