#include "main_window/StoredValueDisplay.h"
#include "main_window/FieldNumbers.h"
#include "main_window/FieldRanges.h"

#include "shell/RecordModeSlots.h"
#include "shell/shell.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/Currency.h"
#include "platform/vb/Format.h"
#include "platform/vb/TypedText.h"
#include "platform/vb/VBError.h"
#include "platform/forms/WriteText.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace main_window {

namespace {

const QString MoneyFormat = QStringLiteral("$#,##0.00;($#,##0.00)");
constexpr char kMarked[] = "rsOutOfRange";

bool isSkippedFieldError(const vb::VBError& e)
{
    return e.number() == vb::errInvalidUseOfNull || e.number() == vb::errItemNotFound || e.number() == 3251;
}

// A value that the formatting cannot take (a date that is no date, a number beyond its kind).
bool isUnshowableError(const vb::VBError& e)
{
    return e.number() == vb::errTypeMismatch || e.number() == vb::errOverflow;
}

QString captionOf(const QLineEdit* field)
{
    if (field->parentWidget())
        for (const QLabel* label : field->parentWidget()->findChildren<QLabel*>())
            if (label->buddy() == field) {
                QString caption = label->text();
                if (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
                return caption.remove(QLatin1Char('&'));
            }
    return field->objectName();
}

QString tabName(std::int16_t tab)
{
    switch (tab) {
    case 0: return QStringLiteral("Reserve Summary");
    case 1: return QStringLiteral("Reserve Detail");
    case 2: return QStringLiteral("Expense Items");
    default: return QStringLiteral("Dues Calculator");
    }
}

// The window's one timer for the status text, so that a display's text never outlives the next display.
QTimer* noteTimer(QWidget* window)
{
    static const QString name = QStringLiteral("rsStoredValueNote");
    if (auto* timer = window->findChild<QTimer*>(name, Qt::FindDirectChildrenOnly)) return timer;
    auto* timer = new QTimer(window);
    timer->setObjectName(name);
    timer->setSingleShot(true);
    timer->setInterval(0);
    // Written once the displaying command has written its own text, and once more a second later: a display
    // at start-up is followed by the window's activation, which writes its own status texts.
    QObject::connect(timer, &QTimer::timeout, window, [window, timer] {
        SetStatusMessage(window, timer->property("text").toString());
        if (timer->interval() == 0) {
            timer->setInterval(1000);
            timer->start();
        }
    });
    return timer;
}

} // namespace

StoredValueDisplay::StoredValueDisplay(QWidget* window, std::int16_t tab) : m_window(window), m_tab(tab)
{
    noteTimer(window)->stop();
    for (QLineEdit* field : window->findChildren<QLineEdit*>())
        if (field->property(kMarked).toBool()) {
            field->setPlaceholderText(QString());
            field->setProperty(kMarked, false);
        }
}

StoredValueDisplay::~StoredValueDisplay()
{
    if (m_unshown.isEmpty() || !m_window) return;
    const auto slot = std::size_t(m_tab);
    const QString record = slot < glngRecordPosition.size()
                               ? QStringLiteral(" record %1 of %2").arg(glngRecordPosition[slot]).arg(glngRecordCount[slot])
                               : QString();
    const QString text = QStringLiteral("Stored value cannot be shown: ") + m_unshown.join(QStringLiteral(", ")) +
                         QStringLiteral(" of ") + tabName(m_tab) + record;
    // Every command that displays a record writes its position text after the display; this comes after it.
    QTimer* timer = noteTimer(m_window);
    timer->setProperty("text", text);
    timer->setInterval(0);
    timer->start();
}

void StoredValueDisplay::refuse(QLineEdit* field, bool outOfRange)
{
    field->clear();
    if (outOfRange) {
        field->setPlaceholderText(OutOfRangeText);
        field->setProperty(kMarked, true);
    }
    m_unshown.append(captionOf(field));
}

void StoredValueDisplay::put(QLineEdit* field, const db::Recordset& rs, const QString& column, const QString& pattern)
{
    ForgetShownValue(field);
    try {
        const QVariant value = rs.value(column);
        if (vb::IsNull(value)) return;
        const db::ColumnType type = rs.FieldType(column);
        if (!InColumnRange(value, type)) return refuse(field, type != db::ColumnType::DateTime);
        QString text;
        try {
            // Dates and numbers in the desktop's notation, so that what is shown reads back as the stored value.
            if (type == db::ColumnType::DateTime) text = vb::ShownDate(vb::CDate(value).date());
            else if (value.typeId() == QMetaType::QString) text = pattern.isEmpty() ? vb::CStr(value) : vb::Format(value, pattern);
            else text = vb::ShownNumber(pattern.isEmpty() ? vb::CStr(value) : vb::Format(value, pattern));
        } catch (const vb::VBError& e) {
            if (!isUnshowableError(e)) throw;
            return refuse(field, type != db::ColumnType::DateTime);
        }
        vb::WriteText(field, text);
        RememberShownValue(field, value);
    } catch (const vb::VBError& e) {
        if (!isSkippedFieldError(e)) throw;
    }
}

void StoredValueDisplay::putMoney(QLineEdit* field, const db::Recordset& rs, const QString& column)
{
    ForgetShownValue(field);
    try {
        if (rs.isNull(column)) return;
        vb::Currency money;
        try {
            money = rs.currency(column);
        } catch (const vb::VBError& e) {
            if (!isUnshowableError(e)) throw;
            return refuse(field, true);
        }
        vb::WriteText(field, vb::ShownNumber(vb::Format(QVariant::fromValue(money), MoneyFormat)));
        RememberShownValue(field, QVariant::fromValue(money));
    } catch (const vb::VBError& e) {
        if (!isSkippedFieldError(e)) throw;
    }
}

} // namespace main_window
