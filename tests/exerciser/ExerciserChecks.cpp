// What the random user checks after each step: the association on show, the model of each edit against the
// rows stored, and the database's integrity.
#include "Exerciser.h"

#include "core/CommonRoutines.h"
#include "data/data.h"
#include "main_window/FieldFormats.h"
#include "main_window/FieldNumbers.h"
#include "main_window/MainMenu.h"
#include "main_window/frmAssociations.h"
#include "main_window/main_window.h"
#include "shell/RecordModeSlots.h"

#include "platform/db/Catalog.h"
#include "platform/forms/Form.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Currency.h"
#include "platform/vb/VBError.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace exerciser {

namespace {

// Decides how typed text is compared with its stored value: Text as a string, Date through
// DateMeaning, and the rest as numbers within tolerance(kind). Number and Year have no rounding
// allowance of their own, so they must match almost exactly.
enum class Kind { Text, Date, Money, Rate, Count, Whole16, Number, Year };

using main_window::FieldFormat;

// The fields of a tab that a save writes, with their columns; addOnly: written by an added record only;
// format: how the field shows its text again when the user leaves it.
struct FieldSpec {
    // The object name of the QLineEdit, which is also the key of the typed, afterTyping and shown
    // maps of an edit. A name that findChild does not find is skipped when texts are collected.
    const char* widget;
    const char* column;
    Kind kind;
    // On a modified record such a field must keep its stored value even if the user typed into it;
    // checkSavedRow tests that instead of the typed meaning.
    bool addOnly;
    // Empty for a field without a format. When set, afterStep uses it to tell the field's own
    // reformatting from a new value written by a command, and checkSavedRow uses it to choose its
    // exceptions.
    std::optional<FieldFormat> format;
};

// Tab 0 is the summary, 1 the components, and every other value falls to the expenses. The lists
// are static, so the returned reference stays valid, and their order decides which field of a
// saved row is reported first.
const QList<FieldSpec>& specsOf(std::int16_t tab)
{
    static const QList<FieldSpec> summary = {
        {"txtFYEndingDate", "FYEndingDate", Kind::Date, true, FieldFormat::Date},
        {"txtInflationRate", "InflationRate", Kind::Rate, false, FieldFormat::Percent},
        {"txtInflationDues", "InflationDues", Kind::Rate, false, FieldFormat::Percent},
        {"txtInterestRate", "InterestRate", Kind::Rate, false, FieldFormat::Percent},
        {"txtTaxRate", "TaxRate", Kind::Rate, false, FieldFormat::Percent},
        {"txtReserveBalance", "ReserveBalance", Kind::Money, false, FieldFormat::Money},
        {"txtUnits", "Units", Kind::Count, false, FieldFormat::Count},
        {"txtAnnualProvision", "AnnualProvision", Kind::Money, false, FieldFormat::Money},
        {"txtMonthlyDues", "MonthlyDues", Kind::Money, false, FieldFormat::CleanedMoney},
    };
    static const QList<FieldSpec> components = {
        {"txtSequence", "Sequence", Kind::Whole16, false, FieldFormat::Whole},
        {"txtAccountNumber", "AccountNumber", Kind::Number, false, FieldFormat::PlainNumber},
        {"txtComponent", "Component", Kind::Text, false, std::nullopt},
        {"txtEstReplacementCost", "EstReplacementCost", Kind::Money, false, FieldFormat::Money},
        {"txtYearNew", "YearNew", Kind::Year, false, std::nullopt},
        {"txtEstUsefulYears", "EstUsefulYears", Kind::Whole16, false, std::nullopt},
    };
    static const QList<FieldSpec> expenses = {
        {"txtExpenseItem", "ExpenseItem", Kind::Text, true, std::nullopt},
        {"txtAccountNumberExpense", "AccountNumber", Kind::Number, false, FieldFormat::PlainNumberOrEmpty},
        {"txtExpenseAmount", "ExpenseAmount", Kind::Money, false, std::nullopt},
    };
    return tab == 0 ? summary : tab == 1 ? components : expenses;
}

// An invalid QVariant counts as Null too. QVariantMap::value gives one for a column the map lacks,
// such as each column of the empty "before" row passed for an added record.
bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

double numberOf(const QVariant& v)
{
    if (v.userType() == qMetaTypeId<vb::Currency>()) return v.value<vb::Currency>().toDouble();
    return v.toDouble();
}

// Goes by the type held, not by the content: the string "12" is no number here. This lets
// sameStored compare two texts as texts, so "012" and "12" stay different.
bool isNumber(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default: return v.userType() == qMetaTypeId<vb::Currency>();
    }
}

