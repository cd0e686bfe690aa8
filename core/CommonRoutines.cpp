#include "core/CommonRoutines.h"
#include "core/core.h"

#include "shell/shell.h"

#include "platform/forms/Form.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/TypedText.h"
#include "platform/vb/VBError.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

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
    // A field's text is read as the user typed it, in the desktop's separators; a value that is a number
    // already reads in the program's own form. A separator that could change the value ("3,5" where the
    // decimal point is ".") makes the text no number rather than another one.
    const bool typed = value.typeId() == QMetaType::QString;
    const std::optional<vb::TypedNumber> number =
        vb::ReadTypedNumber(typed ? text : vb::CStr(value), typed ? QLocale::system() : QLocale::c());
    if (!number) return QString();
    return number->plainText();
}

QVariant ValidateDate(QVariant& value)
{
    try {
        const QString text = vb::IsNull(value) ? QString() : vb::CStr(value);
        const bool typed = !vb::IsNull(value) && value.typeId() == QMetaType::QString;
        if (typed ? !vb::HasDateSeparator(text) : vb::IsNull(value)) {
            value = QString(QLatin1String(""));
            SetStatusMessage(vb::Form::activeForm(), QStringLiteral("Invalid Date Entered.  Please try again."));
        }
        // A date value is a date; a text is read in the desktop's order of day and month, and the date is
        // given back in the form the fields show, which reads back as the same date.
        std::optional<QDate> date;
        if (!typed && vb::IsDate(value)) date = vb::CDate(value).date();
        else if (typed) date = vb::ReadTypedDate(vb::CStr(value));
        if (date) {
            gintReturn = 0;
            return vb::ShownDate(*date);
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
