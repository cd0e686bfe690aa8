/*
 * Gives the Qt objects of a window one common face: a Control is a light handle, and what it knows
 * beyond the widget's own state lives in dynamic properties on the object, so all handles on one
 * object agree. attach() writes the identity first; of() later finds it again from an object or
 * from an inner part that has the focus. Each getter or setter then picks its path by the recorded
 * kind or by casting the object to its Qt class, and a failed cast falls through to an empty
 * result. Locking, back colour and length limits need more than a property, and the helpers at the
 * top add the event filter, palette or signal hook for them.
 */
#include "platform/forms/Control.h"

#include "platform/forms/FlatComboStyle.h"
#include "platform/forms/WriteText.h"
#include "platform/forms/Form.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace vb {

namespace {

// Names of the dynamic properties that hold a control's identity and added state. Reading one that
// was never set gives an invalid QVariant, and several getters rely on that to tell "not set" from
// a stored 0.
constexpr char kName[] = "vbName";
constexpr char kIndex[] = "vbIndex";
constexpr char kKind[] = "vbKind";
constexpr char kForm[] = "vbForm";
constexpr char kLocked[] = "vbLocked";
constexpr char kBackColor[] = "vbBackColor";
constexpr char kNewIndex[] = "vbNewIndex";
constexpr char kMaxLength[] = "vbMaxLength";
constexpr char kHelpContextID[] = "vbHelpContextID";
constexpr char kPicture[] = "vbPicture";
constexpr char kLockFilter[] = "vbLockFilter";
// List and combo entries keep their number under this role, apart from the displayed text, so
// neither overwrites the other.
constexpr int kItemDataRole = Qt::UserRole;

// Decides more than locking: the same kinds paint their back colour on the palette's Base role and
// start with the window background colour. A kind added here changes all three.
bool isLockedKind(ControlKind kind)
{
    return kind == ControlKind::TextBox || kind == ControlKind::ListBox || kind == ControlKind::ComboBox
        || kind == ControlKind::DriveListBox;
}

// Keeps a locked list or combo box from being changed by the user while it can still take the focus:
// keys other than Tab are swallowed, a click only gives the focus, the wheel does not step the selection.
class LockFilter final : public QObject {
public:
    // The owner is also the Qt parent, so the filter is deleted with the widget and needs no
    // removal.
    explicit LockFilter(QWidget* owner) : QObject(owner), m_owner(owner) {}

protected:
    // Returning true swallows the event, and the base call returns false to let it pass. One
    // filter watches the owner and its inner parts, so watched is often not the owner itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The property is read at every event, so setLocked() only has to flip it; the filter
        // stays installed while the control is unlocked and lets everything through.
        if (!m_owner || !m_owner->property(kLocked).toBool()) return QObject::eventFilter(watched, event);
        if (watched == m_popup) {
            // The list of a locked combo box does not open, however it was asked to (an accessibility
            // action calls showPopup directly).
            if (event->type() == QEvent::Show)
                if (auto* combo = qobject_cast<QComboBox*>(m_owner.data()))
                    QTimer::singleShot(0, combo, &QComboBox::hidePopup);
            // The Show event itself passes. The hide is queued with a zero timer, so it runs from
            // the event loop after the call that opens the list has finished its work.
            return QObject::eventFilter(watched, event);
        }
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // False for Tab and Backtab lets them reach the widget, so the user can still leave
            // the control by keyboard. Arrow keys, letters, Enter and the rest stop here, on press
            // and release alike.
            return key != Qt::Key_Tab && key != Qt::Key_Backtab;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The press may have landed on a viewport or an inner edit, so the focus is given to
            // the owner explicitly. The test is on one bit: StrongFocus contains ClickFocus and
            // passes, while a control reached only by Tab does not take the focus.
            if (m_owner->focusPolicy() & Qt::ClickFocus) m_owner->setFocus(Qt::MouseFocusReason);
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            return true;
        case QEvent::Wheel:
            // A locked combo box swallows the wheel because a step would change its selection. A
            // list gets false and still scrolls, which moves the view without touching the
            // selection.
            return qobject_cast<QComboBox*>(m_owner) != nullptr;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

public:
    // Stays null for a list, and the comparison with watched in eventFilter() then never matches.
    QPointer<QWidget> m_popup; // a combo box's list window

private:
    QPointer<QWidget> m_owner;
};

// Called from setLocked(), so a control that is never locked or unlocked by code carries no
// filter.
void installLockFilter(QWidget* owner)
{
    // A second filter would handle each event twice, so the flag on the widget makes repeated
    // calls harmless.
    if (owner->property(kLockFilter).toBool()) return;
    owner->setProperty(kLockFilter, true);
    auto* filter = new LockFilter(owner);
    owner->installEventFilter(filter);
    if (auto* combo = qobject_cast<QComboBox*>(owner)) {
        // Keys and clicks in an editable combo box go to its inner edit and not to the combo box,
        // so the edit needs the filter too.
        if (combo->lineEdit()) combo->lineEdit()->installEventFilter(filter);
        // The list of a combo box opens in a window of its own. Watching that window catches its
        // Show event, whatever caused it.
        filter->m_popup = combo->view()->window();
        filter->m_popup->installEventFilter(filter);
    } else if (auto* area = qobject_cast<QAbstractScrollArea*>(owner)) {
        // In a scroll area the mouse and wheel events arrive at the viewport and the keys at the
        // area itself, so both are watched.
        area->viewport()->installEventFilter(filter);
    }
}

// Works on a copy of the widget's palette and sets it once at the end, so roles not named here
// keep their colours.
void applyBackColor(QWidget* widget, ControlKind kind, OleColor color)
{
    const QColor c = ColorFromOle(color);
    QPalette palette = widget->palette();
    QList<QPalette::ColorRole> roles;
    if (isLockedKind(kind)) {
        roles = {QPalette::Base};
        // A combo box draws its closed field with button colours or base colours depending on
        // style and editability, so both roles get the colour.
        if (kind == ControlKind::ComboBox) roles << QPalette::Button;
    } else {
        roles = {QPalette::Window, QPalette::Button};
        // A plain child widget lets its parent show through unless it fills its own background,
        // and the Window colour would then not be seen.
        widget->setAutoFillBackground(true);
    }
    // The toolkit looks colours up by widget state, so all three groups are set; otherwise the
    // colour would change when the window loses the focus or the control is disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (auto role : roles) palette.setColor(group, role, c);
    // A fixed colour takes a text colour that reads on it, whatever the desktop's palette: the desktop's own
    // text colour of a dark scheme is light. A system colour keeps the desktop's pair.
    if (!(color & 0x80000000u)) {
        // Lightness is the mean of the strongest and weakest channel. 0x00800000 is blue 128
        // alone, about 0.25, and gets white text; 0x00C0FFFF is red 255, green 255, blue 192,
        // about 0.88, and gets black.
        const bool dark = c.lightnessF() < 0.5;
        const QColor text = dark ? QColor(Qt::white) : QColor(Qt::black);
        const QColor disabledText = dark ? QColor(190, 190, 190) : QColor(110, 110, 110);
        for (auto role : roles) {
            // Each background role has its own text role, and a combo box with both Base and
            // Button therefore gets both Text and ButtonText.
            const QPalette::ColorRole textRole = role == QPalette::Base     ? QPalette::Text
                                                 : role == QPalette::Button ? QPalette::ButtonText
                                                                            : QPalette::WindowText;
            palette.setColor(QPalette::Active, textRole, text);
            palette.setColor(QPalette::Inactive, textRole, text);
            palette.setColor(QPalette::Disabled, textRole, disabledText);
        }
    }
    widget->setPalette(palette);
    // The style is one shared instance. The comparison avoids setting it again, with the
    // repolishing that brings, at each further colour change.
    if (kind == ControlKind::ComboBox && widget->style() != FlatComboStyle::instance())
        widget->setStyle(FlatComboStyle::instance());
}

// Null for a combo box that is not editable, as for other kinds or a null widget. The selection
// methods depend on this to treat such a combo box as having no selection.
QLineEdit* lineEditOf(QWidget* widget)
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit;
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->lineEdit();
    return nullptr;
}

