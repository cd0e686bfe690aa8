// The small handlers every data-entry field of the main window carries: typing (and on some fields a click)
// marks the tab as changed while it is modified or added, entering a field selects its text and shows its
// hint, Enter moves on like Tab, and leaving a field shows its text again in the field's display format or
// runs a calculator. Every field also reports its caption to assistive tools.
#include "main_window/FieldFormats.h"
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"

#include "core/core.h"
#include "shell/RecordModeSlots.h"
#include "shell/SetToolBar.h"
#include "shell/modFormControls.h"
#include "shell/shell.h"

#include "platform/forms/KeyPress.h"
#include "platform/vb/VBError.h"
#include "platform/forms/WriteText.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <functional>

using namespace main_window;

namespace {

enum class Focus { None, HintOnly, Selects };
enum class Enter { None, Field, Combo };
enum class Leave { None, Format, Contribution, YearNew, RemainingYears };

struct FieldHandlers {
    const char* name;
    bool changeMarks;  // Change marks the tab changed
    bool clickMarks;   // so does a click into the field
    Focus focus;
    const char* hint;
    Enter enter;
    Leave leave;
    FieldFormat format = FieldFormat::Money;  // for Leave::Format
};

// The family of handlers, tab by tab.
const FieldHandlers Fields[] = {
    {"txtFYEndingDate", true, false, Focus::Selects, "Please enter the Fiscal Year Ending Date", Enter::Field, Leave::Format, FieldFormat::Date},
    {"txtInflationRate", true, false, Focus::Selects, "Please enter the Est Annual Inflation Rate", Enter::Field, Leave::Format, FieldFormat::Percent},
    {"txtInflationDues", true, true, Focus::Selects, "Desired Annual Dues Increase", Enter::Field, Leave::Format, FieldFormat::Percent},
    {"txtInterestRate", true, false, Focus::Selects, "Please enter the Est Annual Interest Rate", Enter::Field, Leave::Format, FieldFormat::Percent},
    {"txtTaxRate", true, true, Focus::Selects, "Tax Rate on Interest Income", Enter::Field, Leave::Format, FieldFormat::Percent},
    {"txtReserveBalance", true, false, Focus::Selects, "Please enter the Current Reserve Balance", Enter::Field, Leave::Format, FieldFormat::Money},
    {"txtUnits", true, false, Focus::Selects, "Please enter the Number of Units in Complex", Enter::Field, Leave::Format, FieldFormat::Count},
    {"txtAnnualProvision", true, false, Focus::Selects, "Please enter the Estimated Annual Provision", Enter::Field, Leave::Format, FieldFormat::Money},
    {"txtLastUpdate0", false, false, Focus::HintOnly, "Date of Last Update", Enter::None, Leave::None},
    {"txtMonthlyDues", true, false, Focus::Selects, "Please enter the Monthly Association Fees per Unit", Enter::Field, Leave::Contribution},
    {"txtMonthlyExpenses", false, false, Focus::None, "", Enter::None, Leave::Contribution},
    // Its Change is the calculator's copy offer, wired with the calculators.
    {"txtReserveContribution", false, false, Focus::HintOnly, "Calculated Annual Reserve Cont", Enter::Field, Leave::None},
    {"txtReserveYear", false, false, Focus::HintOnly, "Reserve Study Year", Enter::None, Leave::None},
    {"txtSequence", true, false, Focus::Selects, "Please enter the Display Sequence", Enter::Field, Leave::Format, FieldFormat::Whole},
    {"txtAccountNumber", true, false, Focus::Selects, "Please enter the Account Number", Enter::Field, Leave::Format, FieldFormat::PlainNumber},
    {"txtComponent", true, false, Focus::Selects, "Please enter the Component Description", Enter::Field, Leave::None},
    {"txtEstReplacementCost", true, false, Focus::Selects, "Please enter the Estimated Replacement Cost", Enter::Field, Leave::Format, FieldFormat::Money},
    {"txtYearNew", true, false, Focus::Selects, "Please enter the Year Component was New", Enter::Field, Leave::YearNew},
    {"txtEstUsefulYears", true, false, Focus::Selects, "Please enter the Estimated Useful Years", Enter::Field, Leave::RemainingYears},
    {"txtEstRemainYears", true, false, Focus::Selects, "Please enter the Estimated Years Remaining", Enter::Field, Leave::None},
    {"txtLastUpdate1", false, false, Focus::HintOnly, "Date of Last Update", Enter::None, Leave::None},
    {"txtExpenseYear", true, true, Focus::HintOnly, "Expense Year", Enter::Field, Leave::None},
    {"txtAccountNumberExpense", true, true, Focus::HintOnly, "Expense Account Number", Enter::Field, Leave::Format, FieldFormat::PlainNumberOrEmpty},
    {"txtExpenseItem", true, true, Focus::HintOnly, "Expense Description", Enter::Field, Leave::None},
    {"txtExpenseAmount", true, true, Focus::HintOnly, "Expense Amount", Enter::Field, Leave::None},
    {"cboUnits", true, true, Focus::Selects, "Frequency of Payment", Enter::Combo, Leave::None},
    {"txtLastUpdate2", false, false, Focus::HintOnly, "Date of Last Update", Enter::None, Leave::None},
    {"txtBeginningBalance", true, true, Focus::Selects, "Beginning Reserve Balance", Enter::Field, Leave::Format, FieldFormat::Money},
    {"txtMinReserveBalance", true, true, Focus::Selects, "Minimum Desired Balance", Enter::Field, Leave::Format, FieldFormat::Money},
    {"txtReserveBalanceLow", true, true, Focus::Selects, "Minimum Calculated Balance", Enter::Field, Leave::None},
    {"txtReserveBalanceHigh", true, true, Focus::Selects, "Maximum Calculated Balance", Enter::Field, Leave::None},
    {"txtAvgExpenses", true, true, Focus::Selects, "Average Mo Expenses/Unit", Enter::Field, Leave::Format, FieldFormat::Money},
    {"txtEstMoDues", true, true, Focus::Selects, "Estimated Monthly Dues", Enter::Field, Leave::Format, FieldFormat::Money},
};

// Focus, click and leave events of the fields, handed to the window by the field's row.
class FieldEvents : public QObject {
public:
    using Handler = std::function<void(const FieldHandlers&, QEvent::Type)>;
    FieldEvents(QObject* parent, Handler handler) : QObject(parent), m_handler(std::move(handler)) {}
    void watch(QWidget* field, const FieldHandlers* row)
    {
        m_rows.insert(field, row);
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::FocusIn && type != QEvent::FocusOut && type != QEvent::MouseButtonPress)
            return QObject::eventFilter(watched, event);
        const FieldHandlers* row = m_rows.value(watched);
        if (!row) return false;
        if (type != QEvent::MouseButtonPress) {
            // A message box or a menu taking the focus for a moment is neither leaving nor entering a field.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        }
        m_handler(*row, type);
        return false;
    }

private:
    QHash<QObject*, const FieldHandlers*> m_rows;
    Handler m_handler;
};

} // namespace

