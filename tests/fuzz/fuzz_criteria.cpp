// The criteria of Find and Filter on any text, matched against a row whose every field holds the second text:
// text it cannot read raises its error; nothing else may happen.
#include "FuzzInput.h"

#include "platform/db/Criteria.h"
#include "platform/vb/VBError.h"

#include <QDateTime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    const auto [criteria, value] = fuzz::twoTexts(data, size);
    try {
        const db::Criteria c(criteria);
        (void)c.fields();
        for (const QVariant& field : {QVariant(value), QVariant(42), QVariant(-1.5), QVariant(),
                                      QVariant(QDateTime(QDate(2011, 12, 31), QTime(0, 0)))})
            (void)c.matches([&field](const QString&) { return field; });
    } catch (const vb::VBError&) {
    }
    try {
        (void)db::JetLike(value, criteria);
        (void)db::CompareValues(QVariant(criteria), QVariant(value));
    } catch (const vb::VBError&) {
    }
    return 0;
}
