// The steps of the random user: what it clicks, types and presses, and the other windows it meets.
#include "Exerciser.h"

#include "TypedValues.h"
#include "support/TestServices.h"

#include "main_window/FieldNumbers.h"
#include "main_window/MainMenu.h"
#include "main_window/SearchScreen.h"
#include "main_window/frmAssociations.h"
#include "main_window/main_window.h"
#include "reports/frmReports.h"
#include "shell/RecordModeSlots.h"

#include "platform/forms/Form.h"
#include "platform/forms/ShowModal.h"
#include "platform/forms/Services.h"
#include "platform/forms/Toolbar.h"
#include "platform/vb/VBError.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace exerciser {

bool writesCommand(const QString& keyOrName)
{
    static const QStringList writing = {
        QStringLiteral("new"),       QStringLiteral("modify"),   QStringLiteral("save"),      QStringLiteral("delete"),
        QStringLiteral("print"),     QStringLiteral("mnuNew"),   QStringLiteral("mnuModify"), QStringLiteral("mnuSave"),
        QStringLiteral("mnuDelete"), QStringLiteral("mnuPrint"), QStringLiteral("cmdCalculateDues")};
    return writing.contains(keyOrName);
}

namespace {

bool usable(const QWidget* w) { return w && w->isVisible() && w->isEnabled(); }

QList<QLineEdit*> typingFields(QWidget* within)
{
    QList<QLineEdit*> out;
    for (QLineEdit* box : within->findChildren<QLineEdit*>())
        if (usable(box) && !box->isReadOnly()) out.append(box);
    return out;
}

QString shortText(const QString& text)
{
    QString t = text.left(40);
    if (text.size() > 40) t += QStringLiteral("...(%1 characters)").arg(text.size());
    return t;
}

} // namespace

bool Exerciser::runCommand(const QString& what, const std::function<void()>& command)
{
    journal(what);
    // A handler that ends the program hands that end to this loop (as the event loop of a click would be).
    QEventLoop loop;
    vb::EventLoopScope scope(loop);
    try {
        command();
        scope.rethrow();
    } catch (const vb::ProgramEnded& e) {
        fail(QStringLiteral("the program ended (exit code %1) after: %2").arg(e.exitCode).arg(what));
    }
    return true;
}

bool Exerciser::trigger(QAction* action, const QString& what)
{
    if (!action || !action->isEnabled() || !action->isVisible()) return false;
    const QString name = action->objectName();
    m_saveStep = m_saveStep || name == QLatin1String("mnuSave") || vb::Toolbar::key(action) == QLatin1String("save");
    m_writeStep = m_writeStep || writesCommand(name) || writesCommand(vb::Toolbar::key(action));
    return runCommand(what, [action] { action->trigger(); });
}

bool Exerciser::click(QWidget* button, const QString& what)
{
    if (!usable(button)) return false;
    m_writeStep = m_writeStep || writesCommand(button->objectName());
    return runCommand(what, [button] { QTest::mouseClick(button, Qt::LeftButton); });
}

void Exerciser::step()
{
    if (m_serverDownSteps > 0 && --m_serverDownSteps == 0) {
        journal(QStringLiteral("the server starts again"));
        if (!m_hooks.resumeServer()) fail(QStringLiteral("the test server did not start again"));
        return;
    }
    // Until a hold was waited on and given up, the budget holds the file more often.
    const bool holdWanted = steering() && m_goals.holdGivenUp && m_summary.waitsGivenUp == 0;
    if (!m_hooks.holdableFile.isEmpty() && chance(holdWanted ? 6 : 3)) {
        holdStep();
        return;
    }
    command();
}

void Exerciser::command()
{
    QWidget* window = activeWindow();
    activate(window);
    // A command the window does not offer now is no step: another is drawn.
    for (int attempt = 0; attempt < 20; ++attempt) {
        auto* associations = qobject_cast<frmAssociations*>(window);
        if ((associations ? stepAssociations(*associations) : stepMainWindow()) || !m_summary.failure.isEmpty()) return;
    }
    journal(QStringLiteral("(no command offered)"));
}