// A line edit's maximum length is the longest text its field takes: it is kept in a property for the field
// check, and the toolkit's own maximum is never set, for that one cuts what is typed or pasted beyond it and
// the cut text would then pass for the value. A text longer than the field takes stays whole in the box, for
// the field check to refuse by the field's name.
void setLineLimit(QLineEdit* edit, int limit)
{
    // A negative limit is stored as 0, which means no limit.
    edit->setProperty(kMaxLength, qMax(0, limit));
}

// Unlike a line edit, a plain text edit has no maximum of its own, so the text is cut after each
// change. The handler reads the limit from the property each time, so one connection serves later
// limits too. Setting a limit does not touch text already present until it next changes.
void enforcePlainMaxLength(QPlainTextEdit* edit)
{
    if (edit->property("vbMaxLengthHooked").toBool()) return;
    edit->setProperty("vbMaxLengthHooked", true);
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
        const int max = edit->property(kMaxLength).toInt();
        const QString text = edit->toPlainText();
        // setPlainText() raises textChanged again from inside the handler. With limit 5, "abcdefg"
        // becomes "abcde", and the nested call finds 5 characters, not more than 5, and ends
        // there.
        if (max > 0 && text.size() > max) edit->setPlainText(text.left(max));
    });
}

} // namespace

