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
    case sbrCaps: setText(QStringLiteral("CAPS")); setAlignment(Qt::AlignCenter); refresh(); break;
    case sbrNum: setText(QStringLiteral("NUM")); setAlignment(Qt::AlignCenter); refresh(); break;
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
    else if (m_style == sbrCaps || m_style == sbrNum) {
        // The key's name shows dimmed while the key is off; where the state is not known it stays as it is.
        const os::KeyboardLocks locks = os::KeyboardLockState();
        if (locks.known) setEnabled(m_style == sbrCaps ? locks.capsLock : locks.numLock);
    }
}

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, [this] {
        for (const auto& p : m_panels)
            if (p) p->refresh();
    });
    m_clock->start();
    addPanel();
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
