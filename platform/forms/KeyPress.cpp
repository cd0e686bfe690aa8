/*
 * Turns Qt key presses into character codes and offers them to a handler through an event filter,
 * which stops the event when the handler sets the code to 0. Keys whose code is 0 from the start
 * bypass the handler.
 */
#include "platform/forms/KeyPress.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace vb {

namespace {

class KeyPressFilter final : public QObject {
public:
    KeyPressFilter(QObject* parent, KeyPressHandler handler) : QObject(parent), m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            int key = KeyAsciiOf(static_cast<QKeyEvent*>(event));
            if (key != 0) {
                m_handler(key);
                if (key == 0) return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    KeyPressHandler m_handler;
};

} // namespace

int KeyAsciiOf(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 0;
    default: break;
    }
    const QString text = event->text();
    // Text of no or several characters has no single code. Ctrl+A typically arrives as the one
    // character 1 and so yields 1, while a Delete that arrives as 127 counts as no character.
    if (text.size() != 1) return 0;
    const int code = text.at(0).unicode();
    return code == 127 ? 0 : code;
}

void OnKeyPress(QWidget* widget, KeyPressHandler handler)
{
    if (!widget) return;
    // The widget owns the filter, so both go together.
    auto* filter = new KeyPressFilter(widget, std::move(handler));
    // An editable combo box keeps the focus itself and hands its keys to its edit, so one filter serves.
    widget->installEventFilter(filter);
}

void SendTab()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(focus, &tab);
}

} // namespace vb