bool Exerciser::stepMainWindow()
{
    MainMenu& w = m_main;
    const bool noWrites = m_world == World::MariaDbSelectOnly && !allowed(QStringLiteral("select-only-writes"));
    const auto offered = [&](const QString& keyOrName) { return !(noWrites && writesCommand(keyOrName)); };
    const std::int16_t tab = std::int16_t(w.SSTab1->currentIndex());
    const bool editing = tab >= 0 && tab <= 2 && (gintRecordMode[tab] == RecordModeAdd || gintRecordMode[tab] == RecordModeModify);
    if (chance(6) && handStep(&w)) return true;
    // The budget steers to what its world is for: a server stop in the middle of an edit, then the save of it
    // once the server is back; a save of each kind of record.
    if (steering() && m_goals.serverStopInEdit && m_hooks.haltServer && allowed(QStringLiteral("server-stop-in-edit"))) {
        if (editing && m_edit.active && m_serverDownSteps == 0 && m_summary.editsAfterServerBack == 0 && !m_stoppedInEdit && chance(30)) {
            serverStop();
            return true;
        }
        if (editing && m_stoppedInEdit && m_serverDownSteps == 0 && chance(50))
            return trigger(w.Toolbar1->button(QStringLiteral("save")), QStringLiteral("toolbar key \"save\" (tab %1)").arg(tab));
    }
    // A fiscal year's ending date typed in the setting's order of day and month wanted: a new Reserve Summary.
    const bool dateWanted = steering() && m_goals.localeForms && m_desk.dayFirst && m_summary.localeFormsJudged == 0 &&
                            allowed(QStringLiteral("locale-reading"));
    const bool steeredSave = steering() && ((m_goals.savePerKind && m_summary.savesByKind[tab] == 0) || (dateWanted && tab == 0));
    if ((dateWanted || steeredSave) && editing && tab == 0 && gintRecordMode[0] == RecordModeAdd &&
        m_edit.typed.value(QStringLiteral("txtFYEndingDate")) != m_steeredDate && usable(w.txtFYEndingDate)) {
        // A fiscal year no association has yet, its day and month in the setting's order (ones that read the
        // other way in en_US).
        const int day = 1 + pick(12);
        const int month = 1 + (day + pick(11)) % 12;
        const auto two = [](int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); };
        const QString text = two(m_desk.dayFirst ? day : month) + m_desk.dateSeparator + two(m_desk.dayFirst ? month : day) +
                             m_desk.dateSeparator + QString::number(2031 + pick(60));
        QLineEdit* box = w.txtFYEndingDate;
        runCommand(QStringLiteral("type \"%1\" into txtFYEndingDate, then Tab (a date of the setting wanted)").arg(text), [box, text] {
            box->setFocus(Qt::MouseFocusReason);
            QCoreApplication::processEvents();
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClicks(box, text);
            QTest::keyClick(box, Qt::Key_Tab);
        });
        m_typedThisStep[QStringLiteral("txtFYEndingDate")] = text;
        m_steeredDate = text;
        return true;
    }
    if (dateWanted && !editing && chance(25)) {
        if (tab != 0) {
            QTabBar* bar = w.SSTab1->tabBar();
            return runCommand(QStringLiteral("click tab 0 \"%1\" (a date of the setting wanted)").arg(bar->tabText(0)),
                              [bar] { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center()); });
        }
        return trigger(w.Toolbar1->button(QStringLiteral("new")), QStringLiteral("toolbar key \"new\" (tab 0, a date of the setting wanted)"));
    }
    if (steering() && m_goals.savePerKind && !editing && chance(25)) {
        int kind = 0;
        while (kind < 4 && m_summary.savesByKind[kind] > 0) ++kind;
        if (kind < 4) {
            if (kind == 3) return trigger(w.mnuAssociations, QStringLiteral("menu Associations (a save of an association wanted)"));
            // Components and expense items belong to a Reserve Summary: an association without one is left.
            QComboBox* list = w.cboAssociations;
            if (gintRecordMode[0] == RecordModeEmpty && usable(list) && list->count() > 1) {
                const int index = (list->currentIndex() + 1 + pick(list->count() - 1)) % list->count();
                return runCommand(QStringLiteral("pick association \"%1\" (a save wanted)").arg(list->itemText(index)), [list, index] {
                    list->setCurrentIndex(index);
                    emit list->activated(index);
                });
            }
            if (tab != kind) {
                QTabBar* bar = w.SSTab1->tabBar();
                return runCommand(QStringLiteral("click tab %1 \"%2\" (a save of its kind wanted)").arg(kind).arg(bar->tabText(kind)),
                                  [bar, kind] { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(kind).center()); });
            }
            const QString key = kind != 0 && chance(50) ? QStringLiteral("new") : QStringLiteral("modify");
            return trigger(w.Toolbar1->button(key), QStringLiteral("toolbar key \"%1\" (tab %2, a save of its kind wanted)").arg(key).arg(tab));
        }
    }
    // A save of this kind wanted: a plain value that every setting reads alike into a field, then Save.
    if (steeredSave && editing && m_steeredSavesRefused >= 3) {
        // Refused again and again for what the steering does not type: the edit is given up.
        m_steeredSavesRefused = 0;
        return trigger(w.Toolbar1->button(QStringLiteral("cancel")), QStringLiteral("toolbar key \"cancel\" (tab %1, the steered save refused)").arg(tab));
    }
    if (steeredSave && editing && chance(70)) {
        static const QMap<QString, QString> plain = {
            {QStringLiteral("txtInflationRate"), QStringLiteral("3")},    {QStringLiteral("txtInterestRate"), QStringLiteral("2")},
            {QStringLiteral("txtInflationDues"), QStringLiteral("3")},    {QStringLiteral("txtTaxRate"), QStringLiteral("10")},
            {QStringLiteral("txtReserveBalance"), QStringLiteral("25000")}, {QStringLiteral("txtAnnualProvision"), QStringLiteral("12000")},
            {QStringLiteral("txtMonthlyDues"), QStringLiteral("250")},     {QStringLiteral("txtUnits"), QStringLiteral("24")},
            {QStringLiteral("txtEstReplacementCost"), QStringLiteral("18000")}, {QStringLiteral("txtComponent"), QStringLiteral("Roof")},
            {QStringLiteral("txtYearNew"), QStringLiteral("2005")},       {QStringLiteral("txtEstUsefulYears"), QStringLiteral("20")},
            {QStringLiteral("txtSequence"), QStringLiteral("7")},         {QStringLiteral("txtAccountNumber"), QStringLiteral("5020")},
            {QStringLiteral("txtExpenseItem"), QStringLiteral("Pool Service")}, {QStringLiteral("txtExpenseAmount"), QStringLiteral("400")},
            {QStringLiteral("txtAccountNumberExpense"), QStringLiteral("6010")},
        };
        // A save of this kind wanted: every field a plain value that every setting reads alike, a choice in every
        // list, then Save.
        // Where the setting groups digits with a point, amounts in that form (which en_US reads as other values)
        // until one was judged.
        const bool grouped = m_goals.localeForms && m_desk.group == u'.' && m_summary.localeFormsJudged == 0 && allowed(QStringLiteral("locale-reading"));
        const auto plainText = [&](const QString& name) {
            const QString text = plain.value(name);
            if (grouped && text.size() == 5 && text.endsWith(QLatin1String("000"))) return text.left(2) + u'.' + text.mid(2);
            return text;
        };
        for (QLineEdit* box : typingFields(w.SSTab1->currentWidget())) {
            const QString name = box->objectName();
            if (!plain.contains(name) || m_edit.typed.value(name) == plainText(name)) continue;
            const QString text = plainText(name);
            runCommand(QStringLiteral("type \"%1\" into %2, then Tab (a save of its kind wanted)").arg(text, name), [box, text] {
                box->setFocus(Qt::MouseFocusReason);
                QCoreApplication::processEvents();
                box->selectAll();
                QTest::keyClick(box, Qt::Key_Backspace);
                QTest::keyClicks(box, text);
                QTest::keyClick(box, Qt::Key_Tab);
            });
            m_typedThisStep[name] = text;
            return true;
        }
        for (QComboBox* list : w.SSTab1->currentWidget()->findChildren<QComboBox*>())
            if (usable(list) && list->count() > 0 && list->currentIndex() < 0) {
                const int index = pick(list->count());
                return runCommand(QStringLiteral("choose \"%1\" in %2 (a save of its kind wanted)").arg(list->itemText(index), list->objectName()),
                                  [list, index] {
                                      list->setFocus(Qt::MouseFocusReason);
                                      list->setCurrentIndex(index);
                                      emit list->activated(index);
                                  });
            }
        ++m_steeredSavesRefused; // until the save is checked
        return trigger(w.Toolbar1->button(QStringLiteral("save")), QStringLiteral("toolbar key \"save\" (tab %1, a save of its kind wanted)").arg(tab));
    }
    // While a record is edited the user mostly types and saves.
    if (editing && chance(60)) {
        const QList<QLineEdit*> boxes = typingFields(w.SSTab1->currentWidget());
        QList<QComboBox*> lists;
        for (QComboBox* list : w.SSTab1->currentWidget()->findChildren<QComboBox*>())
            if (usable(list) && list->count() > 0) lists.append(list);
        if (!lists.isEmpty() && chance(20)) {
            QComboBox* list = lists[pick(lists.size())];
            const int index = pick(list->count());
            return runCommand(QStringLiteral("choose \"%1\" in %2").arg(list->itemText(index), list->objectName()), [list, index] {
                list->setFocus(Qt::MouseFocusReason);
                list->setCurrentIndex(index);
                emit list->activated(index);
            });
        }
        if (!boxes.isEmpty() && chance(75)) {
            typeInto(boxes[pick(boxes.size())]);
            return true;
        }
        if (chance(50)) return pressKey(&w, Qt::Key_S);
        return trigger(w.Toolbar1->button(QStringLiteral("save")), QStringLiteral("toolbar key \"save\" (tab %1)").arg(tab));
    }
    const int roll = pick(100);
    const QString where = QStringLiteral(" (tab %1)").arg(gintTabNumber);
    if (roll < 34) return typeIntoAny(w.SSTab1->currentWidget());
    if (roll < 54) return pressToolbarKey(w.Toolbar1, offered, QString(), where);
    if (roll < 64)
        return chooseMenuItem({w.mnuNew, w.mnuModify, w.mnuSave, w.mnuCancel, w.mnuDelete, w.mnuPrint, w.mnuCompact,
                               w.mnuAssociations, w.mnuContents, w.mnuIndex, w.mnuAbout, w.mnuExport},
                              offered, QString(), where);
    if (roll < 76) return pressKey(&w);
    if (roll < 85) {
        QTabBar* bar = w.SSTab1->tabBar();
        const int tab = pick(bar->count());
        return runCommand(QStringLiteral("click tab %1 \"%2\"").arg(tab).arg(bar->tabText(tab)),
                          [bar, tab] { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center()); });
    }
    if (roll < 91) {
        QComboBox* list = w.cboAssociations;
        if (!usable(list) || list->count() == 0) return false;
        if (CanOnlyRead(m_world) && !allowed(QStringLiteral("pick-on-read-only"))) return false;
        const int index = pick(list->count());
        return runCommand(QStringLiteral("pick association \"%1\"").arg(list->itemText(index)), [list, index] {
            list->setCurrentIndex(index);
            emit list->activated(index);
        });
    }
    if (roll < 94) return click(w.cmdCalculate, QStringLiteral("click Calculate"));
    if (roll < 96)
        return offered(QStringLiteral("cmdCalculateDues")) && estimateOffered() &&
               click(w.cmdCalculateDues, QStringLiteral("click Estimate Monthly Dues"));
    if (roll < 99) return trigger(w.mnuAssociations, QStringLiteral("menu Associations"));
    if (!m_hooks.haltServer || m_serverDownSteps > 0 || !allowed(QStringLiteral("server-stop"))) return false;
    serverStop();
    return true;
}

