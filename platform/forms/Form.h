#pragma once
// The window base: a main window that knows its controls by name, as the system's window services reach them.
// A window registers its controls in design order (that is the order the services walk them in), each with its
// name, its index in a control array (-1 for none) and its kind. Names are found without regard to letter
// case, as the old run time did; the control's own name keeps its spelling.
//
// The base also gives the window the old window events the system relies on: Activate (the window becomes the
// program's active window), QueryUnload (with the unload mode: 0 closed by the user, 1 unloaded by code), and
// the list of loaded windows in load order.
//
// Keys of the window's menu items come first: a key that a shown menu item of the window carries runs that
// item wherever the focus is, a text field included, even where the field would take the key for its own
// editing (Ctrl+X, Ctrl+Z, Ctrl+V); when the item is not offered at that moment the key does nothing. So a
// key always means what the menu shows beside the command.
#include "platform/forms/Control.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QString>

class QAction;
class QKeySequence;
class QMenu;

namespace vb {

class Form : public QMainWindow {
    Q_OBJECT
public:
    // name: the window's Name (for example "MainMenu"); also its objectName.
    explicit Form(const QString& name, QWidget* parent = nullptr);
    ~Form() override;

    QString name() const { return objectName(); }

    // Registers a control. kind Other: guessed from the object's class. A QMenu is registered by its menu action.
    Control addControl(QObject* object, const QString& name, int index = -1, ControlKind kind = ControlKind::Other);
    // A menu command of the window in `menu`, registered as its control `name` (index: of a control array).
    QAction* addMenuItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut = {},
                         int index = -1);
    // A separator in `menu`, registered as a control when it has a name.
    QAction* addMenuSeparator(QMenu* menu, const char* name = nullptr);
    // A hidden picture holder with a picture (as the toolbar pictures are kept), child of parent (or the window).
    Control addPicture(const QString& name, int index, const QIcon& picture, QWidget* parent = nullptr);

    // The window's controls in design order (controls whose object is gone are left out).
    QList<Control> controls() const;
    // The first control of that name, any index; null when none.
    Control control(const QString& name) const;
    // The member of a control array (index -1: the control that is not in an array).
    Control control(const QString& name, int index) const;
    // Every control of that name, in design order.
    QList<Control> controlArray(const QString& name) const;
    // The named control's object as T, or nullptr.
    template <typename T> T* find(const QString& name) const { return qobject_cast<T*>(control(name).object()); }

    // The control that has the focus in this window; null when none.
    Control activeControl() const;

    int helpContextID() const { return m_helpContextID; }
    void setHelpContextID(int id) { m_helpContextID = id; }

    // Unloads the window by code (QueryUnload sees unload mode 1 and may refuse) and deletes it later.
    void unload();

    // Loaded windows, in the order they were loaded.
    static QList<Form*> loadedForms();
    // The program's active window, or nullptr.
    static Form* activeForm();

protected:
    // The Activate event: the window became the active window of the program (not raised again while the
    // user only switches to another program and back).
    virtual void formActivate() {}
    // The QueryUnload event; set cancel to keep the window. unloadMode 0: closed by the user, 1: by code.
    virtual void queryUnload(bool& cancel, int unloadMode) { Q_UNUSED(cancel); Q_UNUSED(unloadMode); }

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QList<QPointer<QObject>> m_controls;
    int m_helpContextID = 0;
    bool m_unloadingByCode = false;
};

} // namespace vb
