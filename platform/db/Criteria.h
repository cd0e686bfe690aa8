#pragma once
// The criteria of Recordset::Find and Recordset::Filter, evaluated in memory on a row:
//   Field op value, with op = < > <= >= <> or LIKE; Field IS [NOT] NULL; joined by AND/OR/NOT and
//   parentheses. Values: 'text' or "text", #date#, numbers, True/False, Null. Text compares without regard
//   to case; LIKE is Jet's (* or % any run, ? or _ one character, # one digit, [a-c] [!a-c] classes); a
//   pattern Jet refuses makes the criteria invalid.
// A comparison with a Null field is false.
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace db {

class Criteria {
public:
    // Raises 3001-like error 0x80040E14 ("criteria ... are not valid") for text it cannot read.
    explicit Criteria(const QString& text);
    ~Criteria();
    Criteria(Criteria&&) noexcept;
    Criteria& operator=(Criteria&&) noexcept;
    // Field names the criteria use (as written).
    QStringList fields() const;
    // `field` returns the value of a field by name; it raises for unknown names.
    bool matches(const std::function<QVariant(const QString&)>& field) const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
};

// Jet's LIKE, case-insensitive. "[]" stands for no character; a pattern Jet refuses (a range such as "[z-a]"
// whose ends are in descending order) raises error 0x80040E14 "Invalid pattern string ...".
bool JetLike(const QString& text, const QString& pattern);
// Raises that error for a pattern JetLike refuses.
void CheckLikePattern(const QString& pattern);
// Compares two values as the criteria do: numbers as numbers, dates as dates, text without case;
// returns <0, 0, >0.
int CompareValues(const QVariant& a, const QVariant& b);

} // namespace db