QString shown(const QVariant& v)
{
    if (isNull(v)) return QStringLiteral("Null");
    // Seventeen significant digits are enough to tell any two doubles apart, so a failure message
    // does not print the same figure for two values that were found different.
    if (isNumber(v)) return QString::number(numberOf(v), 'g', 17);
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().toString(Qt::ISODate);
    return QLatin1Char('"') + v.toString().left(60) + QLatin1Char('"');
}

// The same stored value, as a store and a read back give it.
bool sameStored(const QVariant& a, const QVariant& b)
{
    // Null equals only Null. It must be settled before the conversions below, which would turn a
    // Null into 0 or an empty string and make it equal to a stored 0 or "".
    if (isNull(a) || isNull(b)) return isNull(a) == isNull(b);
    // One numeric side is enough to compare both as numbers, since a read back may give another
    // numeric type than the one before it.
    if (isNumber(a) || isNumber(b)) {
        const double x = numberOf(a), y = numberOf(b);
        // The allowance is relative: at 250000 it is 0.00000025, so only the noise of a conversion
        // passes and a changed cent does not. Zero matches only zero, because the allowance
        // shrinks with the larger of the two values.
        return x == y || std::fabs(x - y) <= 1e-12 * std::max(std::fabs(x), std::fabs(y));
    }
    // One date-time side is enough here as well, so a plain date on the other side is converted
    // and compared as the start of that day.
    if (a.metaType().id() == QMetaType::QDateTime || b.metaType().id() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    return a.toString() == b.toString();
}

// How far a stored number may lie from the typed one: the places the field shows (a field shows what it
// keeps once the user leaves it), a rate's single precision beside them.
double tolerance(Kind kind)
{
    switch (kind) {
    // Half a cent: a typed 12.344 may be stored as 12.34, a distance of 0.004, but not as 12.35, a
    // distance of 0.006.
    case Kind::Money: return 0.005;
    // Half a step of 0.0001, which is 0.00005, with 0.0000001 added for the single precision. A
    // value of 0.03456 stored as 0.0346 lies 0.00004 away and passes.
    case Kind::Rate: return 0.0000501;
    // Half a unit lets a typed fraction be rounded either way: 12.5 may be stored as 12 or as 13,
    // but 12.4 not as 13.
    case Kind::Count: case Kind::Whole16: return 0.5;
    default: return 0.0;
    }
}

// One text can have several readings, so a failure message lists them all, joined by "or".
QString listed(const Meaning& m)
{
    QStringList out;
    for (double n : m.numbers) out << QString::number(n, 'g', 17);
    for (const QDate& d : m.dates) out << d.toString(Qt::ISODate);
    return out.join(QStringLiteral(" or "));
}

// Everything but a date is read as a number, with a flag that tells a rate from other numbers.
// Callers keep Kind::Text away, since a free text has no meaning to look up.
Meaning meaningIn(Kind kind, const QString& typed, const DeskSetting& desk)
{
    return kind == Kind::Date ? DateMeaning(typed, desk) : NumberMeaning(typed, desk, kind == Kind::Rate);
}

// Empty when the stored value is what the typed text means in the desktop setting (the run's own reading, never
// the program's); else what differs. A text that means nothing must not be stored as anything.
QString differsFromMeaning(Kind kind, const QString& typed, const QVariant& stored, const DeskSetting& desk)
{
    if (kind == Kind::Text) {
        // A Null is taken as the empty text, so a cleared text field may be stored either way.
        // Blanks around the typed text may be dropped, but no other difference is accepted.
        const QString s = isNull(stored) ? QString() : stored.toString();
        if (s == typed || s == typed.trimmed()) return {};
        return QStringLiteral("stored %1").arg(shown(stored));
    }
    const Meaning m = meaningIn(kind, typed, desk);
    if (kind == Kind::Date) {
        // The blank case comes before nothing(), so an emptied field is judged by what is stored
        // and not reported as unreadable text. An empty date must be Null, while an empty number
        // further down may be Null or 0.
        if (m.blank) return isNull(stored) ? QString() : QStringLiteral("stored %1 for an empty field").arg(shown(stored));
        // Reported whatever the row holds, Null included: a save that went through with an
        // unreadable date is itself the problem.
        if (m.nothing()) return QStringLiteral("the text is no date in %1, yet %2 was stored").arg(desk.name, shown(stored));
        // The column may come back as a date-time or as a plain date, and only the day is
        // compared. A stored Null gives an invalid date here and so ends in the message below.
        const QDate date = stored.toDateTime().isValid() ? stored.toDateTime().date() : stored.toDate();
        if (m.dates.contains(date)) return {};
        return QStringLiteral("in %1 it means %2 but %3 was stored").arg(desk.name, listed(m), shown(stored));
    }
    if (m.blank) return isNull(stored) || numberOf(stored) == 0 ? QString() : QStringLiteral("stored %1 for an empty field").arg(shown(stored));
    if (m.nothing()) return QStringLiteral("the text is no number in %1, yet %2 was stored").arg(desk.name, shown(stored));
    // Null is tested before the conversion, because numberOf would make it 0 and a typed 0 would
    // then seem to be stored. The one field that may drop a 0 is excused in checkSavedRow.
    if (isNull(stored)) return QStringLiteral("in %1 it means %2 but Null was stored").arg(desk.name, listed(m));
    const double y = numberOf(stored);
    // Any one reading within the allowance is enough. The relative part absorbs floating-point
    // noise on large values; for a year such as 2010 it is about 0.000002, so kinds with a
    // tolerance of 0 still need the exact whole number.
    for (double x : m.numbers)
        if (std::fabs(x - y) <= tolerance(kind) + 1e-9 * std::fabs(x)) return {};
    return QStringLiteral("in %1 it means %2 but %3 was stored").arg(desk.name, listed(m), shown(stored));
}

// Names a row so that it can be found again after a save: the fiscal year's date for a summary,
// the ID for a component and the item name for an expense. These are also the columns readRows
// orders by.
QString keyOf(std::int16_t tab, const QVariantMap& row)
{
    if (tab == 0) return row.value(QStringLiteral("FYEndingDate")).toDateTime().date().toString(Qt::ISODate);
    if (tab == 1) return row.value(QStringLiteral("ID")).toString();
    return row.value(QStringLiteral("ExpenseItem")).toString();
}

// The pointer leads into the caller's list, so that list must outlive it and stay unmodified. If
// several rows share the key, the first one is returned; null means the key is not there.
const QVariantMap* rowWithKey(std::int16_t tab, const QList<QVariantMap>& rows, const QString& key)
{
    for (const QVariantMap& r : rows)
        if (keyOf(tab, r) == key) return &r;
    return nullptr;
}

// Compares position by position, so both lists must be in the same order; readRows sees to that
// with ORDER BY. The column names must agree too, so a lookup by key in the second row always
// finds its column.
bool sameRows(const QList<QVariantMap>& a, const QList<QVariantMap>& b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].keys() != b[i].keys()) return false;
        for (auto it = a[i].cbegin(); it != a[i].cend(); ++it)
            if (!sameStored(it.value(), b[i].value(it.key()))) return false;
    }
    return true;
}

