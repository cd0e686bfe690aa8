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
#include <cmath>
#include <optional>

namespace exerciser {

namespace {

enum class Kind { Text, Date, Money, Rate, Count, Whole16, Number, Year };

using main_window::FieldFormat;

// The fields of a tab that a save writes, with their columns; addOnly: written by an added record only;
// format: how the field shows its text again when the user leaves it.
struct FieldSpec {
    const char* widget;
    const char* column;
    Kind kind;
    bool addOnly;
    std::optional<FieldFormat> format;
};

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

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

double numberOf(const QVariant& v)
{
    if (v.userType() == qMetaTypeId<vb::Currency>()) return v.value<vb::Currency>().toDouble();
    return v.toDouble();
}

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
    if (isNumber(v)) return QString::number(numberOf(v), 'g', 17);
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().toString(Qt::ISODate);
    return QLatin1Char('"') + v.toString().left(60) + QLatin1Char('"');
}

// The same stored value, as a store and a read back give it.
bool sameStored(const QVariant& a, const QVariant& b)
{
    if (isNull(a) || isNull(b)) return isNull(a) == isNull(b);
    if (isNumber(a) || isNumber(b)) {
        const double x = numberOf(a), y = numberOf(b);
        return x == y || std::fabs(x - y) <= 1e-12 * std::max(std::fabs(x), std::fabs(y));
    }
    if (a.metaType().id() == QMetaType::QDateTime || b.metaType().id() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    return a.toString() == b.toString();
}

FieldNumberKind numberKind(Kind kind)
{
    switch (kind) {
    case Kind::Money: return FieldNumberKind::Money;
    case Kind::Rate: return FieldNumberKind::Rate;
    case Kind::Count: return FieldNumberKind::Count;
    case Kind::Whole16: return FieldNumberKind::Whole16;
    case Kind::Year: return FieldNumberKind::Year;
    default: return FieldNumberKind::Number;
    }
}

// How far a stored number may lie from the typed one: the places the field shows (a field shows what it
// keeps once the user leaves it).
double tolerance(Kind kind)
{
    switch (kind) {
    case Kind::Money: return 0.005;
    case Kind::Rate: return 0.00005;
    case Kind::Count: case Kind::Whole16: return 0.5;
    default: return 0.0;
    }
}

// Empty when the stored value is what the typed text stands for; else what differs. A readable text may also
// stand for what the field shows of it once the user leaves it (its places rounded, "1e3" as $1,000.00); a text
// that cannot be read stands for nothing, whatever the field made of it.
QString differsFromReading(Kind kind, const QString& typed, const QVariant& stored, bool* unreadable = nullptr);

QString differs(Kind kind, std::optional<FieldFormat> format, const QString& typed, const QVariant& stored)
{
    bool unreadable = false;
    const QString problem = differsFromReading(kind, typed, stored, &unreadable);
    if (problem.isEmpty() || !format || unreadable) return problem;
    const QString shownAfterLeaving = FormatFieldText(*format, typed);
    if (differsFromReading(kind, shownAfterLeaving, stored).isEmpty()) return {};
    return problem;
}

QString differsFromReading(Kind kind, const QString& typed, const QVariant& stored, bool* unreadable)
{
    const auto cannotRead = [unreadable] {
        if (unreadable) *unreadable = true;
    };
    if (kind == Kind::Text) {
        const QString s = isNull(stored) ? QString() : stored.toString();
        if (s == typed || s == typed.trimmed()) return {};
        return QStringLiteral("stored %1").arg(shown(stored));
    }
    if (kind == Kind::Date) {
        QVariant text(typed);
        const QVariant date = ValidateDate(text);
        if (!date.isValid()) cannotRead();
        if (!date.isValid()) return QStringLiteral("the text is no date, yet %1 was stored").arg(shown(stored));
        const QDate expected = vb::CDate(date).date();
        if (stored.toDateTime().date() == expected || stored.toDate() == expected) return {};
        return QStringLiteral("it reads as %1 but %2 was stored").arg(expected.toString(Qt::ISODate), shown(stored));
    }
    const FieldNumber parsed = ParseFieldNumber(typed, numberKind(kind));
    if (parsed.problem != FieldNumberProblem::None) cannotRead();
    if (parsed.problem != FieldNumberProblem::None)
        return QStringLiteral("the text is no value of the field (problem %1), yet %2 was stored").arg(int(parsed.problem)).arg(shown(stored));
    if (isNull(parsed.value)) return isNull(stored) || numberOf(stored) == 0 ? QString() : QStringLiteral("stored %1 for an empty field").arg(shown(stored));
    if (isNull(stored)) return QStringLiteral("it reads as %1 but Null was stored").arg(shown(parsed.value));
    const double x = numberOf(parsed.value), y = numberOf(stored);
    if (std::fabs(x - y) <= tolerance(kind) + 1e-9 * std::fabs(x)) return {};
    return QStringLiteral("it reads as %1 but %2 was stored").arg(shown(parsed.value), shown(stored));
}

QString keyOf(std::int16_t tab, const QVariantMap& row)
{
    if (tab == 0) return row.value(QStringLiteral("FYEndingDate")).toDateTime().date().toString(Qt::ISODate);
    if (tab == 1) return row.value(QStringLiteral("ID")).toString();
    return row.value(QStringLiteral("ExpenseItem")).toString();
}

const QVariantMap* rowWithKey(std::int16_t tab, const QList<QVariantMap>& rows, const QString& key)
{
    for (const QVariantMap& r : rows)
        if (keyOf(tab, r) == key) return &r;
    return nullptr;
}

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

db::Recordset& recordsetOf(std::int16_t tab)
{
    return tab == 0 ? grsReserveParameters : tab == 1 ? grsReserveStudy : grsExpenseItems;
}

} // namespace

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

void Exerciser::afterStep()
{
    checkShownAssociation();
    if (!m_summary.failure.isEmpty()) return;

    if (m_edit.active) {
        const std::int16_t mode = gintRecordMode[m_edit.tab];
        if (mode == RecordModeAdd || mode == RecordModeModify) {
            // A command that wrote into a field typed before (Calculate, the remaining years) replaced the typing
            // before the user's eyes: what the field shows is what is saved. Showing the typed text again as the
            // field does is no such write.
            for (const FieldSpec& f : specsOf(m_edit.tab)) {
                const QString widget = QLatin1String(f.widget);
                const auto* box = m_main.findChild<QLineEdit*>(widget);
                if (!box || !m_edit.typed.contains(widget) || m_typedThisStep.contains(widget)) continue;
                const QString typed = m_edit.typed.value(widget);
                if (box->text() == m_edit.afterTyping.value(widget) || (f.format && box->text() == FormatFieldText(*f.format, typed)))
                    continue;
                journal(QStringLiteral("    (%1 now shows \"%2\", written by the program)").arg(widget, box->text().left(40)));
                m_edit.typed[widget] = box->text();
                m_edit.afterTyping[widget] = box->text();
            }
            for (auto it = m_typedThisStep.cbegin(); it != m_typedThisStep.cend(); ++it) {
                m_edit.typed[it.key()] = it.value();
                if (const auto* box = m_main.findChild<QLineEdit*>(it.key())) m_edit.afterTyping[it.key()] = box->text();
            }
        } else {
            endEdit();
        }
    } else if (m_main.isVisible()) {
        for (std::int16_t tab = 0; tab <= 2; ++tab)
            if (gintRecordMode[tab] == RecordModeAdd || gintRecordMode[tab] == RecordModeModify) {
                beginEdit(tab);
                break;
            }
    }
    if (m_edit.active)
        for (const FieldSpec& f : specsOf(m_edit.tab))
            if (auto* box = m_main.findChild<QLineEdit*>(QLatin1String(f.widget))) m_edit.shownBeforeStep[QLatin1String(f.widget)] = box->text();

    checkAssociationSave();
    m_typedThisStep.clear();
}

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
        if (e.mode == RecordModeModify && !rs.isNothing() && !rs.eof() && !rs.bof()) {
            QVariantMap current;
            for (const QString& name : rs.FieldNames()) current.insert(name, rs.value(name));
            e.key = keyOf(tab, current);
        }
    } catch (const vb::VBError& error) {
        journal(QStringLiteral("    (the edit's rows cannot be read: %1; not checked)").arg(error.description()));
        return;
    }
    for (const FieldSpec& f : specsOf(tab))
        if (auto* box = m_main.findChild<QLineEdit*>(QLatin1String(f.widget))) e.shownAtStart[QLatin1String(f.widget)] = box->text();
    e.typed = m_typedThisStep;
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
    const bool changed = !sameRows(e.rowsBefore, now);
    if (!changed && !m_saveStep) {
        journal(QStringLiteral("    (edit ends, nothing stored)"));
        return;
    }
    ++m_summary.savesChecked;
    m_edit = e; // for checkSavedRow
    if (e.mode == RecordModeModify) {
        const QVariantMap* before = rowWithKey(e.tab, e.rowsBefore, e.key);
        const QVariantMap* after = rowWithKey(e.tab, now, e.key);
        if (before && after) checkSavedRow(*before, *after, false);
        else if (before && !after && m_messagesThisStep == 0)
            fail(QStringLiteral("the record saved (tab %1, row %2) is no longer stored, and no message said so").arg(e.tab).arg(e.key));
    } else {
        // The rows stored now that were not there before, row for row (expense items may share a name).
        QList<const QVariantMap*> added;
        QList<bool> matched(e.rowsBefore.size(), false);
        for (const QVariantMap& r : now) {
            bool found = false;
            for (qsizetype i = 0; i < e.rowsBefore.size() && !found; ++i)
                if (!matched[i] && sameRows({e.rowsBefore[i]}, {r})) found = matched[i] = true;
            if (!found) added.append(&r);
        }
        if (added.size() == 1) checkSavedRow({}, *added.first(), true);
        else if (added.isEmpty() && m_saveStep && m_messagesThisStep == 0)
            fail(QStringLiteral("Save left the new record (tab %1) without a message, but no row was stored").arg(e.tab));
    }
    m_edit = Edit{};
    journal(QStringLiteral("    (edit ends, saved row checked)"));
}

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
            if (f.addOnly && !adding) {
                if (!sameStored(before.value(column), stored))
                    fail(QStringLiteral("%1 changed on a modified record: %2 before, %3 after").arg(widget, shown(before.value(column)), shown(stored)));
                continue;
            }
            // A field that shows its text again when the user leaves it turns what cannot be read into a number
            // or empties it (a known fault, KnownFaults.h).
            if (f.format && f.kind != Kind::Text && f.kind != Kind::Date && !allowed(QStringLiteral("unreadable-turned-into-number")) &&
                ParseFieldNumber(typed, numberKind(f.kind)).problem != FieldNumberProblem::None)
                continue;
            QString problem = differs(f.kind, f.format, typed, stored);
            // Year Item was New takes a small number (an empty field: none) as the years remaining and shows the
            // year it makes of them when the user leaves the field.
            const FieldNumber asYear = ParseFieldNumber(typed, FieldNumberKind::Year);
            if (!problem.isEmpty() && widget == QLatin1String("txtYearNew") && asYear.problem == FieldNumberProblem::None &&
                (isNull(asYear.value) || asYear.value.toInt() <= 100) &&
                differs(f.kind, std::nullopt, m_edit.afterTyping.value(widget), stored).isEmpty())
                problem.clear();
            if (!problem.isEmpty())
                fail(QStringLiteral("saved without a message, %1 differs from what was typed: typed \"%2\", the field showed \"%3\"; %4")
                         .arg(widget, typed.left(80), box ? box->text().left(80) : QString(), problem));
        } else if (!adding && !m_edit.toldAtStart && m_edit.shownBeforeStep.value(widget) == m_edit.shownAtStart.value(widget)) {
            if (!sameStored(before.value(column), stored))
                fail(QStringLiteral("%1 was not changed by the user, yet the save changed its stored value from %2 to %3")
                         .arg(widget, shown(before.value(column)), shown(stored)));
        }
        if (!m_summary.failure.isEmpty()) return;
    }
}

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
    if (!e.typed || !m_saveStep || m_messagesThisStep > 0) return;
    try {
        const long stored = m_probe.ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM Associations WHERE AssociationName = ? OR AssociationName = ?"),
                                                  {e.typedName, e.typedName.trimmed()})
                                .toInt();
        ++m_summary.savesChecked;
        if (stored == 0)
            fail(QStringLiteral("the association window saved without a message, but no association is named \"%1\" as typed").arg(e.typedName.left(80)));
    } catch (const vb::VBError& error) {
        journal(QStringLiteral("    (the associations cannot be read: %1; not checked)").arg(error.description()));
    }
}