bool Exerciser::stepAssociations(frmAssociations& w)
{
    const bool noWrites = m_world == World::MariaDbSelectOnly && !allowed(QStringLiteral("select-only-writes"));
    const auto offered = [&](const QString& keyOrName) {
        if (noWrites && writesCommand(keyOrName)) return false;
        if (!allowed(QStringLiteral("association-delete")) && (keyOrName == QLatin1String("delete") || keyOrName == QLatin1String("mnuDelete")))
            return false;
        return true;
    };
    if (chance(8) && handStep(&w)) return true;
    const QString prefix = QStringLiteral("association window: ");
    const std::int16_t mode = RecordModeOf(AssociationsSlot);
    if (steering() && m_goals.savePerKind && m_summary.savesByKind[3] == 0 && chance(60)) {
        // A save of an association wanted: a name typed into a new or modified record, then Save.
        if (mode != RecordModeAdd && mode != RecordModeModify)
            return pressToolbarKey(w.Toolbar1, [&](const QString& key) { return offered(key) && (key == QLatin1String("new") || key == QLatin1String("modify")); },
                                   prefix, QStringLiteral(" (a save wanted)"));
        if (!m_associationEdit.typed) return typeIntoAny(&w);
        return pressToolbarKey(w.Toolbar1, [&](const QString& key) { return offered(key) && key == QLatin1String("save"); }, prefix,
                               QStringLiteral(" (a save wanted)"));
    }
    const int roll = pick(100);
    if (roll < 30) return typeIntoAny(&w);
    if (roll < 65) return pressToolbarKey(w.Toolbar1, offered, prefix, QString());
    if (roll < 85)
        return chooseMenuItem({w.mnuNew, w.mnuModify, w.mnuSave, w.mnuCancel, w.mnuDelete, w.mnuPrint, w.mnuReturn,
                               w.mnuContents, w.mnuAbout},
                              offered, prefix, QString());
    if (roll < 95) return pressKey(&w);
    // Closed while another program holds the file, the window's close gives up its wait without a word (a known
    // fault, KnownFaults.h).
    if (m_hold.shell && !allowed(QStringLiteral("association-close-under-hold"))) return false;
    QPointer<frmAssociations> window(&w);
    return runCommand(QStringLiteral("association window: close box"), [window] {
        if (window) window->close();
    });
}