// With the high bit set, the low byte selects a palette role: 0x8000000F gives 0x0F and so Button.
// An index without a case falls back to the Window colour. The palette is read at the time of the
// call.
QColor ColorFromOle(OleColor color)
{
    const std::uint32_t value = color;
    if (value & 0x80000000u) {
        const QPalette palette = QGuiApplication::palette();
        switch (value & 0xFF) {
        case 0x05: return palette.color(QPalette::Base);
        case 0x08: return palette.color(QPalette::Text);
        case 0x0D: return palette.color(QPalette::Highlight);
        case 0x0E: return palette.color(QPalette::HighlightedText);
        case 0x0F: return palette.color(QPalette::Button);
        case 0x12: return palette.color(QPalette::ButtonText);
        default: return palette.color(QPalette::Window);
        }
    }
    // Red is in the low byte, the reverse of the usual web order: 0x00C08040 gives red 64, green
    // 128, blue 192.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The order of the tests matters, because inherits() also matches base classes. Check boxes and
// option buttons are abstract buttons, so they come before CommandButton; labels, lists and
// multi-line edits are frames, so QFrame comes last. DriveListBox and PictureBox are never guessed
// here and have to be given to attach().
ControlKind KindOf(const QObject* object)
{
    if (!object) return ControlKind::Other;
    if (object->inherits("vb::Toolbar") || object->inherits("QToolBar")) return ControlKind::Toolbar;
    if (object->inherits("vb::StatusBar") || object->inherits("QStatusBar")) return ControlKind::StatusBar;
    if (object->inherits("vb::ImageList")) return ControlKind::ImageList;
    if (object->inherits("QLineEdit") || object->inherits("QPlainTextEdit") || object->inherits("QTextEdit"))
        return ControlKind::TextBox;
    if (object->inherits("QComboBox")) return ControlKind::ComboBox;
    if (object->inherits("QListWidget")) return ControlKind::ListBox;
    if (object->inherits("QCheckBox")) return ControlKind::CheckBox;
    if (object->inherits("QRadioButton")) return ControlKind::OptionButton;
    if (object->inherits("QAbstractButton")) return ControlKind::CommandButton;
    if (object->inherits("QLabel")) return ControlKind::Label;
    if (object->inherits("QGroupBox")) return ControlKind::Frame;
    if (object->inherits("QTabWidget")) return ControlKind::TabControl;
    if (object->inherits("QProgressBar")) return ControlKind::ProgressBar;
    if (object->inherits("QTimer")) return ControlKind::Timer;
    if (object->inherits("QAction")) return ControlKind::Menu;
    if (object->inherits("QFrame")) return ControlKind::Frame;
    return ControlKind::Other;
}

// The object must not be null. Storing the name, even an empty one, is what makes of() recognise
// the object as registered; calling this again replaces the earlier identity.
void Control::attach(QObject* object, Form* form, const QString& name, int index, ControlKind kind)
{
    object->setProperty(kName, name);
    object->setProperty(kIndex, index);
    object->setProperty(kKind, static_cast<int>(kind));
    object->setProperty(kForm, QVariant::fromValue(static_cast<QObject*>(form)));
}

Control Control::of(QObject* object)
{
    // Looks at the object and at most two parents. For an editable combo box the inner edit has no
    // name, its parent is the combo box, and the second pass finds the name there.
    for (int depth = 0; object && depth < 3; ++depth) {
        if (object->property(kName).isValid()) return Control(object);
        // The focus may sit on a part of a control: the edit of a combo box, the viewport of a list.
        QObject* parent = object->parent();
        // The climb goes on only into a combo box or scroll area. Without this stop, an
        // unregistered widget inside a frame would be taken for the frame.
        if (!parent || !(parent->inherits("QComboBox") || parent->inherits("QAbstractScrollArea"))) break;
        object = parent;
    }
    return {};
}

QWidget* Control::widget() const { return qobject_cast<QWidget*>(m_object.data()); }
QAction* Control::action() const { return qobject_cast<QAction*>(m_object.data()); }

Form* Control::form() const
{
    // The form was stored as a plain QObject pointer and is cast back here; a control attached
    // without a form gives null.
    return m_object ? qobject_cast<Form*>(m_object->property(kForm).value<QObject*>()) : nullptr;
}

QString Control::name() const { return m_object ? m_object->property(kName).toString() : QString(); }

int Control::index() const
{
    return m_object && m_object->property(kIndex).isValid() ? m_object->property(kIndex).toInt() : -1;
}

// The kind recorded by attach(), not a new guess. Other is the first enumerator, so a missing
// property, read as 0, also comes out as Other.
ControlKind Control::kind() const
{
    return m_object ? static_cast<ControlKind>(m_object->property(kKind).toInt()) : ControlKind::Other;
}

bool Control::hasLocked() const { return !isNull() && isLockedKind(kind()); }

bool Control::locked() const
{
    // Text boxes answer from the widget's own read-only flag, so a change made directly on the
    // widget shows here too. Lists and combo boxes have no such flag and answer from the property
    // that LockFilter reads.
    if (!hasLocked()) return false;
    if (auto* edit = qobject_cast<QLineEdit*>(m_object)) return edit->isReadOnly();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(m_object)) return edit->isReadOnly();
    if (auto* edit = qobject_cast<QTextEdit*>(m_object)) return edit->isReadOnly();
    return m_object->property(kLocked).toBool();
}

