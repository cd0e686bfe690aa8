#pragma once
// A control of a window as the system addresses it: a name, an index in a control array (several controls
// sharing one name), a kind, and the properties the system sets by name: Locked, Enabled, Visible, BackColor,
// TabStop, Text, the list of a list or combo box, Value, the selection, MaxLength, ToolTipText, HelpContextID.
//
// Control is a value handle on the Qt object (a widget, a menu item's action, or a non-visual object such as
// an image list). The identity is kept in properties of the object, so a widget that has the focus can be
// turned back into its Control. A handle whose object is gone, or one that found nothing, is null; every
// property then reads as its empty value and every setter does nothing.
//
// Setters of a property that the control's kind lacks do nothing and the matching has...() test says False,
// so callers that must tell the difference can ask first.
#include "platform/forms/Colors.h"

#include <QIcon>
#include <QPointer>
#include <QString>
#include <cstdint>

class QAction;
class QWidget;

namespace vb {

class Form;

enum class ControlKind {
    Other,
    TextBox,       // QLineEdit or QPlainTextEdit
    ListBox,       // QListWidget
    ComboBox,      // QComboBox
    DriveListBox,  // no widget of its own here; kept so the kind tests stay complete
    CheckBox,      // QCheckBox
    OptionButton,  // QRadioButton
    CommandButton, // QPushButton / QToolButton
    Frame,         // QGroupBox or a plain QFrame
    Label,         // QLabel
    PictureBox,    // a picture holder (see Form::addPicture)
    TabControl,    // QTabWidget
    Toolbar,       // vb::Toolbar
    ImageList,     // vb::ImageList
    StatusBar,     // vb::StatusBar
    ProgressBar,   // QProgressBar
    Timer,         // QTimer
    Menu,          // a menu item (QAction; a menu is registered by its menuAction())
};

class Control {
public:
    Control() = default;
    // The registered control of an object (or of the widget whose focus proxy it is); null when none.
    static Control of(QObject* object);

    bool isNull() const { return m_object.isNull(); }
    explicit operator bool() const { return !isNull(); }
    bool operator==(const Control& other) const { return m_object == other.m_object; }

    QObject* object() const { return m_object.data(); }
    QWidget* widget() const;
    QAction* action() const;
    Form* form() const;

    QString name() const;
    // Index in its control array; -1 for a control that is not a member of one.
    int index() const;
    bool isArrayMember() const { return index() >= 0; }
    ControlKind kind() const;

    // Locked: text boxes become read-only; list and combo boxes keep the focus but refuse changes by the user.
    // Changes made by code still apply.
    bool hasLocked() const;
    bool locked() const;
    void setLocked(bool locked);

    bool enabled() const;
    void setEnabled(bool enabled);

    // Visible in the old sense: not hidden. A control on a tab page that is not on show is still visible.
    bool visible() const;
    void setVisible(bool visible);

    // The back colour is kept as a property (it is read back by validation) and painted exactly.
    bool hasBackColor() const;
    OleColor backColor() const;
    void setBackColor(OleColor color);

    // Tab stop as focus policy: on = reached by Tab and by the mouse, off = by the mouse only.
    bool hasTabStop() const;
    bool tabStop() const;
    void setTabStop(bool tabStop);

    // Text of a text box, the selected entry of a list or combo box, or the caption of other kinds.
    QString text() const;
    void setText(const QString& text);

    // Lists of list and combo boxes. Entries count from 0; ListIndex -1 is no selection.
    int listIndex() const;
    void setListIndex(int index);
    int listCount() const;
    QString list(int index) const;
    void addItem(const QString& text);
    // Index of the entry added last.
    int newIndex() const;
    std::int32_t itemData(int index) const;
    void setItemData(int index, std::int32_t data);
    void clear();

    // Check box: 0 unticked, 1 ticked, 2 greyed. Option button: 0 False, -1 True.
    int value() const;
    void setValue(int value);

    // Selection of a text box (or of an editable combo box), in characters.
    bool hasSelection() const;
    int selStart() const;
    int selLength() const;
    void setSelStart(int start);
    void setSelLength(int length);

    // Maximum text length of a text box; 0 means none.
    int maxLength() const;
    void setMaxLength(int length);

    bool hasToolTipText() const;
    QString toolTipText() const;
    void setToolTipText(const QString& tip);

    // Picture of a picture box or a command button.
    QIcon picture() const;
    void setPicture(const QIcon& picture);

    bool hasHelpContextID() const;
    int helpContextID() const;
    void setHelpContextID(int id);

    // Moves the focus to the control. False when it cannot take it (hidden, disabled, window not shown).
    bool setFocus();

    // For Form only: give an object its identity.
    static void attach(QObject* object, Form* form, const QString& name, int index, ControlKind kind);

private:
    explicit Control(QObject* object) : m_object(object) {}
    QPointer<QObject> m_object;
};

// Guesses the kind of a widget or object from its class.
ControlKind KindOf(const QObject* object);

} // namespace vb
