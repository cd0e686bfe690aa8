// The thirty-year projection of the current association for one fiscal year.
#include "engine/EngineInternals.h"
#include "engine/engine.h"

#include "core/core.h"
#include "data/data.h"
#include "platform/forms/Services.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

#include <optional>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The window's values a generation depends on, checked before anything is dropped or written.
struct CheckedFields {
    int fiscalYear = 0;          // of the date handed in: names the tables
    QString expenseYear;         // of the date in the box: the year of the expense items
    std::int32_t units = 0;
};

void ShowRefusal(const QString& text)
{
    gstrMsgText = text;
    gintReturn = short(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
}

std::optional<int> DateYear(const QString& text)
{
    if (!vb::IsDate(text)) return std::nullopt;
    return vb::Year(vb::CDate(text));
}

// The cleaned text of a box as a number; nullopt when it is none (an empty box reads 0).
std::optional<double> CleanNumber(const QString& text)
{
    const QVariant cleaned = UnformatNumber(text, false);
    if (cleaned.typeId() != QMetaType::QString) return vb::CDbl(cleaned);
    if (!vb::IsNumeric(cleaned)) return std::nullopt;
    return vb::CDbl(cleaned);
}

std::optional<CheckedFields> CheckFields(const QString& fyEndingDate, EngineWindow& window)
{
    static const QString dateCaption = QStringLiteral("Fiscal Year Ending Date:");
    static const QString notADate = QStringLiteral("is not a valid date (MM/DD/YYYY).");
    CheckedFields fields;
    const std::optional<int> year = DateYear(fyEndingDate);
    if (!year) {
        ShowRefusal(engine::FieldRefusedText(dateCaption, fyEndingDate, notADate));
        return std::nullopt;
    }
    fields.fiscalYear = *year;
    const QString boxDate = window.fieldText(MainWindowField::FYEndingDate);
    const std::optional<int> boxYear = DateYear(boxDate);
    if (!boxYear) {
        ShowRefusal(engine::FieldRefusedText(dateCaption, boxDate, notADate));
        return std::nullopt;
    }
    fields.expenseYear = vb::Format(*boxYear, QStringLiteral("0000"));

    const QString unitsText = window.fieldText(MainWindowField::Units);
    const std::optional<double> units = CleanNumber(unitsText);
    if (!units || *units < 1 || *units > 32767 || *units != double(std::int32_t(*units))) {
        ShowRefusal(engine::FieldRefusedText(QStringLiteral("Number of Units in Complex:"), unitsText,
                                             QStringLiteral("must be a whole number from 1 to 32,767.")));
        return std::nullopt;
    }
    fields.units = std::int32_t(*units);
    return fields;
}

// A component the thirty years cannot use: without Estimated Years Remaining it cannot be placed, and one
// replaced within the thirty years needs its Estimated Replacement Cost and Estimated Useful Years. The first
// such component of the year (by sort sequence), named for the user with the box to fill, or nothing.
std::optional<QString> ComponentTheProjectionCannotUse(const QString& components, std::int32_t associationID)
{
    db::Recordset rs = gcnData.OpenRecordset(
        QStringLiteral("SELECT Component, Sequence, EstRemainYears, EstReplacementCost FROM [%1] "
                       "WHERE AssociationID = ? AND (EstRemainYears IS NULL OR (EstRemainYears >= 0 AND "
                       "EstRemainYears < ? AND (EstReplacementCost IS NULL OR EstUsefulYears IS NULL))) "
                       "ORDER BY Sequence, Component")
            .arg(components),
        {associationID, engine::kProjectionYears});
    if (rs.eof()) return std::nullopt;
    const QVariant name = rs.value(QStringLiteral("Component"));
    const QVariant sequence = rs.value(QStringLiteral("Sequence"));
    const QString box = rs.isNull(QStringLiteral("EstRemainYears"))       ? QStringLiteral("Estimated Years Remaining")
                        : rs.isNull(QStringLiteral("EstReplacementCost")) ? QStringLiteral("Estimated Replacement Cost")
                                                                          : QStringLiteral("Estimated Useful Years");
    rs.Close();
    const QString named = name.isNull() || name.toString().trimmed().isEmpty()
        ? QStringLiteral("A component without a name")
        : QStringLiteral("The component '") + name.toString().trimmed() + QStringLiteral("'");
    const QString place = sequence.isNull() ? QStringLiteral(" (no sort sequence)")
                                            : QStringLiteral(" (sort sequence ") + vb::Format(sequence, QStringLiteral("0")) +
                                                  QStringLiteral(")");
    return named + place + QStringLiteral(" has no ") + box + u'.' + kCrLf + QStringLiteral("Enter its ") + box +
           QStringLiteral(" on the 'Reserve Detail' tab; the Reserve Study data can be generated after that.");
}

QString DuplicateSequenceText()
{
    return QStringLiteral("Records with duplicate 'sort sequence' numbers have been detected in the 'Reserve "
                          "Detail' records.")
           + kCrLf
           + QStringLiteral("The duplicate records must be removed before Reserve Study data can be generated.")
           + kCrLf
           + QString::fromUtf8("Go to the \u2018reserve detail\u2019 tab and use the record navigation buttons to "
                               "view all of the entries ")
           + QStringLiteral("and delete any records with duplicate 'sort sequence' numbers.  The entries may be "
                            "added back, using ")
           + QStringLiteral("unique 'sort sequence' numbers.") + kCrLf + kCrLf
           + QStringLiteral("The Reserve Study data may be generated after correcting these errors.");
}

QString YearColumns()
{
    QStringList names;
    for (int y = 1; y <= engine::kProjectionYears; ++y) names << QStringLiteral("[Year%1]").arg(y);
    return names.join(QStringLiteral(", "));
}

// Adds one ReserveOutput row. `params` is the caller's buffer of the statement's values, kept from row to
// row so that no list is made for each.
void AddOutputRow(QVariantList& params, short type, std::int32_t id, int sequence, std::int32_t units,
                  const engine::YearValues& years)
{
    static const QString sql = [] {
        QStringList marks(4 + engine::kProjectionYears, QStringLiteral("?"));
        return QStringLiteral("INSERT INTO ReserveOutput ([Type], [ID], [Sequence], [Units], ") + YearColumns()
               + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    }();
    params.resize(4 + engine::kProjectionYears);
    params[0] = QVariant(int(type));
    params[1] = QVariant(id);
    params[2] = QVariant(sequence);
    params[3] = QVariant(units);
    for (int y = 1; y <= engine::kProjectionYears; ++y) params[3 + y] = engine::MoneyParam(years[y]);
    gcnData.Execute(sql, params);
}

// The component rows of ReserveOutput, sent a batch of rows to a statement: a statement for each row costs
// more than the row it adds. The table ends as if the rows were added one by one: a batch the back end
// refuses is added again row by row, so that the rows before the failing one stay and the failure is the one
// that row meets; what is waiting is added (one by one) before any other failure of the loop goes on.
class ComponentRows {
public:
    static constexpr int kBatch = 32;

    explicit ComponentRows(QVariantList& row) : m_row(row) {}
    void add(std::int32_t id, int sequence, std::int32_t units, const engine::YearValues& years)
    {
        m_waiting.push_back({id, sequence, units, years});
        if (int(m_waiting.size()) == kBatch) sendBatch();
    }
    // Adds what is waiting, one row at a time.
    void flush()
    {
        std::vector<Row> rows;
        rows.swap(m_waiting);
        for (const Row& r : rows) AddOutputRow(m_row, ReserveOutputComponent, r.id, r.sequence, r.units, r.years);
    }

private:
    struct Row {
        std::int32_t id;
        int sequence;
        std::int32_t units;
        engine::YearValues years;
    };
    void sendBatch()
    {
        static const QString sql = [] {
            QStringList marks(4 + engine::kProjectionYears, QStringLiteral("?"));
            const QString one = QStringLiteral("(") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
            return QStringLiteral("INSERT INTO ReserveOutput ([Type], [ID], [Sequence], [Units], ") + YearColumns()
                   + QStringLiteral(") VALUES ") + QStringList(kBatch, one).join(QStringLiteral(", "));
        }();
        constexpr int width = 4 + engine::kProjectionYears;
        m_params.resize(qsizetype(kBatch) * width);
        for (int k = 0; k < kBatch; ++k) {
            const Row& r = m_waiting[size_t(k)];
            QVariant* p = m_params.data() + qsizetype(k) * width;
            p[0] = QVariant(int(ReserveOutputComponent));
            p[1] = QVariant(r.id);
            p[2] = QVariant(r.sequence);
            p[3] = QVariant(r.units);
            for (int y = 1; y <= engine::kProjectionYears; ++y) p[3 + y] = engine::MoneyParam(r.years[y]);
        }
        try {
            gcnData.Execute(sql, m_params);
        } catch (const vb::VBError& e) {
            // A failure outside the program (a full disk, a lost server, a file another program holds) undoes
            // the generation: nothing is tried again, and no wait for the file is asked for twice.
            if (IsOutsideWriteFailure(e)) {
                m_waiting.clear();
                throw;
            }
            // Nothing of the statement was stored: row by row, the failing row fails again, after the others.
            flush();
            return;
        }
        m_waiting.clear();
    }

    QVariantList& m_row;
    QVariantList m_params;
    std::vector<Row> m_waiting;
};

// A field of a recordset read by its position, found once by its name (as the recordset finds it: the first
// of that name, whatever the case): the same value as reading it by name on every row, and the same error
// for a field the recordset lacks.
class FieldAt {
public:
    FieldAt(const db::Recordset& rs, const QString& name) : m_name(name)
    {
        const QStringList names = rs.FieldNames();
        for (int i = 0; i < names.size() && m_index < 0; ++i)
            if (names[i].compare(name, Qt::CaseInsensitive) == 0) m_index = i;
    }
    QVariant operator()(const db::Recordset& rs) const { return m_index < 0 ? rs.value(m_name) : rs.value(m_index); }

private:
    QString m_name;
    int m_index = -1;
};

// Keeps whatever a failed step had written, as the rows were added one by one: the transactions only
// batch the inserts. A write that failed for a reason outside the program undoes them instead (rollBack),
// as the back end may have undone part of them already.
class CommitOnExit {
public:
    CommitOnExit() : m_level(gcnData ? gcnData.TransactionLevel() : 0) {}
    ~CommitOnExit()
    {
        try {
            while (gcnData && gcnData.TransactionLevel() > m_level) gcnData.CommitTrans();
        } catch (const vb::VBError&) {
        }
    }
    void rollBack() const { RollBackDataTransactions(m_level); }
    CommitOnExit(const CommitOnExit&) = delete;
    CommitOnExit& operator=(const CommitOnExit&) = delete;

private:
    int m_level;
};

// The in-memory projection emptied: before a generation, and after one that did not finish.
void clearProjection()
{
    for (auto& row : gcurProjection) row.fill(vb::Currency());
}

} // namespace

