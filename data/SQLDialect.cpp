// The SQL dialect of the current connection and the rewriting of the shared routines' Jet SQL for it.
// The connection's translator (platform/db) still runs below this on every statement; the rewrite here
// keeps the texts that the MySQL back end has always received from these routines, and works on the same
// tokens as that translator, so that neither ever looks inside a quoted literal.
#include "data/data.h"

#include "platform/db/SqlTokens.h"

#include <QList>

short gintSQLDialect = 0;
QVariant gvarSQLWildcard;

namespace {

using db::sql::Kind;
using db::sql::Node;

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

bool isKeyword(const QString& word)
{
    static const QStringList keywords = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"), QStringLiteral("AND"),
        QStringLiteral("OR"), QStringLiteral("NOT"), QStringLiteral("AS"), QStringLiteral("ON"),
        QStringLiteral("BY"), QStringLiteral("ORDER"), QStringLiteral("GROUP"), QStringLiteral("HAVING"),
        QStringLiteral("IN"), QStringLiteral("LIKE"), QStringLiteral("IS"), QStringLiteral("BETWEEN"),
        QStringLiteral("JOIN"), QStringLiteral("INNER"), QStringLiteral("LEFT"), QStringLiteral("RIGHT"),
        QStringLiteral("OUTER"), QStringLiteral("FULL"), QStringLiteral("CROSS"), QStringLiteral("UNION"),
        QStringLiteral("ALL"), QStringLiteral("INTO"), QStringLiteral("VALUES"), QStringLiteral("SET"),
        QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("INSERT"), QStringLiteral("DISTINCT"),
        QStringLiteral("DISTINCTROW"), QStringLiteral("TOP"), QStringLiteral("CASE"), QStringLiteral("WHEN"),
        QStringLiteral("THEN"), QStringLiteral("ELSE"), QStringLiteral("END"), QStringLiteral("ASC"),
        QStringLiteral("DESC"), QStringLiteral("EXISTS"), QStringLiteral("LIMIT"),
    };
    return keywords.contains(word.toUpper());
}

QString render(const QList<Node>& nodes, qsizetype from, qsizetype to)
{
    return db::sql::render(nodes.mid(from, to - from));
}

qsizetype skipSpace(const QList<Node>& nodes, qsizetype k)
{
    while (k < nodes.size() && nodes[k].is(Kind::Space)) ++k;
    return k;
}

bool isLiteral(const Node& n) { return n.is(Kind::String) || n.is(Kind::DQuoted); }

bool isName(const Node& n) { return n.is(Kind::Word) || n.is(Kind::Bracketed) || n.is(Kind::Backticked); }

// The end of the operand that starts at k (a literal, a number, a possibly dotted name with an optional
// call, or a parenthesised group), or -1 when none starts there.
qsizetype operandEnd(const QList<Node>& nodes, qsizetype k)
{
    if (k >= nodes.size()) return -1;
    const Node& n = nodes[k];
    switch (n.kind) {
    case Kind::Group:
    case Kind::String:
    case Kind::DQuoted:
    case Kind::Number:
    case Kind::Date:
        return k + 1;
    case Kind::Word:
        if (isKeyword(n.text)) return -1;
        [[fallthrough]];
    case Kind::Bracketed:
    case Kind::Backticked: {
        qsizetype e = k + 1;
        while (e + 1 < nodes.size() && nodes[e].is(Kind::Dot) && isName(nodes[e + 1])) e += 2;
        const qsizetype call = skipSpace(nodes, e);
        if (call < nodes.size() && nodes[call].is(Kind::Group)) e = call + 1;
        return e;
    }
    default:
        return -1;
    }
}

bool isConcatOp(const Node& n) { return n.is(Kind::Op) && (n.text == u"&" || n.text == u"+"); }