void Exerciser::checkShownAssociation()
{
    if (!m_main.isVisible() || gintRecordMode[0] == RecordModeAdd || gintRecordMode[0] == RecordModeModify) return;
    const QVariant selected = m_main.cboAssociations->currentData();
    if (selected.isValid() && selected.toInt() != glngAssociationID) {
        fail(QStringLiteral("the selector shows \"%1\" (%2) but the current association is %3")
                 .arg(m_main.cboAssociations->currentText()).arg(selected.toInt()).arg(glngAssociationID));
        return;
    }
    const QDate shownDate = QDate::fromString(m_main.txtFYEndingDate->text().trimmed(), QStringLiteral("MM/dd/yyyy"));
    if (!shownDate.isValid()) return;
    try {
        for (const QVariantMap& row : readRows(0, glngAssociationID, {}))
            if (row.value(QStringLiteral("FYEndingDate")).toDateTime().date() == shownDate) return;
    } catch (const vb::VBError& error) {
        journal(QStringLiteral("    (the Reserve Summaries cannot be read: %1; not checked)").arg(error.description()));
        return;
    }
    fail(QStringLiteral("the Reserve Summary shows the fiscal year ending %1, which \"%2\" (%3) does not have")
             .arg(m_main.txtFYEndingDate->text(), m_main.cboAssociations->currentText())
             .arg(glngAssociationID));
}

void Exerciser::checkIntegrity()
{
    if (!m_hooks.sqliteFile.isEmpty()) {
        const QString name = QStringLiteral("exerciser_integrity");
        {
            QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            file.setDatabaseName(m_hooks.sqliteFile);
            file.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (file.open()) {
                QSqlQuery q(file);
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
        QStringList checks = {
            QStringLiteral("SELECT COUNT(*) FROM ReserveParameters WHERE AssociationID NOT IN (SELECT AssociationID FROM Associations)"),
            QStringLiteral("SELECT COUNT(*) FROM (SELECT AssociationID, FYEndingDate FROM ReserveParameters "
                           "GROUP BY AssociationID, FYEndingDate HAVING COUNT(*) > 1) AS twice"),
        };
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
