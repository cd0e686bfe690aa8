/*
 * Splits SQL text into a tree of nodes and turns such a tree back into text. parse hands the text
 * to parseList, which calls itself at each opening parenthesis, so what stands inside becomes the
 * children of a Group node. Delimiters of groups, names, dates and double-quoted text are taken
 * off while reading and put back by render, while spaces stay as nodes so that the layout
 * survives. No input is refused: an unknown character becomes an Other node, and an unclosed
 * group, quote or bracket runs to the end of the text. splitByComma and trimmed work on one level
 * of the tree.
 */
#include "platform/db/SqlTokens.h"

namespace db::sql {

// Only a bare word matches, so a name written [Select] or "Select" is not mistaken for the
// keyword.
bool Node::isWord(const char* upper) const
{
    return kind == Kind::Word && text.compare(QLatin1String(upper), Qt::CaseInsensitive) == 0;
}

namespace {

// Numbers are ASCII digits only: another script's digit is part of a word (a name), as every character above 127.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isWordStart(QChar c) { return c.isLetter() || c == u'_' || c == u'$' || c.unicode() > 127; }
// Surrogate halves are above 127 too, so a letter outside the basic plane is not cut in two.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() > 127; }

// `i` is shared with the caller and is left just after the last character used. With inGroup the
// list ends at its closing parenthesis, which is consumed but not added; otherwise it ends only
// with the text.
QList<Node> parseList(const QString& s, qsizetype& i, bool inGroup)
{
    QList<Node> out;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            qsizetype j = i;
            while (j < n && s[j].isSpace()) ++j;
            out.append({Kind::Space, s.mid(i, j - i), {}});
            i = j;
        } else if (c == u'(') {
            ++i;
            Node g{Kind::Group, {}, parseList(s, i, true)};
            out.append(g);
        } else if (c == u')') {
            ++i;
            if (inGroup) return out;
            out.append({Kind::Other, QStringLiteral(")"), {}}); // stray closing parenthesis
        } else if (c == u'\'' || c == u'"') {
            // Doubled quote characters stand for one inside the literal.
            qsizetype j = i + 1;
            QString value;
            while (j < n) {
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) { value += c; j += 2; continue; }
                    ++j;
                    break;
                }
                value += s[j++];
            }
            // Single-quoted text keeps its quotes and doubled marks as written, so 'it''s' is
            // stored unchanged; double-quoted text is stored bare, "a""b" as a"b, and render must
            // double the quotes again.
            if (c == u'\'') out.append({Kind::String, s.mid(i, j - i), {}});
            else out.append({Kind::DQuoted, value, {}});
            i = j;
        } else if (c == u'[') {
            qsizetype j = s.indexOf(u']', i + 1);
            if (j < 0) j = n;
            out.append({Kind::Bracketed, s.mid(i + 1, j - i - 1), {}});
            // Without a closing bracket j is already n, and the limit keeps `i` from passing the
            // end.
            i = qMin(j + 1, n);
        } else if (c == u'`') {
            qsizetype j = s.indexOf(u'`', i + 1);
            if (j < 0) j = n;
            out.append({Kind::Backticked, s.mid(i + 1, j - i - 1), {}});
            i = qMin(j + 1, n);
        } else if (c == u'#') {
            qsizetype j = s.indexOf(u'#', i + 1);
            // A lone # (no closing one on the line) is passed through as it stands.
            if (j < 0) { out.append({Kind::Other, QStringLiteral("#"), {}}); ++i; continue; }
            out.append({Kind::Date, s.mid(i + 1, j - i - 1), {}});
            i = j + 1;
        } else if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(s[i + 1]))) {
            qsizetype j = i;
            while (j < n && isDigit(s[j])) ++j;
            bool fraction = false;
            // A dot before a word start is a separator, not a decimal point: 2011.Name gives
            // Number, Dot and Word, while 1.5 and a final 1. stay whole numbers.
            if (j < n && s[j] == u'.' && (j + 1 >= n || !isWordStart(s[j + 1]))) {
                fraction = true;
                ++j;
                while (j < n && isDigit(s[j])) ++j;
            }
            if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (s[k] == u'+' || s[k] == u'-')) ++k;
                if (k < n && isDigit(s[k])) {
                    while (k < n && isDigit(s[k])) ++k;
                    // The exponent counts only if no word character follows: 1e5 is a number, but
                    // 1e5abc leaves j at the e and becomes one word below.
                    if (k >= n || !isWordChar(s[k])) j = k;
                }
            }
            // After a fraction the number ends here even if letters follow, so 1.5abc gives the
            // number 1.5 and the word abc.
            if (!fraction && j < n && isWordStart(s[j])) {
                // A digit-led name such as 2011ReserveStudy.
                while (j < n && isWordChar(s[j])) ++j;
                out.append({Kind::Word, s.mid(i, j - i), {}});
            } else {
                out.append({Kind::Number, s.mid(i, j - i), {}});
            }
            i = j;
        } else if (isWordStart(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(s[j])) ++j;
            out.append({Kind::Word, s.mid(i, j - i), {}});
            i = j;
        } else if (c == u'?') {
            out.append({Kind::Param, QStringLiteral("?"), {}});
            ++i;
        } else if (c == u',') {
            out.append({Kind::Comma, QStringLiteral(","), {}});
            ++i;
        } else if (c == u'.') {
            out.append({Kind::Dot, QStringLiteral("."), {}});
            ++i;
        } else if (c == u';') {
            out.append({Kind::Semicolon, QStringLiteral(";"), {}});
            ++i;
        } else if (c == u'<' || c == u'>') {
            QString op(c);
            if (i + 1 < n && (s[i + 1] == u'=' || (c == u'<' && s[i + 1] == u'>'))) op += s[i + 1];
            out.append({Kind::Op, op, {}});
            i += op.size();
        } else if (c == u'!' && i + 1 < n && s[i + 1] == u'=') {
            // Both spellings of "not equal" become one, so later code has to test for <> only, and
            // render writes != back as <>.
            out.append({Kind::Op, QStringLiteral("<>"), {}});
            i += 2;
        } else if (QStringLiteral("=+-*/\\&^|%").contains(c)) {
            if (c == u'|' && i + 1 < n && s[i + 1] == u'|') {
                out.append({Kind::Op, QStringLiteral("||"), {}});
                i += 2;
                continue;
            }
            out.append({Kind::Op, QString(c), {}});
            ++i;
        } else {
            out.append({Kind::Other, QString(c), {}});
            ++i;
        }
    }
    return out;
}

} // namespace