// These are the program's own open recordsets, used to learn which row it stands on. The stored
// rows are read through m_probe instead, so that a check does not move the program's position.
db::Recordset& recordsetOf(std::int16_t tab)
{
    return tab == 0 ? grsReserveParameters : tab == 1 ? grsReserveStudy : grsExpenseItems;
}

} // namespace

// Reads every column of one association's rows for a tab. The detail and expense tables carry the
// year in their name: year 2024 and tab 1 give [2024ReserveStudy], bracketed because the name
// begins with a digit. Tab 0 has one table for all years and ignores the year, so callers may pass
// an empty one. Database errors pass through as vb::VBError, and callers treat them as "not
// checked" instead of as a failure.
QList<QVariantMap> Exerciser::readRows(std::int16_t tab, std::int32_t association, const QString& year)
{
    const QString table = tab == 0 ? QStringLiteral("ReserveParameters")
                                   : QLatin1Char('[') + year + (tab == 1 ? QStringLiteral("ReserveStudy]") : QStringLiteral("ExpenseItems]"));
    const QString order = tab == 0 ? QStringLiteral("FYEndingDate") : tab == 1 ? QStringLiteral("ID") : QStringLiteral("ExpenseItem");
    QList<QVariantMap> rows;
    db::Recordset rs = m_probe.OpenRecordset(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE AssociationID = ? ORDER BY ") + order,
                                             {association});
    while (!rs.eof()) {
        QVariantMap row;
        for (const QString& name : rs.FieldNames()) row.insert(name, rs.value(name));
        rows.append(row);
        rs.MoveNext();
    }
    return rows;
}