void Control::setLocked(bool locked)
{
    if (!hasLocked()) return;
    if (auto* edit = qobject_cast<QLineEdit*>(m_object)) return edit->setReadOnly(locked);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(m_object)) return edit->setReadOnly(locked);
    if (auto* edit = qobject_cast<QTextEdit*>(m_object)) return edit->setReadOnly(locked);
    if (auto* w = widget()) {
        installLockFilter(w);
        w->setProperty(kLocked, locked);
    }
}

bool Control::enabled() const
{
    // The effective state: a control inside a disabled frame reads as disabled even when it was
    // itself enabled.
    if (auto* w = widget()) return w->isEnabled();
    if (auto* a = action()) return a->isEnabled();
    return false;
}

void Control::setEnabled(bool enabled)
{
    if (auto* w = widget()) w->setEnabled(enabled);
    else if (auto* a = action()) a->setEnabled(enabled);
}

bool Control::visible() const
{
    // isHidden() concerns the widget's own hiding, while isVisible() would also be false as long
    // as a parent is not shown.
    if (auto* w = widget()) return !w->isHidden();
    if (auto* a = action()) return a->isVisible();
    return false;
}

void Control::setVisible(bool visible)
{
    if (auto* w = widget()) w->setVisible(visible);
    else if (auto* a = action()) a->setVisible(visible);
}

bool Control::hasBackColor() const
{
    switch (kind()) {
    case ControlKind::TextBox: case ControlKind::ListBox: case ControlKind::ComboBox:
    case ControlKind::DriveListBox: case ControlKind::CheckBox: case ControlKind::OptionButton:
    case ControlKind::CommandButton: case ControlKind::Frame: case ControlKind::Label:
    case ControlKind::PictureBox: case ControlKind::TabControl:
        return widget() != nullptr;
    default:
        return false;
    }
}

OleColor Control::backColor() const
{
    // 0 is also the value of black, so a caller that must tell the two apart asks hasBackColor()
    // first.
    if (!hasBackColor()) return 0;
    const QVariant stored = m_object->property(kBackColor);
    if (stored.isValid()) return static_cast<OleColor>(stored.toUInt());
    // Before the first setBackColor() this is the nominal starting colour of the kind; the
    // widget's palette is not consulted.
    return isLockedKind(kind()) ? vbWindowBackground : vbButtonFace;
}

void Control::setBackColor(OleColor color)
{
    if (!hasBackColor()) return;
    // The value is stored as given, so a system colour such as 0x8000000F reads back unchanged and
    // not as the RGB value it was painted with.
    m_object->setProperty(kBackColor, static_cast<uint>(color));
    applyBackColor(widget(), kind(), color);
}

