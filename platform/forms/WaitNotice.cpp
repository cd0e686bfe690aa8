// The desktop wait notice. While the caller waits (inside a database statement), only the notice takes input;
// the other windows repaint but get no input, and no timer runs (a timer's handler would use the database the
// statement holds). Timers are only put off: they fire again once the wait is over.
#include "platform/forms/WaitNotice.h"
#include "platform/forms/ActionInput.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace vb {
namespace {

class WaitWindow final : public QDialog {
public:
    WaitWindow()
    {
        setObjectName(QStringLiteral("frmWaiting"));
        setWindowTitle(QApplication::applicationName());
        setModal(true);
        // It exists to interrupt the wait: it takes input while the action that waits yields.
        SetInterruptsAction(this);
        auto* layout = new QVBoxLayout(this);
        m_text = new QLabel(this);
        m_text->setObjectName(QStringLiteral("lblWaiting"));
        m_text->setWordWrap(true);
        m_text->setMinimumWidth(360);
        layout->addWidget(m_text);
        auto* stop = new QPushButton(QStringLiteral("&Stop Waiting"), this);
        stop->setObjectName(QStringLiteral("cmdStopWaiting"));
        stop->setAutoDefault(false);
        layout->addWidget(stop, 0, Qt::AlignRight);
        connect(stop, &QPushButton::clicked, this, &QDialog::reject);
        // Esc and the window's close button give up as well.
        connect(this, &QDialog::rejected, this, [this] { m_givenUp = true; });
        m_idle.setSingleShot(true);
        m_idle.setInterval(0);
        connect(&m_idle, &QTimer::timeout, this, [this] {
            hide();
            m_givenUp = false;
        });
    }
    bool tick(const QString& what, int waitedMs)
    {
        // Given up: every further wait of the same action fails at once.
        if (m_givenUp) return false;
        m_text->setText(what + QStringLiteral("\nWaiting %1 s...").arg((waitedMs + 999) / 1000));
        if (!isVisible()) {
            show();
            raise();
        }
        // Runs only when the program is back at an event loop: the wait is over then.
        m_idle.start();
        QApplication::instance()->installEventFilter(this);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QApplication::instance()->removeEventFilter(this);
        if (m_givenUp) hide();
        return !m_givenUp;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Timer:
        case QEvent::SockAct:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::Close:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
            return !ours(watched);
        default:
            return false;
        }
    }

private:
    bool ours(QObject* watched) const
    {
        if (watched == windowHandle()) return true;
        for (QObject* o = watched; o; o = o->parent())
            if (o == this) return true;
        return false;
    }
    QLabel* m_text = nullptr;
    QTimer m_idle;
    bool m_givenUp = false;
};

class DesktopWaits final : public WaitService {
public:
    bool keepWaiting(const QString& what, int waitedMs) override
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
        if (!m_window) m_window = new WaitWindow;
        return m_window->tick(what, waitedMs);
    }

private:
    // Owned by no window: it outlives every wait; the toolkit's end of the program takes it.
    QPointer<WaitWindow> m_window;
};

WaitService*& installed()
{
    static WaitService* service = nullptr;
    return service;
}

} // namespace

void setWaitService(WaitService* service) { installed() = service; }

WaitService& waits()
{
    static DesktopWaits desktop;
    return installed() ? *installed() : desktop;
}

bool KeepWaiting(const QString& what, int waitedMs) { return waits().keepWaiting(what, waitedMs); }

} // namespace vb