// Runs after each step and keeps m_edit in line with the record modes of the three tabs. The order
// matters: the typing of this step must be merged or handed to beginEdit, and checkAssociationSave
// must have read it, before m_typedThisStep is cleared at the end.
void Exerciser::afterStep()
{
    checkShownAssociation();
    if (!m_summary.failure.isEmpty()) return;
    // Waits until the server is up again. The edit then counts as rescued only if this step saves;
    // when all three tabs have left add and modify mode without a save, the mark is dropped
    // uncounted.
    if (m_stoppedInEdit && m_serverDownSteps == 0) {
        if (m_saveStep) {
            ++m_summary.editsAfterServerBack;
            journal(QStringLiteral("    (the edit the server stop met is saved after the server came back)"));
        }
        const bool stillEditing = std::any_of(std::begin(gintRecordMode), std::begin(gintRecordMode) + 3, [](std::int16_t mode) {
            return mode == RecordModeAdd || mode == RecordModeModify;
        });
        if (m_saveStep || !stillEditing) m_stoppedInEdit = false;
    }

    if (m_edit.active) {
        const std::int16_t mode = gintRecordMode[m_edit.tab];
        // While the tab stays in add or modify mode the edit goes on and its texts are brought up
        // to date. Any other mode means the step saved or cancelled it, and endEdit finds out
        // which from the rows.
        if (mode == RecordModeAdd || mode == RecordModeModify) {
            // A command that wrote into a field typed before (Calculate, the remaining years) replaced the typing
            // before the user's eyes: what the field shows is what is saved. Showing the typed text again as the
            // field does is no such write.
            for (const FieldSpec& f : specsOf(m_edit.tab)) {
                const QString widget = QLatin1String(f.widget);
                const auto* box = m_main.findChild<QLineEdit*>(widget);
                // Only typing from earlier steps is looked at. A field typed in this step is taken
                // over after the loop, where its new text replaces the old one.
                if (!box || !m_edit.typed.contains(widget) || m_typedThisStep.contains(widget)) continue;
                const QString typed = m_edit.typed.value(widget);
                if (box->text() == m_edit.afterTyping.value(widget) || (f.format && box->text() == FormatFieldText(*f.format, typed)))
                    continue;
                journal(QStringLiteral("    (%1 now shows \"%2\", written by the program)").arg(widget, box->text().left(40)));
                // From here on the program's text is treated as the typed one, so the save is
                // judged by the result of the command and not by the input it replaced.
                m_edit.typed[widget] = box->text();
                m_edit.afterTyping[widget] = box->text();
            }
            for (auto it = m_typedThisStep.cbegin(); it != m_typedThisStep.cend(); ++it) {
                m_edit.typed[it.key()] = it.value();
                // The text shown at the end of the step can already differ from the typed one, as
                // the field may have reformatted it on leaving. Both are kept, because
                // checkSavedRow needs the pair for its exceptions.
                if (const auto* box = m_main.findChild<QLineEdit*>(it.key())) m_edit.afterTyping[it.key()] = box->text();
            }
        } else {
            endEdit();
        }
    } else if (m_main.isVisible()) {
        bool editing = false;
        // One edit is followed at a time, so the search stops at the first tab in add or modify
        // mode. If beginEdit cannot read the rows, m_edit stays inactive and this search runs
        // again after the next step.
        for (std::int16_t tab = 0; tab <= 2 && !editing; ++tab)
            if (gintRecordMode[tab] == RecordModeAdd || gintRecordMode[tab] == RecordModeModify) {
                editing = true;
                beginEdit(tab);
            }
        // With no edit open, typing kept from a failed beginEdit belongs to nothing and must not
        // leak into the next edit.
        if (!editing) m_typedBeforeEdit.clear();
    }
    // Taken after each step of a running edit, and not after the step that ends it, since endEdit
    // has cleared m_edit by then. When a save is checked, shownBeforeStep therefore still holds
    // what the fields showed just before the saving step.
    if (m_edit.active)
        for (const FieldSpec& f : specsOf(m_edit.tab))
            if (auto* box = m_main.findChild<QLineEdit*>(QLatin1String(f.widget))) m_edit.shownBeforeStep[QLatin1String(f.widget)] = box->text();

    checkAssociationSave();
    m_typedThisStep.clear();
}

