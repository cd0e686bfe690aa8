/*
 * Turns the text of a search condition into a tree once, then tests any number of records against
 * it. The constructor tokenizes the text and a recursive-descent parser builds the nodes, raising
 * a syntax error for anything it cannot read, so a constructed object holds a complete tree.
 * Testing walks that tree and asks the caller's callback for each field value it needs, which
 * keeps this code independent of where records come from. The value comparison and the pattern
 * match that the walk uses can also be called on their own.
 */
#include "platform/db/Criteria.h"

#include "platform/db/Errors.h"
#include "platform/db/JetStatements.h"
#include "platform/db/SqlTokens.h"

#include <QDateTime>
#include <QRegularExpression>

namespace db {

using sql::Kind;

// One condition or connective. And and Or use both children, Not only the left one; the other
// kinds are leaves with a field. An invalid value stands for the literal Null.
struct Criteria::Node {
    enum Op { And, Or, Not, Compare, IsNull, IsNotNull, Like } op = Compare;
    std::unique_ptr<Node> left, right;
    QString field;
    QString comparison; // = <> < > <= >=
    QVariant value;
};

namespace {

[[noreturn]] void invalid(const QString& text)
{
    RaiseDb(errSyntax, QStringLiteral("The criteria '%1' are not valid.").arg(text));
}

class Parser {
public:
    Parser(const QList<sql::Node>& tokens, const QString& text) : m_text(text)
    {
        // Without the blanks, the token after m_i is the next one that matters. Only this level is
        // filtered; a group's children are filtered by the parser made for them.
        for (const auto& t : tokens)
            if (!t.is(Kind::Space)) m_t.append(t);
    }

    std::unique_ptr<Criteria::Node> parseAll()
    {
        auto n = expr();
        // Tokens left over mean two conditions without a connective, as in "A = 1 B = 2".
        if (m_i != m_t.size()) invalid(m_text);
        return n;
    }

private:
    bool atWord(const char* w) const { return m_i < m_t.size() && m_t[m_i].isWord(w); }

    // Lowest level of precedence: each side is a whole AND chain, so "A = 1 OR B = 2 AND C = 3"
    // becomes Or(A, And(B, C)). Repeated ORs nest to the left.
    std::unique_ptr<Criteria::Node> expr()
    {
        auto l = term();
        while (atWord("OR")) {
            ++m_i;
            auto n = std::make_unique<Criteria::Node>();
            n->op = Criteria::Node::Or;
            n->left = std::move(l);
            n->right = term();
            l = std::move(n);
        }
        return l;
    }

    std::unique_ptr<Criteria::Node> term()
    {
        auto l = factor();
        while (atWord("AND")) {
            ++m_i;
            auto n = std::make_unique<Criteria::Node>();
            n->op = Criteria::Node::And;
            n->left = std::move(l);
            n->right = factor();
            l = std::move(n);
        }
        return l;
    }

    std::unique_ptr<Criteria::Node> factor()
    {
        if (m_i >= m_t.size()) invalid(m_text);
        if (atWord("NOT")) {
            ++m_i;
            auto n = std::make_unique<Criteria::Node>();
            n->op = Criteria::Node::Not;
            // NOT takes a single factor, so it binds tighter than AND: "NOT A = 1 AND B = 2"
            // negates only the first condition.
            n->left = factor();
            return n;
        }
        if (m_t[m_i].is(Kind::Group)) {
            // The parentheses hold a full expression of their own. An empty pair is refused, since
            // the inner parser finds no factor; the message still quotes the whole text.
            Parser inner(m_t[m_i].children, m_text);
            ++m_i;
            return inner.parseAll();
        }
        auto n = std::make_unique<Criteria::Node>();
        const auto& f = m_t[m_i];
        if (!(f.is(Kind::Word) || f.is(Kind::Bracketed) || f.is(Kind::Backticked))) invalid(m_text);
        n->field = f.text;
        ++m_i;
        // A qualified name (t.Field) uses the field name.
        while (m_i + 1 < m_t.size() && m_t[m_i].is(Kind::Dot)) {
            n->field = m_t[m_i + 1].text;
            m_i += 2;
        }
        if (m_i >= m_t.size()) invalid(m_text);
        if (atWord("IS")) {
            ++m_i;
            bool negate = false;
            if (atWord("NOT")) { negate = true; ++m_i; }
            if (!atWord("NULL")) invalid(m_text);
            ++m_i;
            n->op = negate ? Criteria::Node::IsNotNull : Criteria::Node::IsNull;
            return n;
        }
        if (atWord("LIKE")) {
            ++m_i;
            n->op = Criteria::Node::Like;
            n->value = literal();
            // A pattern Jet refuses is refused with the criteria, not found to match nothing later.
            if (n->value.isValid()) CheckLikePattern(n->value.toString());
            return n;
        }
        if (!m_t[m_i].is(Kind::Op)) invalid(m_text);
        n->comparison = m_t[m_i].text;
        ++m_i;
        n->value = literal();
        if (!n->value.isValid()) {
            // "Field = Null" finds nothing, as in Jet; "Field <> Null" likewise.
            n->op = Criteria::Node::Compare;
        }
        return n;
    }

