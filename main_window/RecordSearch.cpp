/*
 * Turns what the user typed into a criterion and walks a recordset until a row meets it.
 * MakeSearchCriterion checks and converts the text, FindRecordForward moves the recordset, and
 * matches() decides row by row in memory. text() writes the same criterion in SQL form, so a
 * change to how one kind compares has to be made in both text() and matches().
 */
#include "main_window/RecordSearch.h"

#include "data/data.h"

#include "platform/db/Criteria.h"
#include "platform/db/Recordset.h"
#include "platform/vb/TypedText.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

QString wildcard() { return gvarSQLWildcard.toString(); }

// The search text as a pattern: the wildcard any run of characters, every other character itself, letter
// case ignored.
QRegularExpression patternOf(const QString& text, bool anchoredStart, bool anchoredEnd)
{
    const QString any = wildcard();
    // Splitting on an empty wildcard would cut the text between all its characters, so the text
    // then stays one piece. With "%", "ro%f" becomes "ro.*f" and finds "Roof".
    const QStringList pieces = any.isEmpty() ? QStringList{text} : text.split(any);
    QStringList escaped;
    // Escaping makes characters such as brackets and dots in "Roof (flat)" match only themselves.
    for (const QString& piece : pieces) escaped.append(QRegularExpression::escape(piece));
    QString re = escaped.join(QStringLiteral(".*"));
    if (anchoredStart) re.prepend(QLatin1Char('^'));
    if (anchoredEnd) re.append(QLatin1Char('$'));
    return QRegularExpression(re, QRegularExpression::CaseInsensitiveOption |
                                      QRegularExpression::DotMatchesEverythingOption |
                                      QRegularExpression::UseUnicodePropertiesOption);
}

// The first test is needed because every text contains the empty string.
bool hasWildcard(const QString& text) { return !wildcard().isEmpty() && text.contains(wildcard()); }

QString quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

} // namespace

QString SearchCriterion::text() const
{
    switch (kind) {
    case Kind::EqualsNumber:
        // Seventeen digits are enough to give back the same double, and the C locale keeps the
        // decimal point whatever the desktop uses.
        return field + QStringLiteral(" = ") + QLocale::c().toString(value.toDouble(), 'g', 17);
    case Kind::Contains:
        return field + QStringLiteral(" LIKE ") + quoted(wildcard() + value.toString() + wildcard());
    case Kind::AtLeast:
        if (hasWildcard(value.toString()))
            return field + QStringLiteral(" LIKE ") + quoted(value.toString() + wildcard());
        return field + QStringLiteral(" >= ") + quoted(value.toString());
    }
    return {};
}

bool SearchCriterion::matches(const QVariant& columnValue) const
{
    // Checked before any conversion, so that a Null cannot pass for 0 or for an empty text.
    if (!columnValue.isValid() || columnValue.isNull()) return false;
    const QString search = value.toString();
    switch (kind) {
    case Kind::EqualsNumber: {
        bool ok = false;
        const double number = columnValue.toDouble(&ok);
        // A column value that is no number never matches; the comparison is exact, without a
        // tolerance.
        return ok && number == value.toDouble();
    }
    case Kind::Contains:
        return patternOf(search, false, false).match(columnValue.toString()).hasMatch();
    case Kind::AtLeast:
        // Anchored at the start only, which corresponds to the wildcard text() adds at the end:
        // "Ro%f" accepts "Roof tiles" but not "Flat roof".
        if (hasWildcard(search)) return patternOf(search, true, false).match(columnValue.toString()).hasMatch();
        return db::CompareValues(columnValue.toString(), search) >= 0;
    }
    return false;
}

std::optional<SearchCriterion> MakeSearchCriterion(const QString& field, SearchCriterion::Kind kind,
                                                   const QString& searchText)
{
    SearchCriterion criterion{field, kind, searchText};
    if (kind == SearchCriterion::Kind::EqualsNumber) {
        // Typed like any number of a field: in the desktop's separators.
        const std::optional<vb::TypedNumber> typed = vb::ReadTypedNumber(searchText);
        // A percentage is refused as well as text that is no number.
        if (!typed || typed->percent) return std::nullopt;
        bool ok = false;
        const double number = QLocale::c().toDouble(typed->plainText(), &ok);
        if (!ok) return std::nullopt;
        // Replaces the typed text with the double, which text() and matches() expect for this
        // kind.
        criterion.value = number;
    }
    return criterion;
}

bool FindRecordForward(db::Recordset& recordset, const SearchCriterion& criterion, bool fromFirst)
{
    if (recordset.eof() && recordset.bof()) return false; // no row at all
    if (fromFirst) {
        // Starting on the first row includes it in the search; the other branch steps off the
        // current row, so a repeated search does not find the same row again.
        recordset.MoveFirst();
    } else if (!recordset.eof()) {
        recordset.MoveNext();
    }
    // A recordset already past its last row skips the loop and gives false, as the search does not
    // wrap round to the start.
    while (!recordset.eof()) {
        if (criterion.matches(recordset.value(criterion.field))) return true;
        recordset.MoveNext();
    }
    return false;
}