bool Exerciser::estimateOffered() const
{
    // Estimate Monthly Dues can stay in the dues search for good (a known fault, KnownFaults.h); the case is
    // not yet isolated, so the command is left out until it is mended.
    return allowed(QStringLiteral("estimate-never-returns"));
}

bool Exerciser::typeIntoAny(QWidget* within)
{
    const QList<QLineEdit*> boxes = typingFields(within);
    if (boxes.isEmpty()) return false;
    typeInto(boxes[pick(boxes.size())]);
    return true;
}

bool Exerciser::pressToolbarKey(vb::Toolbar* toolbar, const std::function<bool(const QString&)>& offered,
                                const QString& prefix, const QString& suffix)
{
    QList<QAction*> keys;
    for (QAction* b : toolbar->buttons()) {
        const QString key = vb::Toolbar::key(b);
        if (!key.isEmpty() && b->isVisible() && b->isEnabled() && key != QLatin1String("exit") && offered(key)) keys.append(b);
    }
    if (keys.isEmpty()) return false;
    QAction* b = keys[pick(keys.size())];
    return trigger(b, prefix + QStringLiteral("toolbar key \"%1\"").arg(vb::Toolbar::key(b)) + suffix);
}

bool Exerciser::chooseMenuItem(const QList<QAction*>& candidates, const std::function<bool(const QString&)>& offered,
                               const QString& prefix, const QString& suffix)
{
    QList<QAction*> items;
    for (QAction* a : candidates)
        if (a && a->isEnabled() && a->isVisible() && offered(a->objectName())) items.append(a);
    if (items.isEmpty()) return false;
    QAction* a = items[pick(items.size())];
    return trigger(a, prefix + QStringLiteral("menu \"%1\"").arg(a->text().remove(QLatin1Char('&'))) + suffix);
}