// Takes the picture a later save is compared with: the stored rows, the key of the edited row and
// the texts on show. It builds a local Edit and assigns it only when complete, so a failed read
// leaves no half-filled edit behind.
void Exerciser::beginEdit(std::int16_t tab)
{
    Edit e;
    e.tab = tab;
    e.mode = gintRecordMode[tab];
    e.association = glngAssociationID;
    e.year = m_main.mstrReserveYear;
    try {
        e.rowsBefore = readRows(tab, e.association, e.year);
        db::Recordset& rs = recordsetOf(tab);
        // A new record has no key yet, and a recordset without a current row has none to give. The
        // key then stays empty, and after a modify no row is likely to be found for comparison.
        if (e.mode == RecordModeModify && !rs.isNothing() && !rs.eof() && !rs.bof()) {
            QVariantMap current;
            for (const QString& name : rs.FieldNames()) current.insert(name, rs.value(name));
            e.key = keyOf(tab, current);
        }
    } catch (const vb::VBError& error) {
        journal(QStringLiteral("    (the edit's rows cannot be read: %1; tried again next step)").arg(error.description()));
        // afterStep clears the typing of this step after this return, so it is put aside here; the
        // next attempt merges it into the edit it starts.
        for (auto it = m_typedThisStep.cbegin(); it != m_typedThisStep.cend(); ++it) m_typedBeforeEdit[it.key()] = it.value();
        try {
            // The failed read may mean a lost connection, so a new one is asked for. If that fails
            // too, the old probe stays in place and the next read reports the trouble again.
            m_probe = m_hooks.probe();
        } catch (const vb::VBError&) {
        }
        return;
    }
    // The base line for fields the user leaves alone: checkSavedRow demands an unchanged stored
    // value only where the field still shows this text just before the save.
    for (const FieldSpec& f : specsOf(tab))
        if (auto* box = m_main.findChild<QLineEdit*>(QLatin1String(f.widget))) e.shownAtStart[QLatin1String(f.widget)] = box->text();
    e.typed = m_typedBeforeEdit;
    // Typing of this step is laid over the older typing, so the latest text wins for a field that
    // is in both.
    for (auto it = m_typedThisStep.cbegin(); it != m_typedThisStep.cend(); ++it) e.typed[it.key()] = it.value();
    m_typedBeforeEdit.clear();
    // A question on the way into the edit (the calculated contribution offered for the provision) may have
    // changed fields with the user's consent.
    e.toldAtStart = m_messagesThisStep > 0;
    e.active = true;
    m_edit = e;
    journal(QStringLiteral("    (edit begins: tab %1, %2, association %3, year %4, row %5)")
                .arg(tab)
                .arg(e.mode == RecordModeAdd ? QStringLiteral("add") : QStringLiteral("modify"))
                .arg(e.association)
                .arg(e.year, e.key));
}

void Exerciser::endEdit()
{
    // The edit is copied out and the member cleared first, so each early return below leaves no
    // edit active. It is put back for the time of checkSavedRow and cleared again after it.
    Edit e = m_edit;
    m_edit = Edit{};
    QList<QVariantMap> now;
    try {
        now = readRows(e.tab, e.association, e.year);
    } catch (const vb::VBError& error) {
        journal(QStringLiteral("    (the rows cannot be read after the edit: %1; not checked)").arg(error.description()));
        try {
            m_probe = m_hooks.probe();
        } catch (const vb::VBError&) {
        }
        return;
    }
    // The rows decide whether something was saved, not the command alone. Changed rows are checked
    // even without a save command, for example after a save offered on the way out, and a save
    // command is checked even if the rows are the same.
    const bool changed = !sameRows(e.rowsBefore, now);
    if (!changed && !m_saveStep) {
        journal(QStringLiteral("    (edit ends, nothing stored)"));
        return;
    }
    ++m_summary.savesChecked;
    ++m_summary.savesByKind[e.tab];
    // A save that got through starts the count of refused steered saves afresh.
    m_steeredSavesRefused = 0;
    m_edit = e; // for checkSavedRow
    if (e.mode == RecordModeModify) {
        const QVariantMap* before = rowWithKey(e.tab, e.rowsBefore, e.key);
        const QVariantMap* after = rowWithKey(e.tab, now, e.key);
        // The comparison needs the row on both sides. A row that has vanished counts as a failure
        // only if the program showed no message in this step.
        if (before && after) checkSavedRow(*before, *after, false);
        else if (before && !after && m_messagesThisStep == 0)
            fail(QStringLiteral("the record saved (tab %1, row %2) is no longer stored, and no message said so").arg(e.tab).arg(e.key));
    } else {
        // The rows stored now that were not there before, row for row (expense items may share a name).
        QList<const QVariantMap*> added;
        // Each old row may account for one new row only. With one "Roof" row before and two
        // identical ones now, the first is matched and the second remains as the added one; a
        // plain search would have found both among the old rows.
        QList<bool> matched(e.rowsBefore.size(), false);
        for (const QVariantMap& r : now) {
            bool found = false;
            for (qsizetype i = 0; i < e.rowsBefore.size() && !found; ++i)
                if (!matched[i] && sameRows({e.rowsBefore[i]}, {r})) found = matched[i] = true;
            if (!found) added.append(&r);
        }
        // Only a single added row can be tied to the typed fields. With several there is no
        // telling which belongs to this edit, so they are not compared.
        if (added.size() == 1) checkSavedRow({}, *added.first(), true);
        else if (added.isEmpty() && m_saveStep && m_messagesThisStep == 0)
            fail(QStringLiteral("Save left the new record (tab %1) without a message, but no row was stored").arg(e.tab));
    }
    m_edit = Edit{};
    journal(QStringLiteral("    (edit ends, saved row checked)"));
}