bool Control::hasTabStop() const
{
    switch (kind()) {
    case ControlKind::TextBox: case ControlKind::ListBox: case ControlKind::ComboBox:
    case ControlKind::DriveListBox: case ControlKind::CheckBox: case ControlKind::OptionButton:
    case ControlKind::CommandButton: case ControlKind::PictureBox: case ControlKind::TabControl:
        return widget() != nullptr;
    default:
        return false;
    }
}

// Tests the Tab bit alone: StrongFocus and WheelFocus contain it, ClickFocus does not.
bool Control::tabStop() const { return hasTabStop() && (widget()->focusPolicy() & Qt::TabFocus); }

void Control::setTabStop(bool tabStop)
{
    if (!hasTabStop()) return;
    // Without a tab stop the control is still reached by the mouse.
    const Qt::FocusPolicy on = kind() == ControlKind::ComboBox ? Qt::WheelFocus : Qt::StrongFocus;
    // WheelFocus is StrongFocus plus the wheel and is what the toolkit gives combo boxes by
    // default, so switching the tab stop off and on again restores that.
    widget()->setFocusPolicy(tabStop ? on : Qt::ClickFocus);
}

QString Control::text() const
{
    QObject* o = m_object.data();
    if (!o) return {};
    if (auto* edit = qobject_cast<QLineEdit*>(o)) return edit->text();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(o)) return edit->toPlainText();
    if (auto* edit = qobject_cast<QTextEdit*>(o)) return edit->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(o)) return combo->currentText();
    if (auto* list = qobject_cast<QListWidget*>(o))
        return list->currentRow() >= 0 && list->currentItem() ? list->currentItem()->text() : QString();
    if (auto* label = qobject_cast<QLabel*>(o)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(o)) return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(o)) return group->title();
    if (auto* a = qobject_cast<QAction*>(o)) return a->text();
    // Other widgets answer with their window title. This stays last because every widget above
    // would match it too.
    if (auto* w = qobject_cast<QWidget*>(o)) return w->windowTitle();
    return {};
}

void Control::setText(const QString& text)
{
    QObject* o = m_object.data();
    if (!o) return;
    // Goes through WriteText() so that text written by code is not cut at the widget's own
    // maximum.
    if (auto* edit = qobject_cast<QLineEdit*>(o)) return WriteText(edit, text);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(o)) return edit->setPlainText(text);
    if (auto* edit = qobject_cast<QTextEdit*>(o)) return edit->setPlainText(text);
    if (auto* combo = qobject_cast<QComboBox*>(o)) {
        if (combo->isEditable()) return combo->setEditText(text);
        // MatchFixedString compares whole entries without regard to case. Text that matches no
        // entry gives -1 and so clears the selection, as empty text does even if the list has an
        // empty entry.
        return combo->setCurrentIndex(text.isEmpty() ? -1 : combo->findText(text, Qt::MatchFixedString));
    }
    if (auto* list = qobject_cast<QListWidget*>(o)) {
        // The same rule as for a combo box: the first entry equal but for case wins, so "RED"
        // picks row 0 of "Red", "red". With no match or empty text the row stays -1.
        int row = -1;
        for (int i = 0; !text.isEmpty() && i < list->count(); ++i)
            if (list->item(i)->text().compare(text, Qt::CaseInsensitive) == 0) { row = i; break; }
        list->setCurrentRow(row);
        // The current row and the highlighted selection are separate in a list widget, so the
        // highlight is cleared as well.
        if (row < 0) list->clearSelection();
        return;
    }
    if (auto* label = qobject_cast<QLabel*>(o)) return label->setText(text);
    if (auto* button = qobject_cast<QAbstractButton*>(o)) return button->setText(text);
    if (auto* group = qobject_cast<QGroupBox*>(o)) return group->setTitle(text);
    if (auto* a = qobject_cast<QAction*>(o)) return a->setText(text);
}

int Control::listIndex() const
{
    if (auto* combo = qobject_cast<QComboBox*>(m_object)) return combo->currentIndex();
    if (auto* list = qobject_cast<QListWidget*>(m_object)) return list->currentRow();
    return -1;
}

void Control::setListIndex(int index)
{
    if (auto* combo = qobject_cast<QComboBox*>(m_object)) {
        combo->setCurrentIndex(index);
    } else if (auto* list = qobject_cast<QListWidget*>(m_object)) {
        list->setCurrentRow(index);
        if (index < 0) list->clearSelection();
    }
}