bool rtnGenerate(const QString& fyEndingDate, vb::Currency* monthlyDues, bool useScreenDues, bool skipFunding)
{
    short step = 0;
    const engine::BusyPointer busy;
    const CommitOnExit keepWritten;
    try {
        clearProjection();
        EngineWindow& window = engineWindow();
        // An association without a Reserve Summary on show has no study to project.
        if (grsReserveParameters.isNothing() || grsReserveParameters.eof() || grsReserveParameters.bof()) {
            ShowRefusal(QStringLiteral("There is no Reserve Summary for this association.") + kCrLf +
                        QStringLiteral("Enter its Reserve Summary first; the Reserve Study data can be generated after that."));
            return false;
        }

        // The rates are read once, before anything can move the parameters recordset.
        engine::YearLoopInputs in;
        in.inflationRate = vb::CDbl(grsReserveParameters.value(QStringLiteral("InflationRate")));
        in.duesInflationRate = vb::CDbl(grsReserveParameters.value(QStringLiteral("InflationDues")));
        in.interestRate = vb::CDbl(grsReserveParameters.value(QStringLiteral("InterestRate")));
        in.taxRate = vb::CDbl(grsReserveParameters.value(QStringLiteral("TaxRate")));
        in.periods = gintInterestPeriods;
        const float costRate = vb::CSng(grsReserveParameters.value(QStringLiteral("InflationRate")));

        const std::optional<CheckedFields> fields = CheckFields(fyEndingDate, window);
        if (!fields) return false;

        if (monthlyDues) {
            in.dues = *monthlyDues;
        } else {
            const vb::Currency saved = vb::CCur(grsReserveParameters.value(QStringLiteral("MonthlyDues")));
            if (saved > vb::Currency()) {
                in.dues = saved;
            } else if (useScreenDues) {
                const QString text = window.fieldText(MainWindowField::MonthlyDues);
                const std::optional<double> screen = CleanNumber(text);
                if (!screen) {
                    ShowRefusal(engine::FieldRefusedText(QStringLiteral("Monthly Dues/Unit:"), text,
                                                         QStringLiteral("is not a number.")));
                    return false;
                }
                in.dues = *screen;
            } else {
                gstrMsgText = QStringLiteral("Monthly Dues have not been saved.") + kCrLf
                              + QStringLiteral("As a result, no Annual Provision Contributions will be shown on "
                                               "your report.");
                gintReturn = short(vb::MsgBox(gstrMsgText, vb::vbInformation | vb::vbOKOnly, gstrMsgTitle));
                in.dues = vb::Currency();
            }
        }
        const vb::Currency smallestDues = vb::Currency::fromTicks(10);  // 0.001
        if (const auto* money = std::get_if<vb::Currency>(&in.dues); money && *money == vb::Currency()) {
            in.dues = smallestDues;
            if (monthlyDues) *monthlyDues = smallestDues;
        } else if (const auto* number = std::get_if<double>(&in.dues); number && *number == 0.0) {
            in.dues = smallestDues;
        }
        in.units = fields->units;
        in.reserveBalance = vb::CCur(grsReserveParameters.value(QStringLiteral("ReserveBalance")));

        step = 1;
        gstrFiscalYear = vb::Format(fields->fiscalYear, QStringLiteral("0000"));
        if (!monthlyDues) {
            const QString components = PerYearTableName(fields->fiscalYear, PerYearTable::ReserveStudy);
            step = 3;
            // Refused before anything is dropped or written: the last projection stays as it was.
            if (const std::optional<QString> missing = ComponentTheProjectionCannotUse(components, window.associationID())) {
                ShowRefusal(*missing);
                return false;
            }
            step = 1;
            CreateReserveOutput(gstrFiscalYear);
            step = 3;
            db::Recordset study = gcnData.OpenRecordset(
                QStringLiteral("SELECT * FROM [%1] WHERE AssociationID = ? ORDER BY Sequence").arg(components),
                {window.associationID()});
            window.replaceReserveStudy(study);
            gcnData.BeginTrans();
            engine::YearValues total{};
            int added = 0;
            QVariantList row;
            const FieldAt idField(study, QStringLiteral("ID")), sequenceField(study, QStringLiteral("Sequence")),
                remainField(study, QStringLiteral("EstRemainYears")), costField(study, QStringLiteral("EstReplacementCost")),
                usefulField(study, QStringLiteral("EstUsefulYears"));
            ComponentRows rows(row);
            try {
                for (; !study.eof(); study.MoveNext()) {
                    const std::int32_t id = vb::CLng(idField(study));
                    const short sequence = vb::CInt(sequenceField(study));
                    const int remain = vb::CInt(remainField(study));
                    engine::YearValues years{};
                    // Only a component replaced within the 30 years needs its cost and useful years.
                    if (remain >= 0 && remain < engine::kProjectionYears) {
                        const vb::Currency cost = vb::CCur(costField(study));
                        const int useful = vb::CInt(usefulField(study));
                        try {
                            years = engine::ComponentYears(cost, remain, useful, costRate);
                        } catch (const vb::VBError& e) {
                            engine::ReportProjectionError(QStringLiteral("Module1:CalculateCurrentCost"), e);
                        }
                    }
                    rows.add(id, sequence, fields->units, years);
                    for (int y = 1; y <= engine::kProjectionYears; ++y) total[y] -= years[y];
                    ++added;
                }
                rows.flush();
            } catch (...) {
                // The rows before a failing component are in the table when its failure is handled.
                rows.flush();
                throw;
            }
            step = 4;
            if (added > 0) AddOutputRow(row, ReserveOutputTotalExpenditures, 1, 1, fields->units, total);
            gcnData.CommitTrans();
        }

        step = 7;
        db::Recordset expenditures = gcnData.OpenRecordset(
            QStringLiteral("SELECT * FROM ReserveOutput WHERE [Type] = 2"));
        if (!expenditures.eof())
            for (int y = 1; y <= engine::kProjectionYears; ++y)
                in.totalExpenditures[y] = expenditures.currency(engine::YearColumnNames()[y]);
        expenditures.Close();
        for (int y = 1; y <= engine::kProjectionYears; ++y)
            gcurProjection[ReserveOutputTotalExpenditures][y] = in.totalExpenditures[y];

        step = 11;
        in.monthlyExpense = engine::ProjectionMonthlyExpense(fields->expenseYear);
        engine::ProjectExpenses(in, gcurProjection);
        step = 12;
        engine::ProjectDues(in, gcurProjection);
        step = 5;
        engine::ProjectContributions(gcurProjection);
        step = 6;
        engine::ProjectBalances(in, gcurProjection);

        if (!monthlyDues) {
            struct Summary { short step; ReserveOutputType kind; };
            static constexpr Summary summaries[] = {
                {9, ReserveOutputEndingBalance},  {13, ReserveOutputYearlyExpenses},
                {14, ReserveOutputAnnualProvision}, {15, ReserveOutputContribution},
                {16, ReserveOutputInterest},      {8, ReserveOutputStartingBalance},
            };
            QVariantList row;
            gcnData.BeginTrans();
            for (const Summary& s : summaries) {
                step = s.step;
                AddOutputRow(row, s.kind, 1, 1, fields->units, gcurProjection[s.kind]);
            }
            gcnData.CommitTrans();
        }

        if (!skipFunding) {
            step = 10;
            gintReturn = CreatePercentFunded(gstrFiscalYear);
        }
        return true;
    } catch (const ProjectionWriteFailure&) {
        // Raised by a routine called here, which has told nothing yet: the caller does.
        keepWritten.rollBack();
        clearProjection();
        throw;
    } catch (const ProjectionTooLarge&) {
        // Told already: the request stops as after a refused input.
        keepWritten.rollBack();
        clearProjection();
        return false;
    } catch (const vb::VBError& e) {
        if (e.number() == vb::errOverflow) {
            WriteLog(QStringLiteral("Module1:rtnGenerate:") + QString::number(step) +
                     QStringLiteral(": the projection's figures are too large: ") + e.description());
            keepWritten.rollBack();
            clearProjection();
            engine::TellProjectionTooLarge();
            return false;
        }
        if (step == 3 && e.description().contains(QLatin1String("duplicate values"), Qt::CaseInsensitive)) {
            clearProjection();
            gstrMsgText = DuplicateSequenceText();
            gintReturn = short(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
            return false;
        }
        if (IsOutsideWriteFailure(e)) {
            keepWritten.rollBack();
            clearProjection();
            throw ProjectionWriteFailure{e};
        }
        ReportUnexpectedError(QStringLiteral("Module1:rtnGenerate:") + QString::number(step), e);
    }
}
