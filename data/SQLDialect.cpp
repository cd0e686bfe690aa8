// The SQL dialect of the current connection and the rewriting of the shared routines' Jet SQL for it.
// The connection's translator (platform/db) still runs below this on every statement; the rewrite here
// keeps the texts that the MySQL back end has always received from these routines.
#include "data/data.h"

#include <QList>

short gintSQLDialect = 0;
QVariant gvarSQLWildcard;

namespace {

enum class Tok { Space, Word, Number, String, Date, Name, LParen, RParen, Comma, Op, Other };

struct Token {
    Tok kind;
    QString text;
};

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Splits Jet SQL into tokens. Quoted literals, #dates# and [names] are single tokens; an unterminated one
// runs to the end of the text, so the scan always ends.
QList<Token> tokenize(const QString& sql)
{
    QList<Token> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto closing = [&](QChar close, qsizetype from, bool doubled) {
        qsizetype j = from;
        while (j < n) {
            if (sql[j] == close) {
                if (doubled && j + 1 < n && sql[j + 1] == close) { j += 2; continue; }
                return j + 1;
            }
            ++j;
        }
        return n;
    };
    while (i < n) {
        const QChar c = sql[i];
        qsizetype j = i + 1;
        Tok kind = Tok::Other;
        if (c.isSpace()) {
            while (j < n && sql[j].isSpace()) ++j;
            kind = Tok::Space;
        } else if (c == u'\'' || c == u'"') {
            j = closing(c, i + 1, true);
            kind = Tok::String;
        } else if (c == u'#') {
            j = closing(u'#', i + 1, false);
            kind = Tok::Date;
        } else if (c == u'[') {
            j = closing(u']', i + 1, false);
            kind = Tok::Name;
        } else if (c == u'`') {
            j = closing(u'`', i + 1, false);
            kind = Tok::Name;
        } else if (c.isDigit()) {
            while (j < n && sql[j].isDigit()) ++j;
            if (j + 1 < n && sql[j] == u'.' && sql[j + 1].isDigit()) {
                ++j;
                while (j < n && sql[j].isDigit()) ++j;
                kind = Tok::Number;
            } else if (j < n && isWordChar(sql[j])) {
                while (j < n && isWordChar(sql[j])) ++j;   // a digit-led name such as 2011ReserveStudy
                kind = Tok::Word;
            } else {
                kind = Tok::Number;
            }
        } else if (isWordChar(c)) {
            while (j < n && isWordChar(sql[j])) ++j;
            kind = Tok::Word;
        } else if (c == u'(') {
            kind = Tok::LParen;
        } else if (c == u')') {
            kind = Tok::RParen;
        } else if (c == u',') {
            kind = Tok::Comma;
        } else {
            kind = Tok::Op;
            if (j < n) {
                const QString two = sql.mid(i, 2);
                if (two == u"<=" || two == u">=" || two == u"<>" || two == u"!=") ++j;
            }
        }
        out.append({kind, sql.mid(i, j - i)});
        i = j;
    }
    return out;
}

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

// One node of the statement: a token, or a parenthesised group with its own nodes.
struct Node {
    Token token;                 // for a group: the "(" token
    QList<Node> children;        // group content
    bool group = false;
    bool closed = false;         // the group had its ")"
};

QList<Node> nest(const QList<Token>& tokens, qsizetype& i)
{
    QList<Node> nodes;
    while (i < tokens.size() && tokens[i].kind != Tok::RParen) {
        const Token& t = tokens[i++];
        if (t.kind == Tok::LParen) {
            Node g{t, {}, true, false};
            g.children = nest(tokens, i);
            if (i < tokens.size()) { ++i; g.closed = true; }
            nodes.append(g);
        } else {
            nodes.append(Node{t, {}, false, false});
        }
    }
    return nodes;
}

// A ")" without its "(" stays a plain token at the top.
QList<Node> nestAll(const QList<Token>& tokens)
{
    QList<Node> top;
    qsizetype i = 0;
    while (i < tokens.size()) {
        top += nest(tokens, i);
        if (i < tokens.size()) top.append(Node{tokens[i++], {}, false, false});
    }
    return top;
}

QString render(const QList<Node>& nodes, qsizetype from = 0, qsizetype to = -1)
{
    if (to < 0) to = nodes.size();
    QString out;
    for (qsizetype k = from; k < to; ++k) {
        const Node& n = nodes[k];
        out += n.token.text;
        if (n.group) {
            out += render(n.children);
            if (n.closed) out += u')';
        }
    }
    return out;
}

qsizetype skipSpace(const QList<Node>& nodes, qsizetype k)
{
    while (k < nodes.size() && !nodes[k].group && nodes[k].token.kind == Tok::Space) ++k;
    return k;
}

// The end of the operand that starts at k (a literal, a number, a possibly dotted name with an optional
// call, or a parenthesised group), or -1 when none starts there.
qsizetype operandEnd(const QList<Node>& nodes, qsizetype k)
{
    if (k >= nodes.size()) return -1;
    const Node& n = nodes[k];
    if (n.group) return k + 1;
    switch (n.token.kind) {
    case Tok::String:
    case Tok::Number:
    case Tok::Date:
        return k + 1;
    case Tok::Word:
        if (isKeyword(n.token.text)) return -1;
        [[fallthrough]];
    case Tok::Name: {
        qsizetype e = k + 1;
        while (e + 1 < nodes.size() && !nodes[e].group && nodes[e].token.text == u"." &&
               !nodes[e + 1].group &&
               (nodes[e + 1].token.kind == Tok::Word || nodes[e + 1].token.kind == Tok::Name))
            e += 2;
        const qsizetype call = skipSpace(nodes, e);
        if (call < nodes.size() && nodes[call].group) e = call + 1;
        return e;
    }
    default:
        return -1;
    }
}

bool isConcatOp(const Node& n)
{
    return !n.group && n.token.kind == Tok::Op && (n.token.text == u"&" || n.token.text == u"+");
}

// Rewrites the concatenations of one level (groups first, innermost out) into MySQL's concat(...).
// "&" is always concatenation; "+" only in a chain with a quoted literal, so arithmetic such as
// MAX(ID) + 1 passes intact. In an ORDER BY or GROUP BY list an unaliased chain becomes its non-literal
// operands as separate keys, which orders the same way.
QList<Node> rewriteConcat(QList<Node> nodes, bool topLevel)
{
    for (Node& n : nodes)
        if (n.group) n.children = rewriteConcat(n.children, false);

    QList<Node> out;
    QString clause;
    qsizetype k = 0;
    while (k < nodes.size()) {
        const Node& n = nodes[k];
        if (!n.group && n.token.kind == Tok::Word && isKeyword(n.token.text)) {
            const QString upper = n.token.text.toUpper();
            if (upper != u"AS" && upper != u"AND" && upper != u"OR" && upper != u"NOT") clause = upper;
        }
        const qsizetype first = operandEnd(nodes, k);
        if (first < 0) { out.append(n); ++k; continue; }

        // Operands [start, end) and the operator positions of the chain that starts here.
        QList<QPair<qsizetype, qsizetype>> operands{{k, first}};
        QList<qsizetype> ops;
        bool ampersand = false, literal = !nodes[k].group && nodes[k].token.kind == Tok::String;
        qsizetype end = first;
        for (;;) {
            const qsizetype op = skipSpace(nodes, end);
            if (op >= nodes.size() || !isConcatOp(nodes[op])) break;
            const qsizetype start = skipSpace(nodes, op + 1);
            const qsizetype stop = operandEnd(nodes, start);
            if (stop < 0) break;
            ampersand = ampersand || nodes[op].token.text == u"&";
            literal = literal || (!nodes[start].group && nodes[start].token.kind == Tok::String);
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
        const bool aliased = after < nodes.size() && !nodes[after].group &&
                             nodes[after].token.text.compare(u"AS", Qt::CaseInsensitive) == 0;
        QString text;
        if (!aliased && topLevel && clause == u"BY") {
            QStringList keys;
            for (const auto& [s, e] : operands)
                if (nodes[s].group || nodes[s].token.kind != Tok::String) keys.append(render(nodes, s, e));
            if (!keys.isEmpty()) text = keys.join(QStringLiteral(" , "));
        }
        if (text.isEmpty()) {
            for (qsizetype m = k; m < end; ++m) text += ops.contains(m) ? QStringLiteral(",") : render(nodes, m, m + 1);
            text = QStringLiteral("concat(") + text + u')';
        }
        out.append(Node{{Tok::Other, text}, {}, false, false});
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

QString cleanForMySQL(const QString& sql)
{
    QList<Token> tokens = tokenize(sql);
    for (Token& t : tokens) {
        if (t.kind == Tok::Name && t.text.startsWith(u'[')) {
            // The brackets go; a name that needs quoting keeps them for the connection's translator.
            const QString inner = t.text.mid(1, t.text.endsWith(u']') ? t.text.size() - 2 : -1);
            if (isPlainName(inner)) t = {Tok::Word, inner};
        } else if (t.kind == Tok::Word) {
            if (t.text.compare(u"true", Qt::CaseInsensitive) == 0) t = {Tok::Number, QStringLiteral("-1")};
            else if (t.text.compare(u"false", Qt::CaseInsensitive) == 0) t = {Tok::Number, QStringLiteral("0")};
        }
    }
    return render(rewriteConcat(nestAll(tokens), true));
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