int Control::listCount() const
{
    if (auto* combo = qobject_cast<QComboBox*>(m_object)) return combo->count();
    if (auto* list = qobject_cast<QListWidget*>(m_object)) return list->count();
    return 0;
}

QString Control::list(int index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(m_object)) return combo->itemText(index);
    // item() returns null outside the list, so the range is checked before the result is used; the
    // combo box handles a bad index itself and returns empty text.
    if (auto* list = qobject_cast<QListWidget*>(m_object))
        return index >= 0 && index < list->count() ? list->item(index)->text() : QString();
    return {};
}

void Control::addItem(const QString& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(m_object)) {
        combo->addItem(text);
        // Entries are appended, so the new one is taken to be at the last position: a fourth entry
        // gets index 3.
        m_object->setProperty(kNewIndex, combo->count() - 1);
    } else if (auto* list = qobject_cast<QListWidget*>(m_object)) {
        list->addItem(text);
        m_object->setProperty(kNewIndex, list->count() - 1);
    }
}

int Control::newIndex() const
{
    return m_object && m_object->property(kNewIndex).isValid() ? m_object->property(kNewIndex).toInt() : -1;
}

std::int32_t Control::itemData(int index) const
{
    // An entry that never got a number holds an invalid value, which converts to 0.
    if (auto* combo = qobject_cast<QComboBox*>(m_object)) return combo->itemData(index, kItemDataRole).toInt();
    if (auto* list = qobject_cast<QListWidget*>(m_object))
        return index >= 0 && index < list->count() ? list->item(index)->data(kItemDataRole).toInt() : 0;
    return 0;
}

void Control::setItemData(int index, std::int32_t data)
{
    if (auto* combo = qobject_cast<QComboBox*>(m_object)) {
        combo->setItemData(index, data, kItemDataRole);
    } else if (auto* list = qobject_cast<QListWidget*>(m_object)) {
        if (index >= 0 && index < list->count()) list->item(index)->setData(kItemDataRole, data);
    }
}

void Control::clear()
{
    if (auto* combo = qobject_cast<QComboBox*>(m_object)) combo->clear();
    else if (auto* list = qobject_cast<QListWidget*>(m_object)) list->clear();
    else if (auto* edit = qobject_cast<QLineEdit*>(m_object)) edit->clear();
}

int Control::value() const
{
    if (auto* check = qobject_cast<QCheckBox*>(m_object)) {
        switch (check->checkState()) {
        case Qt::Checked: return 1;
        case Qt::PartiallyChecked: return 2;
        default: return 0;
        }
    }
    if (auto* option = qobject_cast<QRadioButton*>(m_object)) return option->isChecked() ? -1 : 0;
    return 0;
}

void Control::setValue(int value)
{
    if (auto* check = qobject_cast<QCheckBox*>(m_object)) {
        // The third state stays available afterwards, so from then on the user's clicks can also
        // reach the greyed state.
        if (value == 2) check->setTristate(true);
        check->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    } else if (auto* option = qobject_cast<QRadioButton*>(m_object)) {
        // An exclusive option button refuses to be cleared by setChecked(false) alone.
        const bool exclusive = option->autoExclusive();
        option->setAutoExclusive(false);
        option->setChecked(value != 0);
        option->setAutoExclusive(exclusive);
    }
}

bool Control::hasSelection() const
{
    return lineEditOf(widget()) || qobject_cast<QPlainTextEdit*>(m_object);
}

int Control::selStart() const
{
    // selectionStart() is -1 when nothing is selected, so the cursor position stands in for it.
    if (auto* edit = lineEditOf(widget())) return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(m_object)) return edit->textCursor().selectionStart();
    return 0;
}

int Control::selLength() const
{
    if (auto* edit = lineEditOf(widget())) return edit->selectedText().size();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(m_object)) {
        const QTextCursor c = edit->textCursor();
        return c.selectionEnd() - c.selectionStart();
    }
    return 0;
}

void Control::setSelStart(int start)
{
    if (auto* edit = lineEditOf(widget())) {
        // Clamped to the text: 9 in "hello" becomes 5, the position after the last character.
        // Moving the cursor drops an existing selection, so the start is set before the length.
        edit->setCursorPosition(qBound(0, start, int(edit->text().size())));
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(m_object)) {
        QTextCursor c = edit->textCursor();
        c.setPosition(qBound(0, start, int(edit->toPlainText().size())));
        edit->setTextCursor(c);
    }
}

