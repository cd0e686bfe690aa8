// The main window's keyboard beyond the fields' own handlers: Tab while a record is entered, typing into a
// field that takes no input, the Exit key inside a text field, Ctrl+Tab from anywhere in the window and the
// association selector's search by typing.
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"

#include "core/core.h"
#include "shell/RecordModeSlots.h"
#include "shell/shell.h"

#include "platform/forms/Control.h"
#include "platform/forms/Services.h"
#include "platform/forms/ShowModal.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>

namespace {

bool entering()
{
    const std::int16_t mode = gintRecordMode[gintTabNumber];
    return mode == RecordModeModify || mode == RecordModeAdd;
}

QString captionOf(const QWidget* field)
{
    if (field->parentWidget())
        for (const QLabel* label : field->parentWidget()->findChildren<QLabel*>())
            if (label->buddy() == field) {
                QString caption = label->text();
                if (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
                return caption.remove(QLatin1Char('&'));
            }
    return field->accessibleName().isEmpty() ? field->objectName() : field->accessibleName();
}

// Keys that would change a field's text: a printable character, Backspace, Delete, Cut and Paste.
bool changesText(const QKeyEvent* key)
{
    if (key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Paste)) return true;
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) return true;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

// Typing into a field that takes no input is told, never dropped silently: a beep and the status bar, once
// for a run of keys into the same field.
class ReadOnlyTyping : public QObject {
public:
    explicit ReadOnlyTyping(MainMenu* window) : QObject(window), m_window(window) { m_since.start(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit || !edit->isReadOnly() || !changesText(static_cast<QKeyEvent*>(event))) return false;
        vb::Beep();
        if (edit == m_last && m_since.elapsed() < 2000) return true;
        m_last = edit;
        m_since.restart();
        const QString text = entering() ? captionOf(edit) + QStringLiteral(" cannot be changed here.")
                                        : captionOf(edit) + QStringLiteral(" cannot be changed: choose New Record or "
                                                                           "Modify Record first.");
        // The status text pauses and yields: it is shown once the key is handled.
        QTimer::singleShot(0, m_window, [window = m_window, text] { SetStatusMessage(window, text); });
        return true;
    }

private:
    MainMenu* m_window;
    QPointer<QLineEdit> m_last;
    QElapsedTimer m_since;
};

// Exit's key (Ctrl+X) pressed inside a text field: in a field that takes input it is Cut; elsewhere the
// program asks before it ends, as it does when changes are pending. The menu's Exit and the close box are
// untouched.
class ExitKey : public QObject {
public:
    ExitKey(QObject* parent, bool* byKey) : QObject(parent), m_byKey(byKey) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Shortcut) *m_byKey = true;
        return false;
    }

private:
    bool* m_byKey;
};

// The association selector's search by typing: the letters typed within the toolkit's keyboard interval of
// each other select the first name that begins with them (blanks included, so a whole name can be typed);
// the association is shown once the typing pauses, not at every letter. Space alone opens the list.
class SelectorSearch : public QObject {
public:
    SelectorSearch(QComboBox* list, std::function<void()> pick) : QObject(list), m_list(list), m_pick(std::move(pick))
    {
        m_clock.start();
        m_pause.setSingleShot(true);
        connect(&m_pause, &QTimer::timeout, this, [this] { pickNow(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && m_pause.isActive()) {
            pickNow();
            return false;
        }
        if (event->type() != QEvent::KeyPress || vb::Control::of(m_list).locked()) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_pause.isActive()) {
            pickNow();
            return false;
        }
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint()) return false;
        // The keys' own times where the desktop gives them: keys queued while the window was busy still
        // belong to one search.
        const qint64 now = key->timestamp() ? qint64(key->timestamp()) : m_clock.elapsed();
        const bool continues = !m_search.isEmpty() && now - m_lastKey >= 0 &&
                               now - m_lastKey < QApplication::keyboardInputInterval();
        m_lastKey = now;
        if (!continues && text == QLatin1String(" ")) {
            m_search.clear();
            return false;
        }
        m_search = continues ? m_search + text : text;
        const int found = m_list->findText(m_search, Qt::MatchStartsWith);
        if (found < 0) {
            vb::Beep();
            return true;
        }
        if (found != m_list->currentIndex()) {
            m_list->setCurrentIndex(found);
            m_changed = true;
        }
        m_pause.start(QApplication::keyboardInputInterval());
        return true;
    }

private:
    void pickNow()
    {
        m_pause.stop();
        if (!m_changed) return;
        m_changed = false;
        m_pick();
    }

    QComboBox* m_list;
    std::function<void()> m_pick;
    QString m_search;
    qint64 m_lastKey = 0;
    bool m_changed = false;
    QElapsedTimer m_clock;
    QTimer m_pause;
};

} // namespace

void MainMenu::connectKeys()
{
    auto* readOnly = new ReadOnlyTyping(this);
    for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->installEventFilter(readOnly);

    mnuExit->installEventFilter(new ExitKey(this, &m_exitByKey));

    for (const bool forward : {true, false}) {
        auto* shortcut = new QShortcut(QKeySequence(forward ? QStringLiteral("Ctrl+Tab") : QStringLiteral("Ctrl+Shift+Tab")),
                                       this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, forward] {
            const int count = SSTab1->count();
            for (int step = 1; step < count; ++step) {
                const int index = (SSTab1->currentIndex() + (forward ? step : count - step)) % count;
                if (SSTab1->isTabEnabled(index) && SSTab1->isTabVisible(index)) {
                    SSTab1->setCurrentIndex(index);
                    return;
                }
            }
        });
    }

    cboAssociations->installEventFilter(
        new SelectorSearch(cboAssociations, [this] { vb::RunEventHandler([this] { cboAssociations_Click(); }); }));
}

bool MainMenu::exitKeyInTextField()
{
    const bool byKey = m_exitByKey;
    m_exitByKey = false;
    if (!byKey) return false;
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!edit || edit->window() != this) return false;
    if (!edit->isReadOnly()) {
        edit->cut();
        return true;
    }
    // With changes pending the abandon question of Exit asks already.
    if (gblnChangesPending) return false;
    gstrMsgText = QStringLiteral("Exit ") + gstrTitle + QStringLiteral("?");
    gintReturn = static_cast<std::int16_t>(
        vb::MsgBox(gstrMsgText, vb::vbQuestion | vb::vbYesNo | vb::vbDefaultButton2, gstrMsgTitle));
    return gintReturn != vb::vbYes;
}

bool MainMenu::focusNextPrevChild(bool next)
{
    // While a record is entered, Tab goes through the fields that take input; the others stay in the focus
    // chain for browsing and for assistive tools.
    QWidget* start = QApplication::focusWidget();
    if (!entering() || !start || start->window() != this) return vb::Form::focusNextPrevChild(next);
    QWidget* w = start;
    for (;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start) break;
        if (w->window() != this || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) ||
            w->focusProxy())
            continue;
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w))
            if (vb::Control::of(w).locked()) continue;
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return vb::Form::focusNextPrevChild(next);
}