    // Reads one constant with an optional sign and moves past it. Null comes back as an invalid
    // QVariant, which the callers store and evaluate treats as matching nothing.
    QVariant literal()
    {
        if (m_i >= m_t.size()) invalid(m_text);
        QString lit;
        // The sign is a token of its own, so it is put back in front of the number before
        // conversion: "-" and "5" become "-5".
        if (m_t[m_i].is(Kind::Op) && (m_t[m_i].text == QLatin1String("-") || m_t[m_i].text == QLatin1String("+"))) {
            lit = m_t[m_i].text;
            ++m_i;
            if (m_i >= m_t.size()) invalid(m_text);
        }
        const auto& t = m_t[m_i];
        ++m_i;
        if (t.isWord("NULL")) return {};
        if (!(t.is(Kind::String) || t.is(Kind::DQuoted) || t.is(Kind::Number) || t.is(Kind::Date) ||
              t.isWord("TRUE") || t.isWord("FALSE")))
            invalid(m_text);
        const QVariant v = JetLiteralValue(lit + sql::render(t));
        // An unreadable date must be refused here, because an invalid value would otherwise pass
        // for Null.
        if (t.is(Kind::Date) && !v.isValid()) invalid(m_text);
        if (t.isWord("TRUE")) return true;
        if (t.isWord("FALSE")) return false;
        return v;
    }

