#pragma once
// Finding a record of a recordset by a search criterion, in memory: the user's text is compared with the
// column's values and never becomes part of a statement, so any character (an apostrophe in "O'Hara") is
// an ordinary one. The SQL wildcard (gvarSQLWildcard, "%") in the text stands for any run of characters.
#include <QString>
#include <QVariant>
#include <optional>

namespace db {
class Recordset;
}

struct SearchCriterion {
    enum class Kind {
        EqualsNumber, // the column equals the text taken as a number
        Contains,     // the column contains the text anywhere
        AtLeast,      // the column is not less than the text (names in order), or starts with it when the
                      // text holds a wildcard
    };
    QString field;
    Kind kind = Kind::Contains;
    QVariant value; // a double for EqualsNumber, else the search text

    // The criterion as a readable criteria text ("Component LIKE '%roof%'"), quotes doubled.
    QString text() const;
    // Whether a column's value meets the criterion; Null meets none.
    bool matches(const QVariant& columnValue) const;
};

// The criterion for the text; nothing when the text cannot serve it (no number where one is needed).
std::optional<SearchCriterion> MakeSearchCriterion(const QString& field, SearchCriterion::Kind kind,
                                                   const QString& searchText);

// Searches forward, from the first row or from the row after the current one, for the first row meeting the
// criterion. Leaves the recordset on that row and returns true; returns false with the recordset after its
// last row when none does.
bool FindRecordForward(db::Recordset& recordset, const SearchCriterion& criterion, bool fromFirst);
