/*
 * Turns a Jet SQL statement into back-end SQL by parsing it into nodes, rewriting those nodes and
 * rendering them again. A Translator serves one statement: it works from the innermost parentheses
 * outwards, and on each level rewrites function calls, then words and literals, then runs joined
 * by &. What differs between back ends comes from the Dialect's virtual methods, whose base
 * versions here use double quotes, ISO dates, || and COALESCE. Rewritten text travels as Raw
 * nodes, so later passes do not read it as keywords or names again.
 */
#include "platform/db/Dialect.h"

#include "platform/db/Connection.h"
#include "platform/db/SqlTokens.h"

#include <QSet>

namespace db {

using sql::Kind;
using sql::Node;

namespace {

// Words that end an operand of &, so that a run covers one expression: in `a LIKE b & '*'` LIKE is
// a boundary, and just b and '*' are joined. Entries must be upper case, because the lookup
// converts the word to upper case first.
const QSet<QString>& operandBoundaryWords()
{
    static const QSet<QString> words = {
        QStringLiteral("AND"),    QStringLiteral("OR"),     QStringLiteral("NOT"),    QStringLiteral("AS"),
        QStringLiteral("FROM"),   QStringLiteral("WHERE"),  QStringLiteral("SELECT"), QStringLiteral("ORDER"),
        QStringLiteral("GROUP"),  QStringLiteral("BY"),     QStringLiteral("HAVING"), QStringLiteral("ON"),
        QStringLiteral("LIKE"),   QStringLiteral("BETWEEN"), QStringLiteral("IS"),    QStringLiteral("IN"),
        QStringLiteral("THEN"),   QStringLiteral("ELSE"),   QStringLiteral("WHEN"),   QStringLiteral("END"),
        QStringLiteral("INTO"),   QStringLiteral("VALUES"), QStringLiteral("SET"),    QStringLiteral("UNION"),
        QStringLiteral("JOIN"),   QStringLiteral("LEFT"),   QStringLiteral("RIGHT"),  QStringLiteral("INNER"),
        QStringLiteral("OUTER"),  QStringLiteral("DISTINCT"), QStringLiteral("ASC"),  QStringLiteral("DESC"),
        QStringLiteral("CASE"),   QStringLiteral("LIMIT"),  QStringLiteral("XOR"),
    };
    return words;
}

bool isComparison(const Node& n)
{
    static const QSet<QString> ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                      QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
    return n.is(Kind::Op) && ops.contains(n.text);
}

bool isOperandBoundary(const Node& n)
{
    // + and - are no boundaries, since arithmetic binds tighter than & in Jet: `a + 1 & b` has the
    // operands `a + 1` and `b`.
    if (n.is(Kind::Comma) || n.is(Kind::Semicolon) || isComparison(n)) return true;
    return n.is(Kind::Word) && operandBoundaryWords().contains(n.text.toUpper());
}

// Raw marks finished text: words() copies it unchanged and isOperandBoundary() does not take it
// for a keyword, so a column [Order] that has become a quoted name stays part of its operand.
Node raw(const QString& text) { return Node{Kind::Raw, text, {}}; }

QString sqlString(const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// The formats are tried in order and the first that fits wins; the month comes before the day in
// all of them. Other text gives an invalid value, which words() answers by writing the text as a
// string literal.
QDateTime parseJetDate(const QString& text)
{
    const QString t = text.simplified();
    static const char* formats[] = {
        "M/d/yyyy", "M/d/yyyy h:mm:ss AP", "M/d/yyyy h:mm AP", "M/d/yyyy H:mm:ss", "M/d/yyyy H:mm",
        "M/d/yy", "M-d-yyyy", "yyyy-M-d", "yyyy-M-d H:mm:ss", "yyyy-M-dTH:mm:ss", "yyyy/M/d",
    };
    for (const char* f : formats) {
        QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(t, QLatin1String(f));
            if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
        }
        if (dt.isValid()) {
            // Qt reads a two-digit year as 19xx: 1/2/25 comes out as 1925 and moves to 2025, while
            // 1/2/30 stays in 1930.
            if (QLatin1String(f) == QLatin1String("M/d/yy") && dt.date().year() < 1930)
                dt = dt.addYears(100); // two-digit years are 1930 to 2029
            return dt;
        }
    }
    // A time alone is placed on Jet's day zero, so #3:15:00 PM# becomes 1899-12-30 15:15:00.
    const QTime tm = QTime::fromString(t, QStringLiteral("h:mm:ss AP"));
    if (tm.isValid()) return QDateTime(QDate(1899, 12, 30), tm);
    return {};
}

// The translation of one list of nodes (one parenthesis level).
class Translator {
public:
    explicit Translator(const Dialect& d) : m_d(d) {}