void Exerciser::typeInto(QLineEdit* box)
{
    // Mostly what the field asks for, else anything of the table.
    const QString name = box->objectName();
    QString wanted;
    if (name.contains(QLatin1String("Rate")) || name == QLatin1String("txtInflationDues")) wanted = QStringLiteral("rate");
    else if (name.contains(QLatin1String("Date")) || name.contains(QLatin1String("FYEnding"))) wanted = QStringLiteral("date");
    else if (name == QLatin1String("txtYearNew")) wanted = QStringLiteral("year");
    else if (name == QLatin1String("txtUnits") || name.contains(QLatin1String("Years")) || name == QLatin1String("txtSequence") ||
             name.contains(QLatin1String("AccountNumber")))
        wanted = QStringLiteral("count");
    else if (name == QLatin1String("txtComponent") || name == QLatin1String("txtExpenseItem") || name == QLatin1String("txtAssociationName"))
        wanted = QStringLiteral("text");
    else if (name != QLatin1String("txtAssociationPicture")) wanted = QStringLiteral("money");
    const bool fitting = !wanted.isEmpty() && chance(60);
    // Text longer than the field holds is a known-fault path of its own, whatever its kind.
    const int room = allowed(QStringLiteral("overlong-typing")) ? std::numeric_limits<int>::max() : box->maxLength();
    // A rate the field check accepts but the projection cannot compound for thirty years (above 50%) is a
    // figure beyond the engine.
    const bool rate = wanted == QLatin1String("rate");
    const bool dateField = wanted == QLatin1String("date");
    const bool numberField = !dateField && !wanted.isEmpty() && wanted != QLatin1String("text");
    const DeskSetting& enUS = DeskSettingNamed(QStringLiteral("en_US"));
    const auto meaning = [&](const QString& text, const DeskSetting& desk) {
        return dateField ? DateMeaning(text, desk) : NumberMeaning(text, desk, rate);
    };
    // Where the desktop setting's reading is not yet the program's, a text that means another value there than
    // in en_US is left out (a known fault, KnownFaults.h).
    const bool localeReading = allowed(QStringLiteral("locale-reading"));
    const auto fitsText = [&](const QString& text) {
        if (text.size() > room) return false;
        if (rate && !allowed(QStringLiteral("figures-beyond-engine"))) {
            const Meaning m = NumberMeaning(text, m_desk, true);
            for (double n : m.numbers)
                if (std::fabs(n) > 0.5) return false;
        }
        if (!localeReading && (numberField || dateField) && !(meaning(text, m_desk) == meaning(text, enUS))) return false;
        return true;
    };
    const auto fits = [&](const TypedValue& v) { return allowed(v.trouble) && fitsText(v.text); };
    QList<QString> values;
    // The forms of other desktop settings, often where the setting is not en_US.
    if ((numberField || dateField) && localeReading && chance(m_desk.name == QLatin1String("en_US") ? 10 : 35))
        for (const LocaleForm& f : LocaleForms())
            if (f.isDate == dateField && fitsText(f.text)) values.append(f.text);
    if (values.isEmpty())
        for (const TypedValue& v : TypedValues())
            if (fits(v) && (!fitting || v.trouble == wanted)) values.append(v.text);
    if (values.isEmpty())
        for (const TypedValue& v : TypedValues())
            if (fits(v)) values.append(v.text);
    const QString text = values[pick(values.size())];
    // Typed key by key (short text of the basic plane), or pasted over the selection.
    bool keyByKey = text.size() <= 40 && chance(60);
    // Key by key only what a key of the keyboard types (the test library has keys for ASCII alone).
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) keyByKey = false;
    const bool leave = chance(70);
    const QString where = box->objectName();
    runCommand(QStringLiteral("%1 \"%2\" into %3%4")
                   .arg(keyByKey ? QStringLiteral("type") : QStringLiteral("paste"), shortText(text), where,
                        leave ? QStringLiteral(", then Tab") : QString()),
               [&] {
                   box->setFocus(Qt::MouseFocusReason);
                   QCoreApplication::processEvents();
                   box->selectAll();
                   if (keyByKey) {
                       QTest::keyClick(box, Qt::Key_Backspace);
                       QTest::keyClicks(box, text);
                   } else {
                       box->insert(text);
                   }
                   if (leave) QTest::keyClick(box, Qt::Key_Tab);
               });
    m_typedThisStep[box->objectName()] = text;
}