QList<Node> parse(const QString& text)
{
    qsizetype i = 0;
    QList<Node> all;
    while (i < text.size()) all += parseList(text, i, false);
    return all;
}

// A group or bracketed name that was unclosed in the source gains its closing mark here.
QString render(const Node& node)
{
    switch (node.kind) {
    case Kind::Group: return QLatin1Char('(') + render(node.children) + QLatin1Char(')');
    case Kind::Bracketed: return QLatin1Char('[') + node.text + QLatin1Char(']');
    case Kind::Backticked: return QLatin1Char('`') + node.text + QLatin1Char('`');
    case Kind::DQuoted: {
        QString v = node.text;
        v.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + v + QLatin1Char('"');
    }
    case Kind::Date: return QLatin1Char('#') + node.text + QLatin1Char('#');
    default: return node.text;
    }
}

// Nothing is put between nodes: without its Space nodes, SELECT a would come out as SELECTa.
QString render(const QList<Node>& nodes)
{
    QString out;
    for (const Node& n : nodes) out += render(n);
    return out;
}

// Commas inside parentheses sit in a group's children and do not split: f(a,b), c gives two items,
// the second with its leading space. There is always at least one item, so an empty list gives one
// empty item, and a,,b gives three with an empty middle one.
QList<QList<Node>> splitByComma(const QList<Node>& nodes)
{
    QList<QList<Node>> items(1);
    for (const Node& n : nodes) {
        if (n.is(Kind::Comma)) items.append(QList<Node>());
        else items.last().append(n);
    }
    return items;
}

// Drops outer Space nodes only; those between other nodes or inside groups stay. A list of nothing
// but spaces gives an empty one.
QList<Node> trimmed(const QList<Node>& nodes)
{
    qsizetype b = 0, e = nodes.size();
    while (b < e && nodes[b].is(Kind::Space)) ++b;
    while (e > b && nodes[e - 1].is(Kind::Space)) --e;
    return nodes.mid(b, e - b);
}

} // namespace db::sql