    // Inner groups are finished first, so function() receives arguments already in back-end form,
    // and a TOP in a subquery puts its LIMIT inside that subquery's parentheses. functions() has
    // to see the names before words() turns some of them into quoted Raw text; concatenations()
    // comes last because it renders its operands to plain text.
    QList<Node> list(QList<Node> nodes)
    {
        for (Node& n : nodes)
            if (n.is(Kind::Group)) n.children = list(n.children);
        nodes = functions(nodes);
        nodes = words(nodes);
        nodes = concatenations(nodes);
        return nodes;
    }

private:
    QList<Node> functions(const QList<Node>& in)
    {
        QList<Node> out;
        for (qsizetype i = 0; i < in.size(); ++i) {
            const Node& n = in[i];
            if (n.is(Kind::Word)) {
                qsizetype j = i + 1;
                while (j < in.size() && in[j].is(Kind::Space)) ++j;
                // A name directly after a dot is a column (t.Left), never a function.
                const bool qualified = !out.isEmpty() && out.last().is(Kind::Dot);
                // Blanks between name and parenthesis are allowed. Words such as IN get here too;
                // they stay as written when function() returns an empty text.
                if (!qualified && j < in.size() && in[j].is(Kind::Group)) {
                    QStringList args;
                    const auto items = sql::splitByComma(in[j].children);
                    for (const auto& item : items) args << sql::render(sql::trimmed(item));
                    // Without this, `f()` would count as a call with one blank argument.
                    if (args.size() == 1 && args[0].isEmpty()) args.clear();
                    const QString rewritten = m_d.function(n.text.toLower(), args);
                    if (!rewritten.isEmpty()) {
                        out.append(raw(rewritten));
                        // Skips the group, whose content is now part of the rewritten call.
                        i = j;
                        continue;
                    }
                }
            }
            out.append(n);
        }
        return out;
    }

    QList<Node> words(const QList<Node>& in)
    {
        QList<Node> out;
        // Holds the TOP count until the level is done, as LIMIT has to follow the last clause.
        QString limit;
        for (qsizetype i = 0; i < in.size(); ++i) {
            const Node& n = in[i];
            switch (n.kind) {
            case Kind::Bracketed:
            case Kind::Backticked:
                out.append(raw(m_d.quoteIdentifier(n.text)));
                continue;
            case Kind::DQuoted:
                out.append(raw(sqlString(n.text)));
                continue;
            case Kind::Date: {
                const QDateTime dt = parseJetDate(n.text);
                out.append(dt.isValid() ? raw(m_d.dateLiteral(dt)) : raw(sqlString(n.text)));
                continue;
            }
            case Kind::Semicolon:
                // Statements are sent one at a time: a closing ";" is dropped.
                continue;
            case Kind::Word:
                break;
            default:
                out.append(n);
                continue;
            }
            const QString up = n.text.toUpper();
            const bool afterDot = !out.isEmpty() && out.last().is(Kind::Dot);
            // After a dot the word is a column name, so t.True does not become -1.
            if (!afterDot && up == QLatin1String("TRUE")) { out.append(raw(QStringLiteral("-1"))); continue; }
            if (!afterDot && up == QLatin1String("FALSE")) { out.append(raw(QStringLiteral("0"))); continue; }
            if (up == QLatin1String("DISTINCTROW")) { out.append(raw(QStringLiteral("DISTINCT"))); continue; }
            if (up == QLatin1String("DELETE")) {
                out.append(n);
                qsizetype j = i + 1;
                while (j < in.size() && in[j].is(Kind::Space)) ++j;
                // Skipping the blank together with the star turns `DELETE * FROM t` into `DELETE
                // FROM t`.
                if (j < in.size() && in[j].is(Kind::Op) && in[j].text == QLatin1String("*")) i = j; // DELETE * FROM
                continue;
            }
            if (up == QLatin1String("TOP") && m_d.limitForTop()) {
                qsizetype j = i + 1;
                while (j < in.size() && in[j].is(Kind::Space)) ++j;
                // A TOP with no number after it is treated like an ordinary word below.
                if (j < in.size() && in[j].is(Kind::Number)) {
                    limit = in[j].text;
                    i = j;
                    if (i + 1 < in.size() && in[i + 1].is(Kind::Space)) ++i; // the blank before TOP stays
                    continue;
                }
            }
            // This test sees keywords as well as names: a word that isReservedName() accepts is
            // quoted wherever it gets this far, even where the statement uses it as a keyword.
            if (n.text[0].isDigit() || m_d.isReservedName(up)) {
                out.append(raw(m_d.quoteIdentifier(n.text)));
                continue;
            }
            out.append(n);
        }
        // `SELECT TOP 5 a FROM t ;` ends as `SELECT a FROM t LIMIT 5`: the semicolon was dropped
        // above, and the blank it leaves is removed before LIMIT is added.
        if (!limit.isEmpty()) {
            while (!out.isEmpty() && out.last().is(Kind::Space)) out.removeLast();
            out.append(raw(QStringLiteral(" LIMIT ") + limit));
        }
        return out;
    }