bool Exerciser::pressKey(QWidget* window, Qt::Key only)
{
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* name;
        const char* writes; // the command's name when it writes
    };
    static const Key keys[] = {
        {Qt::Key_N, Qt::ControlModifier, "Ctrl+N", "mnuNew"},    {Qt::Key_M, Qt::ControlModifier, "Ctrl+M", "mnuModify"},
        {Qt::Key_S, Qt::ControlModifier, "Ctrl+S", "mnuSave"},   {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z", ""},
        {Qt::Key_P, Qt::ControlModifier, "Ctrl+P", "mnuPrint"},          {Qt::Key_Tab, Qt::NoModifier, "Tab", ""},
        {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab", ""},  {Qt::Key_Return, Qt::NoModifier, "Return", ""},
        {Qt::Key_Escape, Qt::NoModifier, "Escape", ""},          {Qt::Key_PageDown, Qt::NoModifier, "PageDown", ""},
        {Qt::Key_PageUp, Qt::NoModifier, "PageUp", ""},          {Qt::Key_Delete, Qt::NoModifier, "Delete", ""},
        {Qt::Key_F1, Qt::NoModifier, "F1", ""},                  {Qt::Key_F2, Qt::NoModifier, "F2", ""},
        {Qt::Key_Up, Qt::NoModifier, "Up", ""},                  {Qt::Key_Down, Qt::NoModifier, "Down", ""},
    };
    const Key& k = only == Qt::Key_unknown ? keys[pick(int(std::size(keys)))]
                                           : *std::find_if(std::begin(keys), std::end(keys), [only](const Key& key) { return key.key == only; });
    const QString command = QString::fromLatin1(k.writes);
    if (!command.isEmpty() && m_world == World::MariaDbSelectOnly && !allowed(QStringLiteral("select-only-writes"))) return false;
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != window) target = window;
    // Keys in the association selector may pick another association (its keyboard search too): where picking is
    // left out, they go to the window.
    if (target == m_main.cboAssociations && CanOnlyRead(m_world) && !allowed(QStringLiteral("pick-on-read-only"))) target = window;
    m_saveStep = m_saveStep || command == QLatin1String("mnuSave");
    m_writeStep = m_writeStep || !command.isEmpty();
    QPointer<QWidget> focus(target);
    const bool inField = qobject_cast<QLineEdit*>(target) != nullptr;
    runCommand(QStringLiteral("key %1 in %2").arg(QLatin1String(k.name), target->objectName()), [&] {
        if (focus) QTest::keyClick(focus.data(), k.key, k.modifiers);
    });
    // Ctrl+Z in a field undoes the typing there: what the field shows now is what the user has typed.
    if (inField && k.key == Qt::Key_Z && focus) m_typedThisStep[focus->objectName()] = static_cast<QLineEdit*>(focus.data())->text();
    return true;
}

void Exerciser::serverStop()
{
    const bool inEdit = m_edit.active;
    journal(inEdit ? QStringLiteral("the server stops in the middle of an edit") : QStringLiteral("the server stops"));
    ++m_summary.serverStops;
    if (inEdit) {
        ++m_summary.serverStopsInEdit;
        m_stoppedInEdit = true;
    }
    if (!m_hooks.haltServer()) {
        fail(QStringLiteral("the test server did not stop"));
        return;
    }
    m_serverDownSteps = 1 + pick(4);
}