void MainMenu::connectFieldHandlers()
{
    // Every field is known to assistive tools by its caption.
    for (QLabel* caption : findChildren<QLabel*>())
        if (QWidget* field = caption->buddy()) field->setAccessibleName(caption->text());
    // The unit list stands after "per" behind the amount's caption; its hint names it.
    cboUnits->setAccessibleName(QStringLiteral("Frequency of Payment"));
    cboUnitsIncome->setAccessibleName(QStringLiteral("Frequency of Payment"));

    // Clicking a tab takes the focus first, so the field being left runs its handler before the tab changes.
    SSTab1->tabBar()->setFocusPolicy(Qt::StrongFocus);

    // Shown only while the dues are being estimated; their row keeps its place so the boxes do not move.
    for (QWidget* progress : {static_cast<QWidget*>(ProgressBar1), static_cast<QWidget*>(lblProgress)}) {
        QSizePolicy policy = progress->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        progress->setSizePolicy(policy);
        progress->setVisible(false);
    }

    auto* events = new FieldEvents(this, [this](const FieldHandlers& row, QEvent::Type type) {
        const QString name = QString::fromLatin1(row.name);
        try {
            switch (type) {
            case QEvent::MouseButtonPress:
                if (row.clickMarks) markFieldChanged();
                break;
            case QEvent::FocusIn:
                fieldGotFocus(name, row.focus == Focus::Selects, QString::fromLatin1(row.hint));
                break;
            case QEvent::FocusOut:
                switch (row.leave) {
                case Leave::None: break;
                case Leave::Format: fieldLostFocus(name, row.format); break;
                case Leave::Contribution:
                    CalculateAnnualContribution(false);
                    fieldLostFocus(name, FieldFormat::CleanedMoney);
                    break;
                case Leave::YearNew: txtYearNew_LostFocus(); break;
                case Leave::RemainingYears: CalculateRemainingYears(); break;
                }
                break;
            default: break;
            }
        } catch (const vb::VBError&) {
            const char* event = type == QEvent::FocusIn ? "_GotFocus" : type == QEvent::FocusOut ? "_LostFocus" : "_Click";
            ReportUnexpectedError(objectName() + QLatin1Char(':') + name + QLatin1String(event));
        }
    });

    for (const FieldHandlers& row : Fields) {
        QWidget* field = control(QString::fromLatin1(row.name)).widget();
        if (!field) continue;
        if (row.focus != Focus::None || row.leave != Leave::None || row.clickMarks) events->watch(field, &row);
        const QString name = QString::fromLatin1(row.name);
        const auto changed = [this, name] {
            try {
                markFieldChanged();
            } catch (const vb::VBError&) {
                ReportUnexpectedError(objectName() + QLatin1Char(':') + name + QStringLiteral("_Change"));
            }
        };
        if (auto* edit = qobject_cast<QLineEdit*>(field)) {
            if (row.changeMarks) connect(edit, &QLineEdit::textChanged, this, changed);
        } else if (auto* list = qobject_cast<QComboBox*>(field)) {
            // A pick in the list is its Click; its text is not editable.
            if (row.changeMarks || row.clickMarks) connect(list, &QComboBox::currentIndexChanged, this, changed);
        }
        if (row.enter == Enter::Field) {
            vb::OnKeyPress(field, [field](int& key) { HandleFieldKeyPress(key, vb::Control::of(field)); });
        } else if (row.enter == Enter::Combo) {
            vb::OnKeyPress(field, [field](int& key) { HandleComboKeyPress(vb::Control::of(field), key); });
        }
    }

    connect(txtReserveContribution, &QLineEdit::textChanged, this, [this] {
        try {
            txtReserveContribution_Change();
        } catch (const vb::VBError&) {
            ReportUnexpectedError(objectName() + QStringLiteral(":txtReserveContribution_Change"));
        }
    });
    connect(cmdCalculate, &QPushButton::clicked, this, [this] { CalculateAnnualContribution(); });
    connect(cmdCalculateDues, &QPushButton::clicked, this, [this] { cmdCalculateDues_Click(); });
}

void MainMenu::markFieldChanged()
{
    // The slot is that of the tab on show; text written by code while a tab is browsed or empty marks nothing.
    if (!isVisible() || m_codeWrites > 0) return;
    const std::int16_t mode = gintRecordMode[gintTabNumber];
    if (mode == RecordModeBrowse || mode == RecordModeEmpty) return;
    RefreshToolbar(*this, true, gintTabNumber);
}

void MainMenu::fieldGotFocus(const QString& name, bool selects, const QString& hint)
{
    if (!isVisible()) return;
    if (selects) {
        // After the focus change has settled: a click into the field would otherwise place the caret over it.
        if (auto* edit = find<QLineEdit>(name)) {
            QTimer::singleShot(0, edit, [edit] {
                if (edit->hasFocus()) edit->selectAll();
            });
        }
    }
    SetStatusMessage(this, hint);
}

void MainMenu::fieldLostFocus(const QString& name, FieldFormat format)
{
    if (!isVisible()) return;
    auto* edit = find<QLineEdit>(name);
    if (!edit) return;
    const QString shown = FormatFieldText(format, edit->text());
    // Showing the same value in the field's format is no change of the record.
    const CodeWrites writing(*this);
    if (shown != edit->text()) vb::WriteText(edit, shown);
}