    // In `SELECT a & '-' & b AS c` the run lies between SELECT and AS. Its operands a, '-' and b
    // go to concatenate(), and the result replaces the run as one Raw node. Runs without & are
    // copied node by node.
    QList<Node> concatenations(const QList<Node>& in)
    {
        bool any = false;
        for (const Node& n : in)
            if (n.is(Kind::Op) && n.text == QLatin1String("&")) any = true;
        if (!any) return in;
        QList<Node> out;
        qsizetype i = 0;
        while (i < in.size()) {
            // Find the end of the next operand run.
            qsizetype b = i;
            while (b < in.size() && isOperandBoundary(in[b])) out.append(in[b++]);
            qsizetype e = b;
            while (e < in.size() && !isOperandBoundary(in[e])) ++e;
            // The run is empty when the level ends on a boundary; it then has no & and adds
            // nothing.
            QList<Node> run = in.mid(b, e - b);
            bool hasAmp = false;
            for (const Node& n : run)
                if (n.is(Kind::Op) && n.text == QLatin1String("&")) hasAmp = true;
            if (!hasAmp) {
                out += run;
            } else {
                QStringList operands;
                QList<Node> cur;
                QString lead, trail;
                for (const Node& n : run) {
                    if (n.is(Kind::Op) && n.text == QLatin1String("&")) {
                        operands << sql::render(sql::trimmed(cur));
                        cur.clear();
                    } else {
                        cur.append(n);
                    }
                }
                // The last operand has no & after it, so the loop leaves it to be added here.
                operands << sql::render(sql::trimmed(cur));
                // Keep the blanks around the run so neighbouring words stay apart.
                if (!run.isEmpty() && run.first().is(Kind::Space)) lead = run.first().text;
                if (!run.isEmpty() && run.last().is(Kind::Space)) trail = run.last().text;
                out.append(raw(lead + m_d.concatenate(operands) + trail));
            }
            i = e;
        }
        return out;
    }

    const Dialect& m_d;
};

} // namespace

QString Dialect::translate(const QString& jetSql) const { return translateTokens(jetSql); }

QString Dialect::translateTokens(const QString& jetSql) const
{
    Translator t(*this);
    QList<Node> nodes = t.list(sql::parse(jetSql));
    return sql::render(sql::trimmed(nodes));
}

QString Dialect::quoteIdentifier(const QString& name) const
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Fractions of a second are dropped: 14:30:05.250 is written as 14:30:05.
QString Dialect::dateLiteral(const QDateTime& value) const
{
    if (value.time() == QTime(0, 0)) return QLatin1Char('\'') + value.date().toString(Qt::ISODate) + QLatin1Char('\'');
    return QLatin1Char('\'') + value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\'');
}

QString Dialect::concatenate(const QStringList& operands) const
{
    QStringList parts;
    // Without COALESCE a single Null operand would make the whole || result Null.
    for (const QString& o : operands) parts << QStringLiteral("COALESCE(%1,'')").arg(o);
    return QLatin1Char('(') + parts.join(QLatin1String(" || ")) + QLatin1Char(')');
}

QString Dialect::function(const QString& lowerName, const QStringList& args) const
{
    // This form of arg() fills its places in one pass, so a %2 inside an argument's own text is
    // left alone. A call with another number of arguments falls through and stays as written.
    if (lowerName == QLatin1String("iif") && args.size() == 3)
        return QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END)").arg(args[0], args[1], args[2]);
    // -1 is the value words() writes for TRUE, so IsNull(x) = True still compares equal.
    if (lowerName == QLatin1String("isnull") && args.size() == 1)
        return QStringLiteral("(CASE WHEN (%1) IS NULL THEN -1 ELSE 0 END)").arg(args[0]);
    // Nz(x) becomes COALESCE(x, 0); the 0 is used even where x is text.
    if (lowerName == QLatin1String("nz") && (args.size() == 1 || args.size() == 2))
        return QStringLiteral("COALESCE(%1, %2)").arg(args[0], args.size() == 2 ? args[1] : QStringLiteral("0"));
    return {};
}

bool Dialect::isReservedName(const QString&) const { return false; }

std::unique_ptr<Dialect> Dialect::forBackEnd(BackEnd backEnd)
{
    switch (backEnd) {
    case BackEnd::MariaDB: return std::make_unique<MariaDbDialect>();
    case BackEnd::SqlServer: return std::make_unique<SqlServerDialect>();
    // BackEnd::None also gets the SQLite dialect, so the result is never null.
    default: return std::make_unique<SqliteDialect>();
    }
}

} // namespace db