void Control::setSelLength(int length)
{
    // Read before the cursor moves, because the selection is rebuilt from this point.
    const int start = selStart();
    if (auto* edit = lineEditOf(widget())) {
        // The length is limited to what follows the start: in "hello" with start 3, a length of 10
        // becomes 2 and selects "lo". A negative length becomes 0.
        edit->setSelection(start, qBound(0, length, int(edit->text().size()) - start));
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(m_object)) {
        QTextCursor c = edit->textCursor();
        c.setPosition(start);
        // The first setPosition() puts both anchor and cursor at the start; KeepAnchor then moves
        // only the cursor, and the text between them is the selection.
        c.setPosition(qBound(start, start + length, int(edit->toPlainText().size())), QTextCursor::KeepAnchor);
        edit->setTextCursor(c);
    }
}

int Control::maxLength() const
{
    if (auto* edit = qobject_cast<QLineEdit*>(m_object)) {
        // A limit set through setMaxLength() comes first, 0 included. Only without one does the
        // widget's own maximum count, and the toolkit's default of 32767 is then reported as 0, no
        // limit.
        const QVariant limit = edit->property(kMaxLength);
        if (limit.isValid()) return limit.toInt();
        // A limit the window set on the widget itself.
        return edit->maxLength() >= 32767 ? 0 : edit->maxLength();
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(m_object)) return edit->property(kMaxLength).toInt();
    return 0;
}

void Control::setMaxLength(int length)
{
    if (auto* edit = qobject_cast<QLineEdit*>(m_object)) {
        // For a line edit the limit is only recorded and longer text stays whole; a plain text
        // edit below is cut to its limit whenever its text changes.
        setLineLimit(edit, length);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(m_object)) {
        edit->setProperty(kMaxLength, qMax(0, length));
        enforcePlainMaxLength(edit);
    }
}

bool Control::hasToolTipText() const
{
    switch (kind()) {
    case ControlKind::Menu: case ControlKind::ImageList: case ControlKind::Timer: case ControlKind::Other:
        return false;
    default:
        return widget() != nullptr;
    }
}

QString Control::toolTipText() const { return hasToolTipText() ? widget()->toolTip() : QString(); }

void Control::setToolTipText(const QString& tip)
{
    if (hasToolTipText()) widget()->setToolTip(tip);
}

QIcon Control::picture() const { return m_object ? m_object->property(kPicture).value<QIcon>() : QIcon(); }

void Control::setPicture(const QIcon& picture)
{
    if (!m_object) return;
    // The icon is kept for any object, so picture() returns the full icon even where a label shows
    // only a 32 by 32 pixmap of it.
    m_object->setProperty(kPicture, QVariant::fromValue(picture));
    if (auto* label = qobject_cast<QLabel*>(m_object)) label->setPixmap(picture.pixmap(32, 32));
    else if (auto* button = qobject_cast<QAbstractButton*>(m_object)) button->setIcon(picture);
}

bool Control::hasHelpContextID() const
{
    switch (kind()) {
    case ControlKind::Label: case ControlKind::ImageList: case ControlKind::Timer: case ControlKind::Other:
    case ControlKind::StatusBar: case ControlKind::ProgressBar:
        return false;
    default:
        // Asks only for a live object and not for a widget, so menu items, which are actions, can
        // have a help context too.
        return !isNull();
    }
}

int Control::helpContextID() const { return hasHelpContextID() ? m_object->property(kHelpContextID).toInt() : 0; }

void Control::setHelpContextID(int id)
{
    if (hasHelpContextID()) m_object->setProperty(kHelpContextID, id);
}

bool Control::setFocus()
{
    QWidget* w = widget();
    // Uses isVisible(), stricter than visible(): a control on a tab page that is not on show
    // counts as visible there but cannot take the focus here.
    if (!w || !w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) return false;
    w->setFocus(Qt::OtherFocusReason);
    return true;
}

// The widget's maximum is raised before the text is set, because setText() would cut at the old
// one: 40000 characters against 32767 first make the maximum 40000. It is not lowered again
// afterwards, and a null box is ignored.
void WriteText(QLineEdit* box, const QString& text)
{
    if (!box) return;
    // A limit of the toolkit's own (set on the widget directly) must not cut what code writes either.
    if (text.size() > box->maxLength()) box->setMaxLength(int(text.size()));
    box->setText(text);
}

} // namespace vb