// Judges a saved row field by field and stops at the first failure. Typed fields must hold what
// their text means, apart from the exceptions below; fields left alone on a modified record must
// keep their old value. It reads the typing from m_edit, which the caller must have set, and
// "before" is empty for an added record.
void Exerciser::checkSavedRow(const QVariantMap& before, const QVariantMap& after, bool adding)
{
    for (const FieldSpec& f : specsOf(m_edit.tab)) {
        const QString widget = QLatin1String(f.widget);
        const QString column = QLatin1String(f.column);
        const QVariant stored = after.value(column);
        const auto* box = m_main.findChild<QLineEdit*>(widget);
        if (m_edit.typed.contains(widget)) {
            // Told something on the way (a question answered, a refusal): the user knows.
            if (m_messagesThisStep > 0) continue;
            const QString typed = m_edit.typed.value(widget);
            // An empty Sort Sequence keeps the stored one.
            if (column == QLatin1String("Sequence") && typed.trimmed().isEmpty()) continue;
            // The column is written only when a record is added, so on a modify the typed text is
            // not looked at and the stored value must simply be the same as before.
            if (f.addOnly && !adding) {
                if (!sameStored(before.value(column), stored))
                    fail(QStringLiteral("%1 changed on a modified record: %2 before, %3 after").arg(widget, shown(before.value(column)), shown(stored)));
                continue;
            }
            // A field that shows its text again when the user leaves it turns what cannot be read into a number
            // or empties it (a known fault, KnownFaults.h).
            if (f.format && f.kind != Kind::Text && f.kind != Kind::Date && !allowed(QStringLiteral("unreadable-turned-into-number")) &&
                meaningIn(f.kind, typed, m_desk).nothing())
                continue;
            // From here on the problem is only ever cleared, never set: each following block names
            // one case in which a difference from the typed text is accepted, and what is left at
            // the end is reported.
            QString problem = differsFromMeaning(f.kind, typed, stored, m_desk);
            // Year Item was New takes a small number (an empty field: none) as the years remaining and shows the
            // year it makes of them when the user leaves the field.
            const QString yearText = typed.trimmed();
            // True for "25" and "100", false for "101" and "1998". An empty text is true as well,
            // since all_of accepts an empty range and toInt gives 0. The limit to ASCII matters
            // because QChar::isDigit also accepts the digits of other scripts.
            const bool smallYear = yearText.size() <= 4 && std::all_of(yearText.begin(), yearText.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }) &&
                                   yearText.toInt() <= 100;
            // While the program's fields read typed numbers with the old run time's reader (a known fault,
            // KnownFaults.h), a field that showed another number once the user left it ("1,200" as 1) is judged
            // by what it showed: the user saw it before the save.
            if (!problem.isEmpty() && !allowed(QStringLiteral("locale-reading")) && f.kind != Kind::Text && m_edit.afterTyping.contains(widget) &&
                m_edit.afterTyping.value(widget) != typed &&
                differsFromMeaning(f.kind, m_edit.afterTyping.value(widget), stored, DeskSettingNamed(QStringLiteral("en_US"))).isEmpty())
                problem.clear();
            // The expense's account number shows 0 as an empty field, which keeps no number.
            if (!problem.isEmpty() && f.format == FieldFormat::PlainNumberOrEmpty && isNull(stored) &&
                meaningIn(f.kind, typed, m_desk).numbers.contains(0.0))
                problem.clear();
            // If 5 is typed, the field then shows 2001 and 2001 is stored, the value fits what was
            // shown and passes. A stored year that differs from the shown one is still reported.
            if (!problem.isEmpty() && widget == QLatin1String("txtYearNew") && smallYear &&
                differsFromMeaning(f.kind, m_edit.afterTyping.value(widget), stored, m_desk).isEmpty())
                problem.clear();
            if (!problem.isEmpty())
                fail(QStringLiteral("saved without a message, %1 differs from what was typed: typed \"%2\", the field showed \"%3\"; %4")
                         .arg(widget, typed.left(80), box ? box->text().left(80) : QString(), problem));
            else if (f.kind != Kind::Text && m_desk.name != QLatin1String("en_US") &&
                     !(meaningIn(f.kind, typed, m_desk) == meaningIn(f.kind, typed, DeskSettingNamed(QStringLiteral("en_US"))))) {
                ++m_summary.localeFormsJudged;
                journal(QStringLiteral("    (%1: \"%2\" stored as it means in %3: %4)").arg(widget, typed.left(40), m_desk.name, shown(stored)));
            }
        } else if (!adding && !m_edit.toldAtStart && m_edit.shownBeforeStep.value(widget) == m_edit.shownAtStart.value(widget)) {
            if (!sameStored(before.value(column), stored))
                fail(QStringLiteral("%1 was not changed by the user, yet the save changed its stored value from %2 to %3")
                         .arg(widget, shown(before.value(column)), shown(stored)));
        }
        if (!m_summary.failure.isEmpty()) return;
    }
}

