#include "core/CommonRoutines.h"
#include "core/core.h"

#include "shell/shell.h"

#include "platform/forms/Form.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/VBError.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

void SplitFields(const QString& text, QList<QString>& fields, short expectedCount, const QString& delimiter)
{
    const QChar d = delimiter.isEmpty() ? QChar() : delimiter.at(0);
    qsizetype index = 1;
    auto store = [&](const QString& field) {
        if (index >= fields.size()) vb::Raise(vb::errSubscriptOutOfRange);
        fields[index++] = field;
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!delimiter.isEmpty() && text.at(i) == d) {
            store(text.mid(start, i - start));
            start = i + 1;
        }
    }
    if (index == expectedCount) store(text.mid(start));
}

QString GetShortFilePath(const QString& path)
{
    try {
        if (!QFileInfo::exists(path)) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)) vb::Raise(vb::errPathNotFound);
        }
        return path;
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(QStringLiteral("GetShortFilePath:'") + path + QStringLiteral("'"), e);
    }
}

QVariant UnformatNumber(const QVariant& value, bool nullFlag)
{
    const QString text = value.isNull() ? QString() : value.toString();
    if (!value.isValid() || value.isNull() || text.isEmpty()) return nullFlag ? QVariant() : QVariant(short(0));
    const QString trimmed = text.trimmed();
    bool negative = trimmed.startsWith(QLatin1Char('(')) && trimmed.endsWith(QLatin1Char(')'));
    QString number;
    int points = 0;
    for (const QChar c : trimmed) {
        if (c.isDigit() && c.unicode() < 128) {
            number += c;
        } else if (c == QLatin1Char('.')) {
            number += c;
            ++points;
        } else if (c == QLatin1Char('-') && number.isEmpty()) {
            // A minus before the number ("-1250", "-$12.50", "$-12.50") makes it negative.
            negative = true;
        }
    }
    const bool hasDigit = std::any_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); });
    if (points > 1 || !hasDigit) return QString();
    return negative ? QLatin1Char('-') + number : number;
}

QVariant ValidateDate(QVariant& value)
{
    try {
        const QString text = vb::IsNull(value) ? QString() : vb::CStr(value);
        if (!text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('-')) && !text.contains(QLatin1Char(','))) {
            value = QString(QLatin1String(""));
            SetStatusMessage(vb::Form::activeForm(), QStringLiteral("Invalid Date Entered.  Please try again."));
        }
        if (vb::IsDate(value)) {
            gintReturn = 0;
            return vb::CDate(value).date().toString(QStringLiteral("MM/dd/yyyy"));
        }
    } catch (const vb::VBError&) {
        // A value that cannot be read as a date is simply no date.
    }
    gintReturn = -1;
    return QVariant();
}

std::int32_t NullToZero(const QVariant& value)
{
    if (vb::IsNull(value)) return 0;
    return vb::CLng(vb::Val(vb::CStr(value)));
}