// Rewrites the concatenations of one level (groups first, innermost out) into MySQL's concat(...).
// "&" is always concatenation; "+" only in a chain with a quoted literal, so arithmetic such as
// MAX(ID) + 1 passes intact. In an ORDER BY or GROUP BY list an unaliased chain becomes its non-literal
// operands as separate keys, which orders the same way.
QList<Node> rewriteConcat(QList<Node> nodes, bool topLevel)
{
    for (Node& n : nodes)
        if (n.is(Kind::Group)) n.children = rewriteConcat(n.children, false);

    QList<Node> out;
    QString clause;
    qsizetype k = 0;
    while (k < nodes.size()) {
        const Node& n = nodes[k];
        if (n.is(Kind::Word) && isKeyword(n.text)) {
            const QString upper = n.text.toUpper();
            if (upper != u"AS" && upper != u"AND" && upper != u"OR" && upper != u"NOT") clause = upper;
        }
        const qsizetype first = operandEnd(nodes, k);
        if (first < 0) { out.append(n); ++k; continue; }

        // Operands [start, end) and the operator positions of the chain that starts here.
        QList<QPair<qsizetype, qsizetype>> operands{{k, first}};
        QList<qsizetype> ops;
        bool ampersand = false, literal = isLiteral(nodes[k]);
        qsizetype end = first;
        for (;;) {
            const qsizetype op = skipSpace(nodes, end);
            if (op >= nodes.size() || !isConcatOp(nodes[op])) break;
            const qsizetype start = skipSpace(nodes, op + 1);
            const qsizetype stop = operandEnd(nodes, start);
            if (stop < 0) break;
            ampersand = ampersand || nodes[op].text == u"&";
            literal = literal || isLiteral(nodes[start]);
            ops.append(op);
            operands.append({start, stop});
            end = stop;
        }
        if (ops.isEmpty() || (!ampersand && !literal)) {
            for (qsizetype m = k; m < end; ++m) out.append(nodes[m]);
            k = end;
            continue;
        }

        const qsizetype after = skipSpace(nodes, end);
        const bool aliased = after < nodes.size() && nodes[after].isWord("AS");
        QString text;
        if (!aliased && topLevel && clause == u"BY") {
            QStringList keys;
            for (const auto& [s, e] : operands)
                if (!isLiteral(nodes[s])) keys.append(render(nodes, s, e));
            if (!keys.isEmpty()) text = keys.join(QStringLiteral(" , "));
        }
        if (text.isEmpty()) {
            for (qsizetype m = k; m < end; ++m) text += ops.contains(m) ? QStringLiteral(",") : render(nodes, m, m + 1);
            text = QStringLiteral("concat(") + text + u')';
        }
        out.append(Node{Kind::Raw, text, {}});
        k = end;
    }
    return out;
}

bool isPlainName(const QString& name)
{
    if (name.isEmpty()) return false;
    for (QChar c : name)
        if (!isWordChar(c)) return false;
    return true;
}

// Brackets around plain names go (a name that needs quoting keeps them for the connection's translator),
// and True and False become -1 and 0, at every level of the statement.
void plainNamesAndTruthValues(QList<Node>& nodes)
{
    for (Node& n : nodes) {
        if (n.is(Kind::Group)) {
            plainNamesAndTruthValues(n.children);
        } else if (n.is(Kind::Bracketed)) {
            if (isPlainName(n.text)) n = Node{Kind::Word, n.text, {}};
        } else if (n.isWord("TRUE")) {
            n = Node{Kind::Number, QStringLiteral("-1"), {}};
        } else if (n.isWord("FALSE")) {
            n = Node{Kind::Number, QStringLiteral("0"), {}};
        }
    }
}

QString cleanForMySQL(const QString& sql)
{
    QList<Node> nodes = db::sql::parse(sql);
    plainNamesAndTruthValues(nodes);
    return db::sql::render(rewriteConcat(nodes, true));
}

} // namespace

QString CleanSQLFor(const QString& sql, short dialect)
{
    switch (dialect) {
    case SQLDialectPlain:
    case SQLDialectJet:
    case SQLDialectSQLServer:
        // The connection's translator turns the Jet form into T-SQL for SQL Server.
        return sql;
    case SQLDialectOracle: {
        QString out = sql;
        out.remove(u'[');
        out.remove(u']');
        out.remove(u';');
        return out;
    }
    case SQLDialectMySQL:
        return cleanForMySQL(sql);
    default:
        return {};
    }
}

QString CleanSQL(const QString& sql)
{
    return CleanSQLFor(sql, gintSQLDialect);
}

short DetectSQLDialect(const QString& connectionString)
{
    QString v = ParseDBConnect(connectionString, QStringLiteral("provider="));
    if (v.isEmpty()) v = ParseDBConnect(connectionString, QStringLiteral("driver="));
    if (v.isEmpty()) return SQLDialectPlain;
    if (v.startsWith(QStringLiteral("MSDAORA"))) return SQLDialectOracle;
    if (v.startsWith(QStringLiteral("Microsoft.Jet"))) return SQLDialectJet;
    if (v.contains(QStringLiteral("MySQL"), Qt::CaseInsensitive)) return SQLDialectMySQL;
    if (v.contains(QStringLiteral("SQL Server"), Qt::CaseInsensitive)) return SQLDialectSQLServer;
    return 0;
}