// Follows the association window from step to step. While it is in add or modify mode the state is
// only kept; the first step that finds the mode left, or the window closed or hidden, ends the
// edit and checks it.
void Exerciser::checkAssociationSave()
{
    frmAssociations* window = nullptr;
    for (vb::Form* form : vb::Form::loadedForms())
        if (auto* a = qobject_cast<frmAssociations*>(form); a && a->isVisible()) window = a;
    const std::int16_t mode = RecordModeOf(AssociationsSlot);
    const bool editing = window && (mode == RecordModeAdd || mode == RecordModeModify);
    if (window && m_typedThisStep.contains(QStringLiteral("txtAssociationName"))) {
        m_associationEdit.typedName = m_typedThisStep.value(QStringLiteral("txtAssociationName"));
        m_associationEdit.typed = true;
    }
    if (editing) {
        if (!m_associationEdit.active) m_associationEdit = AssociationEdit{true, {}, false};
        return;
    }
    if (!m_associationEdit.active) return;
    const AssociationEdit e = m_associationEdit;
    m_associationEdit = AssociationEdit{};
    // A check needs a typed name to look for and a save command in this step. A message may have
    // told the user of a refusal, so such a step is not judged.
    if (!e.typed || !m_saveStep || m_messagesThisStep > 0) return;
    try {
        // The name may be stored as typed or without the blanks around it, as with text fields
        // elsewhere. The search covers all associations, so it shows that the name exists, not
        // which record carries it.
        const long stored = m_probe.ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM Associations WHERE AssociationName = ? OR AssociationName = ?"),
                                                  {e.typedName, e.typedName.trimmed()})
                                .toInt();
        ++m_summary.savesChecked;
        ++m_summary.savesByKind[3];
        if (stored == 0)
            fail(QStringLiteral("the association window saved without a message, but no association is named \"%1\" as typed").arg(e.typedName.left(80)));
    } catch (const vb::VBError& error) {
        journal(QStringLiteral("    (the associations cannot be read: %1; not checked)").arg(error.description()));
    }
}