void Exerciser::watchWindows()
{
    for (qsizetype i = m_seenAlive.size() - 1; i >= 0; --i) {
        SeenWindow& seen = m_seenAlive[i];
        if (!seen.window || !seen.window->isVisible()) {
            m_seenAlive.removeAt(i);
        } else if (++seen.ticks == 80 && !qobject_cast<frmReports*>(seen.window) && !qobject_cast<SearchScreen*>(seen.window)) {
            // Still open two seconds after it was closed (a window may refuse once): closed again.
            seen.ticks = 0;
            QPointer<QWidget> window = seen.window;
            QTimer::singleShot(0, this, [this, window] { driveWindow(window); });
        }
    }
    // The user's input is watched where it reaches a window's controls (after the program's own hold of it).
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->property("exerciserWatchesInput").toBool()) continue;
        w->setProperty("exerciserWatchesInput", true);
        w->installEventFilter(this);
        for (QWidget* child : w->findChildren<QWidget*>()) child->installEventFilter(this);
    }
    QStringList open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            open << QStringLiteral("%1 \"%2\"%3").arg(QLatin1String(w->metaObject()->className()), w->windowTitle(),
                                                     w->isModal() ? QStringLiteral(" (modal)") : QString());
    noteOpenWindows(open.join(QStringLiteral(", ")));
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w == &m_main || qobject_cast<frmAssociations*>(w)) continue;
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Window && type != Qt::Dialog) continue;
        bool seen = false;
        for (const SeenWindow& s : m_seenAlive) seen = seen || s.window == w;
        if (seen) continue;
        m_seenAlive.append({w, 0});
        // A window hidden and shown again between two watches (a Search window used twice) is met anew.
        ++m_summary.windowsDriven;
        QPointer<QWidget> window(w);
        QTimer::singleShot(0, this, [this, window] { driveWindow(window); });
    }
}

bool Exerciser::eventFilter(QObject* watched, QEvent* event)
{
    // The user's input must not reach the program's windows while a command yields in its middle (it waits until
    // the command is over), except the controls that exist to interrupt it.
    const QEvent::Type type = event->type();
    // The hand keeps off Exit: a click given later lands where the button it aimed at was, and the toolbar of
    // another tab may have put Exit there meanwhile.
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick) &&
        watched->isWidgetType()) {
        auto* toolbar = qobject_cast<vb::Toolbar*>(static_cast<QWidget*>(watched)->parentWidget());
        if (toolbar && toolbar->button(QStringLiteral("exit")) && toolbar->widgetForAction(toolbar->button(QStringLiteral("exit"))) == watched) {
            if (type == QEvent::MouseButtonPress) journal(QStringLiteral("    (a click on Exit kept off)"));
            return true;
        }
    }
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::KeyPress || type == QEvent::Close) &&
        event->spontaneous() && programYields() && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const auto* button = qobject_cast<QAbstractButton*>(widget);
        const bool interrupts = button && (button->text().contains(QLatin1String("Cancel")) || button->text().contains(QLatin1String("Stop")));
        if (!interrupts && (type == QEvent::Close ? widget->isWindow() : true)) {
            ++m_summary.inputDuringYields;
            const QString what = QStringLiteral("%1 reached %2 \"%3\" of \"%4\" while the program yields in the middle of a command")
                                     .arg(type == QEvent::Close ? QStringLiteral("the close button") : type == QEvent::KeyPress ? QStringLiteral("a key") : QStringLiteral("a click"),
                                          QLatin1String(widget->metaObject()->className()), widget->objectName(), widget->window()->windowTitle());
            journal(QStringLiteral("    (") + what + QLatin1Char(')'));
            if (allowed(QStringLiteral("input-during-yields"))) fail(what);
        }
    }
    if (type == QEvent::Hide)
        for (qsizetype i = m_seenAlive.size() - 1; i >= 0; --i)
            if (m_seenAlive[i].window == watched) m_seenAlive.removeAt(i);
    return QObject::eventFilter(watched, event);
}

