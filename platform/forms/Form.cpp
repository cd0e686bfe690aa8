#include "platform/forms/Form.h"
#include "platform/forms/ActionInput.h"

#include <QKeySequence>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>

namespace vb {

namespace {

QList<QPointer<Form>>& loaded()
{
    static QList<QPointer<Form>> forms;
    return forms;
}

// True when a shown menu item of the window carries the key: the item's shortcut then goes before the focused
// field's own use of the key (the menu shows the key beside the command, so that is what it does).
bool menuItemCarries(const Form& form, const QKeyEvent& key)
{
    const QKeySequence pressed(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
    for (const Control& c : form.controls()) {
        if (c.kind() != ControlKind::Menu) continue;
        const QAction* item = c.action();
        if (!item || !item->isVisible() || item->menu()) continue;
        for (const QKeySequence& shortcut : item->shortcuts())
            if (shortcut == pressed) return true;
    }
    return false;
}

// Before a key reaches a shortcut, the focused widget is asked whether it takes the key itself (a text field
// takes its editing keys). For a key that a menu item of the field's window carries, the field is not asked;
// and when the item is not offered at the moment, its shortcut does not run and the key would reach the field
// as a key press: that is dropped, so the key never means the field's own command instead.
class MenuKeysFirst final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !watched->isWidgetType()) return false;
        const auto* form = qobject_cast<const Form*>(static_cast<QWidget*>(watched)->window());
        if (!form || !menuItemCarries(*form, *static_cast<QKeyEvent*>(event))) return false;
        event->ignore();
        return true;
    }
};

void installMenuKeysFirst()
{
    static QPointer<MenuKeysFirst> filter;
    if (filter || !qApp) return;
    filter = new MenuKeysFirst(qApp);
    qApp->installEventFilter(filter);
}

// The window that last raised Activate; Activate is raised again only when another window took its place.
QPointer<Form>& lastActivated()
{
    static QPointer<Form> form;
    return form;
}

} // namespace

Form::Form(const QString& name, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(name);
    loaded().append(this);
    installMenuKeysFirst();
}

Form::~Form()
{
    loaded().removeAll(QPointer<Form>(this));
    loaded().removeAll(QPointer<Form>());
}

Control Form::addControl(QObject* object, const QString& name, int index, ControlKind kind)
{
    if (auto* menu = qobject_cast<QMenu*>(object)) object = menu->menuAction();
    if (!object) return {};
    if (kind == ControlKind::Other) kind = KindOf(object);
    Control::attach(object, this, name, index, kind);
    if (object->objectName().isEmpty())
        object->setObjectName(index >= 0 ? QStringLiteral("%1_%2").arg(name).arg(index) : name);
    m_controls.append(object);
    return Control::of(object);
}

QAction* Form::addMenuItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                          int index)
{
    QAction* action = menu->addAction(caption);
    action->setShortcut(shortcut);
    addControl(action, QString::fromLatin1(name), index, ControlKind::Menu);
    return action;
}

QAction* Form::addMenuSeparator(QMenu* menu, const char* name)
{
    QAction* action = menu->addSeparator();
    if (name) addControl(action, QString::fromLatin1(name), -1, ControlKind::Menu);
    return action;
}

Control Form::addPicture(const QString& name, int index, const QIcon& picture, QWidget* parent)
{
    auto* holder = new QLabel(parent ? parent : this);
    holder->hide();
    Control c = addControl(holder, name, index, ControlKind::PictureBox);
    c.setPicture(picture);
    return c;
}

QList<Control> Form::controls() const
{
    QList<Control> result;
    result.reserve(m_controls.size());
    for (const auto& object : m_controls)
        if (object) result.append(Control::of(object));
    return result;
}

Control Form::control(const QString& name) const
{
    for (const auto& object : m_controls) {
        if (!object) continue;
        Control c = Control::of(object);
        if (c.name().compare(name, Qt::CaseInsensitive) == 0) return c;
    }
    return {};
}

Control Form::control(const QString& name, int index) const
{
    for (const auto& object : m_controls) {
        if (!object) continue;
        Control c = Control::of(object);
        if (c.index() == index && c.name().compare(name, Qt::CaseInsensitive) == 0) return c;
    }
    return {};
}

QList<Control> Form::controlArray(const QString& name) const
{
    QList<Control> result;
    for (const auto& object : m_controls) {
        if (!object) continue;
        Control c = Control::of(object);
        if (c.name().compare(name, Qt::CaseInsensitive) == 0) result.append(c);
    }
    return result;
}

Control Form::activeControl() const
{
    QWidget* focus = focusWidget();
    if (!focus) return {};
    Control c = Control::of(focus);
    return c.form() == this ? c : Control();
}

void Form::unload()
{
    m_unloadingByCode = true;
    const bool closed = close();
    m_unloadingByCode = false;
    if (!closed) return;
    // Input that waited while the unloading handler ran finds the window gone.
    MarkUnloaded(this);
    deleteLater();
}

QList<Form*> Form::loadedForms()
{
    QList<Form*> result;
    for (const auto& form : loaded())
        if (form) result.append(form.data());
    return result;
}

Form* Form::activeForm() { return qobject_cast<Form*>(QApplication::activeWindow()); }

bool Form::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && lastActivated() != this) {
        lastActivated() = this;
        const bool handled = QMainWindow::event(event);
        formActivate();
        return handled;
    }
    return QMainWindow::event(event);
}

void Form::closeEvent(QCloseEvent* event)
{
    bool cancel = false;
    queryUnload(cancel, m_unloadingByCode ? 1 : 0);
    if (cancel) {
        event->ignore();
        return;
    }
    if (lastActivated() == this) lastActivated() = nullptr;
    QMainWindow::closeEvent(event);
}

} // namespace vb