void Exerciser::checkShownAssociation()
{
    // While a summary is being added or modified, its date field holds the user's input and need
    // not match a stored row, so the comparison waits until that mode is left.
    if (!m_main.isVisible() || gintRecordMode[0] == RecordModeAdd || gintRecordMode[0] == RecordModeModify) return;
    const QVariant selected = m_main.cboAssociations->currentData();
    // An empty selector has no data and is passed over. Otherwise its data is the association's ID
    // and must equal the global one: 12 in the selector with 7 in the global is a failure.
    if (selected.isValid() && selected.toInt() != glngAssociationID) {
        fail(QStringLiteral("the selector shows \"%1\" (%2) but the current association is %3")
                 .arg(m_main.cboAssociations->currentText()).arg(selected.toInt()).arg(glngAssociationID));
        return;
    }
    // The date as it reads in the desktop setting, or in the form the program shows dates everywhere.
    const QString shownText = m_main.txtFYEndingDate->text();
    // A text such as 03/04/2024 can be a day in April in one setting and in March in the other.
    // Either date is accepted if the association has it, since the text alone does not tell which
    // form was used.
    QList<QDate> shownDates = DateMeaning(shownText, m_desk).dates + DateMeaning(shownText, DeskSettingNamed(QStringLiteral("en_US"))).dates;
    if (shownDates.isEmpty()) return;
    try {
        // One stored year that matches any of the readings is enough. The failure at the end is
        // reached only when all rows were read and none matched.
        for (const QVariantMap& row : readRows(0, glngAssociationID, {}))
            if (shownDates.contains(row.value(QStringLiteral("FYEndingDate")).toDateTime().date())) return;
    } catch (const vb::VBError& error) {
        journal(QStringLiteral("    (the Reserve Summaries cannot be read: %1; not checked)").arg(error.description()));
        try {
            m_probe = m_hooks.probe();
        } catch (const vb::VBError&) {
        }
        return;
    }
    fail(QStringLiteral("the Reserve Summary shows the fiscal year ending %1, which \"%2\" (%3) does not have")
             .arg(m_main.txtFYEndingDate->text(), m_main.cboAssociations->currentText())
             .arg(glngAssociationID));
}

// Checks the whole database, not just the rows of an edit: first SQLite's own checks where the
// data is a SQLite file, then queries for stray and double rows through m_probe on whichever
// database is in use.
void Exerciser::checkIntegrity()
{
    if (!m_hooks.sqliteFile.isEmpty()) {
        const QString name = QStringLiteral("exerciser_integrity");
        {
            QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            file.setDatabaseName(m_hooks.sqliteFile);
            // Read only, so that the check cannot alter the file the program is working with.
            file.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (file.open()) {
                QSqlQuery q(file);
                // SQLite answers with the single row "ok" when it finds no damage; otherwise the
                // rows describe the problems, and the first goes into the message.
                if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next() && q.value(0).toString() != QLatin1String("ok"))
                    fail(QStringLiteral("the data database fails its integrity check: ") + q.value(0).toString());
                if (q.exec(QStringLiteral("PRAGMA foreign_key_check")) && q.next())
                    fail(QStringLiteral("the data database fails its foreign key check in ") + q.value(0).toString());
            }
            file.close();
        }
        QSqlDatabase::removeDatabase(name);
        if (!m_summary.failure.isEmpty()) return;
    }
    // Rows that belong to no association, and a fiscal year stored twice for one association.
    try {
        // Each query counts offending rows, so 0 is the only good answer. In the second, two rows
        // for association 7 with the same date form one group, and the count is 1.
        QStringList checks = {
            QStringLiteral("SELECT COUNT(*) FROM ReserveParameters WHERE AssociationID NOT IN (SELECT AssociationID FROM Associations)"),
            QStringLiteral("SELECT COUNT(*) FROM (SELECT AssociationID, FYEndingDate FROM ReserveParameters "
                           "GROUP BY AssociationID, FYEndingDate HAVING COUNT(*) > 1) AS twice"),
        };
        // The year tables are found by the end of their names, as each year has its own pair and
        // the years present are not known beforehand.
        for (const QString& table : db::Catalog(m_probe).Tables())
            if (table.endsWith(QLatin1String("ReserveStudy")) || table.endsWith(QLatin1String("ExpenseItems")))
                checks << QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE AssociationID NOT IN (SELECT AssociationID FROM Associations)").arg(table);
        for (const QString& sql : checks) {
            const long rows = m_probe.ExecuteScalar(sql).toInt();
            if (rows != 0) {
                fail(QStringLiteral("foreign data check: %1 rows of \"%2\"").arg(rows).arg(sql));
                return;
            }
        }
    } catch (const vb::VBError& error) {
        journal(QStringLiteral("    (the integrity checks cannot read the database: %1)").arg(error.description()));
        try {
            m_probe = m_hooks.probe();
        } catch (const vb::VBError&) {
        }
    }
}

} // namespace exerciser