void Exerciser::driveWindow(QPointer<QWidget> window)
{
    if (!window || !window->isVisible()) return;
    // The program is inside one of its pauses: only the real hand's input comes in there. A window that opened
    // inside a pause (a handler run by input in the middle of another) waits for nothing else: it is driven.
    if (programYields() && window->property("exerciserWaitsSince").toLongLong() == 0)
        window->setProperty("exerciserWaitsSince", QDateTime::currentMSecsSinceEpoch());
    const qint64 since = window->property("exerciserWaitsSince").toLongLong();
    const bool insidePause = programYields() && since != 0 && QDateTime::currentMSecsSinceEpoch() - since > 2000;
    if (programYields() && !insidePause) {
        QTimer::singleShot(20, this, [this, window] { driveWindow(window); });
        return;
    }
    window->setProperty("exerciserWaitsSince", QVariant());
    if (insidePause) journal(QStringLiteral("    (the window \"%1\" opened inside a pause of the program)").arg(window->windowTitle()));
    // A window driven is a step of its own for the watchdog.
    beat();
    const bool hand = !insidePause && chance(35);
    // The Search window's options unload the window after their yields: a double-click there is a known fault.
    const bool doubleClickUnloads = allowed(QStringLiteral("double-click-unload"));
    try {
        if (auto* search = qobject_cast<SearchScreen*>(window.data())) {
            QList<const TypedValue*> values;
            for (const TypedValue& v : TypedValues())
                if (allowed(v.trouble)) values.append(&v);
            const QString text = values[pick(values.size())]->text;
            search->SearchText->setText(text);
            QList<QPushButton*> buttons;
            for (QPushButton* b : search->cmdOption)
                if (b->isVisibleTo(search)) buttons.append(b);
            buttons.append(search->cmdReturn);
            const int choice = pick(buttons.size() + 1);
            if (choice == buttons.size()) {
                journal(QStringLiteral("    Search window: \"%1\", close box%2").arg(shortText(text), hand ? QStringLiteral(" (the real hand's)") : QString()));
                if (hand) {
                    ++m_summary.closeBoxes;
                    m_hand.give(m_hand.closeBox(search));
                } else {
                    search->close();
                }
            } else if (hand && (doubleClickUnloads || buttons[choice] == search->cmdReturn)) {
                // A double-click, as a hand does on a button that seems slow to answer; the modal loop takes it.
                journal(QStringLiteral("    Search window: \"%1\", double-click %2").arg(shortText(text), buttons[choice]->accessibleName()));
                ++m_summary.doubleClicks;
                m_hand.give(m_hand.clicks(buttons[choice], 2));
            } else {
                journal(QStringLiteral("    Search window: \"%1\", %2").arg(shortText(text), buttons[choice]->text().remove(QLatin1Char('&'))));
                buttons[choice]->click();
            }
        } else if (qobject_cast<frmReports*>(window.data())) {
            driveReports(window, 1 + pick(2));
        } else {
            journal(QStringLiteral("    closes the window \"%1\" (%2)%3")
                        .arg(window->windowTitle(), QLatin1String(window->metaObject()->className()),
                             hand ? QStringLiteral(" with its close button") : QString()));
            if (hand) {
                ++m_summary.closeBoxes;
                m_hand.give(m_hand.closeBox(window));
            } else if (auto* dialog = qobject_cast<QDialog*>(window.data())) {
                dialog->reject();
            } else {
                window->close();
            }
        }
    } catch (const vb::ProgramEnded& e) {
        fail(QStringLiteral("the program ended (exit code %1) in another window").arg(e.exitCode));
    } catch (const vb::VBError& e) {
        fail(QStringLiteral("error %1 escaped from another window: %2").arg(e.number()).arg(e.description()));
    }
}

void Exerciser::driveReports(QPointer<QWidget> window, int commandsLeft)
{
    auto* reports = qobject_cast<frmReports*>(window.data());
    if (!reports || !reports->isVisible()) return;
    if (programYields() && window->property("exerciserWaitsSince").toLongLong() == 0)
        window->setProperty("exerciserWaitsSince", QDateTime::currentMSecsSinceEpoch());
    const qint64 since = window->property("exerciserWaitsSince").toLongLong();
    const bool insidePause = programYields() && since != 0 && QDateTime::currentMSecsSinceEpoch() - since > 2000;
    if (programYields() && !insidePause) {
        QTimer::singleShot(20, this, [this, window, commandsLeft] { driveReports(window, commandsLeft); });
        return;
    }
    window->setProperty("exerciserWaitsSince", QVariant());
    beat();
    if (commandsLeft == 0 || !m_summary.failure.isEmpty()) {
        journal(QStringLiteral("    Reports window: Return"));
        reports->mnuReturn->trigger();
        return;
    }
    QComboBox* list = reports->cboReportNames;
    if (list->count() > 0) {
        const int index = pick(list->count());
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    QList<QAction*> commands;
    for (QAction* a : {reports->mnuView, reports->mnuPDF, reports->mnuText})
        if (a->isEnabled()) commands.append(a);
    if (commands.isEmpty()) {
        QTimer::singleShot(0, this, [this, window] { driveReports(window, 0); });
        return;
    }
    QAction* command = commands[pick(commands.size())];
    const QString file = chance(80) ? m_hooks.scratchFolder + QStringLiteral("/report-%1").arg(m_step) : QString();
    m_services.files.script({file});
    m_nextExportFile = file;
    journal(QStringLiteral("    Reports window: \"%1\", %2%3")
                .arg(list->currentText(), command->text().remove(QLatin1Char('&')),
                     file.isEmpty() && command != reports->mnuView ? QStringLiteral(" (file chooser cancelled)") : QString()));
    if (!insidePause && chance(25)) {
        // The hand goes on while the report is made: the window's close button, or the command's key again.
        const int delay = pick(600);
        const bool close = chance(50);
        journal(QStringLiteral("    real hand: %1 %2 ms after").arg(close ? QStringLiteral("the close button") : QStringLiteral("Return"), QString::number(delay)));
        ++m_summary.inputWhileWorking;
        if (close) ++m_summary.closeBoxes;
        m_hand.giveLater(close ? m_hand.closeBox(reports) : m_hand.keys(Qt::Key_Return, Qt::NoModifier, 1), delay);
        command->trigger();
        m_hand.finish();
    } else {
        command->trigger();
    }
    QTimer::singleShot(0, this, [this, window, commandsLeft] { driveReports(window, commandsLeft - 1); });
}

} // namespace exerciser