    QList<sql::Node> m_t;
    qsizetype m_i = 0;
    QString m_text;
};

// Booleans count as numbers, so that a Yes/No value can be compared with a numeric one.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

double number(const QVariant& v)
{
    // True is -1 in Jet, so a field holding -1 equals True.
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1.0 : 0.0;
    return v.toDouble();
}

// And and Or stop as soon as the left side decides, so the callback may not be asked for every
// field that fields() lists.
bool evaluate(const Criteria::Node& n, const std::function<QVariant(const QString&)>& field)
{
    switch (n.op) {
    case Criteria::Node::And: return evaluate(*n.left, field) && evaluate(*n.right, field);
    case Criteria::Node::Or: return evaluate(*n.left, field) || evaluate(*n.right, field);
    case Criteria::Node::Not: return !evaluate(*n.left, field);
    case Criteria::Node::IsNull: { const QVariant v = field(n.field); return !v.isValid() || v.isNull(); }
    case Criteria::Node::IsNotNull: { const QVariant v = field(n.field); return v.isValid() && !v.isNull(); }
    case Criteria::Node::Like: {
        const QVariant v = field(n.field);
        if (!v.isValid() || v.isNull() || !n.value.isValid()) return false;
        return JetLike(v.toString(), n.value.toString());
    }
    case Criteria::Node::Compare: {
        const QVariant v = field(n.field);
        // A Null on either side makes the comparison false whatever the operator, "<>" included.
        if (!v.isValid() || v.isNull() || !n.value.isValid()) return false;
        const int c = CompareValues(v, n.value);
        const QString& op = n.comparison;
        if (op == QLatin1String("=")) return c == 0;
        if (op == QLatin1String("<>")) return c != 0;
        if (op == QLatin1String("<")) return c < 0;
        if (op == QLatin1String(">")) return c > 0;
        if (op == QLatin1String("<=")) return c <= 0;
        if (op == QLatin1String(">=")) return c >= 0;
        return false;
    }
    }
    return false;
}

// Gathers names from left to right as they stand in the text, and keeps repeats: "A = 1 OR A = 2"
// gives A twice. The null check ends the walk below leaves and on the unused right side of Not.
void collect(const Criteria::Node* n, QStringList& out)
{
    if (!n) return;
    if (!n->field.isEmpty()) out << n->field;
    collect(n->left.get(), out);
    collect(n->right.get(), out);
}

} // namespace

Criteria::Criteria(const QString& text)
{
    // Blank criteria are an error, not a condition that every record meets.
    if (text.trimmed().isEmpty()) invalid(text);
    Parser p(sql::parse(text), text);
    m_root = p.parseAll();
}

// Defaulted here because Node is complete only in this file, and deleting a tree needs the
// complete type.
Criteria::~Criteria() = default;
Criteria::Criteria(Criteria&&) noexcept = default;
Criteria& Criteria::operator=(Criteria&&) noexcept = default;

QStringList Criteria::fields() const
{
    QStringList out;
    collect(m_root.get(), out);
    return out;
}

bool Criteria::matches(const std::function<QVariant(const QString&)>& field) const
{
    return evaluate(*m_root, field);
}

// Only the sign of the result has a meaning. The kinds are tried in order: dates if either side is
// one, then numbers, then text without regard to case.
int CompareValues(const QVariant& a, const QVariant& b)
{
    const bool aDate = a.typeId() == QMetaType::QDateTime || a.typeId() == QMetaType::QDate;
    const bool bDate = b.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDate;
    if (aDate || bDate) {
        // A date without a time counts as midnight, so it equals a date and time at 00:00 of that
        // day.
        const QDateTime x = a.typeId() == QMetaType::QDate ? QDateTime(a.toDate(), QTime(0, 0)) : a.toDateTime();
        const QDateTime y = b.typeId() == QMetaType::QDate ? QDateTime(b.toDate(), QTime(0, 0)) : b.toDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // One numeric side is enough: the text "10" is above the number 9, while the texts "10" and
    // "9" compare as text and "10" comes first. Text that is no number, such as "abc" against 5,
    // falls through to the text comparison.
    if (isNumber(a) || isNumber(b)) {
        bool ok1 = true, ok2 = true;
        const double x = isNumber(a) ? number(a) : a.toString().trimmed().toDouble(&ok1);
        const double y = isNumber(b) ? number(b) : b.toString().trimmed().toDouble(&ok2);
        if (ok1 && ok2) return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

namespace {

[[noreturn]] void invalidPattern(const QString& pattern, const QString& why)
{
    RaiseDb(errSyntax, QStringLiteral("Invalid pattern string '%1': %2.").arg(pattern, why));
}

// A character class of Jet's pattern ("a-c", "!0-9", "-x") as a class of the regular expression; empty text
// for the empty class "[]", which stands for no character at all.
QString characterClass(const QString& pattern, QString body)
{
    if (body.isEmpty()) return {};
    const bool negate = body.startsWith(u'!');
    if (negate) body = body.mid(1);
    // "[!]" excludes nothing: any one character.
    if (body.isEmpty()) return QStringLiteral("(?s:.)");
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        // Each step takes a range of three characters or a single one. For "a-cx" the first step
        // writes a-c and moves to x; for "-x" both characters are written singly, with the "-"
        // escaped.
        const QChar first = body[i];
        // A "-" at either end of the class is itself.
        if (i + 2 < body.size() && body[i + 1] == u'-') {
            const QChar last = body[i + 2];
            // Letters compare without case, as the pattern matches.
            const QString from = QString(first).toCaseFolded(), to = QString(last).toCaseFolded();
            // Unfolded, "a-Z" would run from code 97 down to 90; folded it is a-z. A range such as
            // "z-a" is still backwards and is refused.
            if (from > to)
                invalidPattern(pattern, QStringLiteral("the range '%1-%2' runs from a higher to a lower character")
                                            .arg(first)
                                            .arg(last));
            out += QRegularExpression::escape(from) + QLatin1Char('-') + QRegularExpression::escape(to);
            i += 2;
        } else {
            out += QRegularExpression::escape(QString(first));
        }
    }
    return QLatin1Char('[') + (negate ? QStringLiteral("^") : QString()) + out + QLatin1Char(']');
}

// Translates the pattern piece by piece: "A*[!0-9]" becomes ^A.*[^0-9]$. The anchors keep "b*"
// from matching "abc", and the options make letters match in either case and let wildcards cross
// line breaks.
QRegularExpression likeExpression(const QString& pattern)
{
    QString re = QStringLiteral("^");
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'*' || c == u'%') re += QLatin1String(".*");
        else if (c == u'?' || c == u'_') re += QLatin1Char('.');
        else if (c == u'#') re += QLatin1String("[0-9]");
        else if (c == u'[') {
            const qsizetype close = pattern.indexOf(u']', i + 1);
            // A "[" that is never closed stands for itself.
            if (close < 0) { re += QLatin1String("\\["); continue; }
            re += characterClass(pattern, pattern.mid(i + 1, close - i - 1));
            // Stops on the "]", which the loop's own step then passes. A class ends at the first
            // "]", so "[[]" is a class holding only "[" and matches that character.
            i = close;
        } else {
            re += QRegularExpression::escape(QString(c));
        }
    }
    re += QLatin1Char('$');
    QRegularExpression rx(re, QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Whatever is left that the expression engine refuses is told the same way, never matched as nothing.
    if (!rx.isValid()) invalidPattern(pattern, rx.errorString());
    return rx;
}

} // namespace

// Builds the expression only for the error it may raise, so a bad pattern is reported before any
// record is tested.
void CheckLikePattern(const QString& pattern) { (void)likeExpression(pattern); }

// The expression is built anew on each call, so a pattern that cannot be translated raises here
// too instead of returning false.
bool JetLike(const QString& text, const QString& pattern)
{
    return likeExpression(pattern).match(text).hasMatch();
}

} // namespace db
