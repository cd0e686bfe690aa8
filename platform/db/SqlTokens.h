#pragma once
// The lexical pieces of a Jet SQL text, with parenthesised groups as nested nodes, so that rewrites can
// work on whole operands and argument lists and never look inside quoted literals.
#include <QList>
#include <QString>

namespace db::sql {

enum class Kind {
    Space,
    Word,       // identifier or keyword, including digit-led names such as 2011ReserveStudy
    Bracketed,  // [name]: text holds the name without brackets
    Backticked, // `name`
    String,     // 'text': text holds the literal as written, quotes included
    DQuoted,    // "text": a text literal in Jet; text holds the value
    Date,       // #...#: text holds the inside
    Number,
    Param,      // ?
    Op,         // = <> < > <= >= + - * / \ & ^
    Comma,
    Dot,
    Semicolon,
    Group,      // ( children )
    Raw,        // already translated text
    Other,
};

struct Node {
    Kind kind = Kind::Other;
    QString text;
    QList<Node> children; // Group only
    bool is(Kind k) const { return kind == k; }
    bool isWord(const char* upper) const;
};

// Splits a text into nodes; unbalanced parentheses are closed at the end. Unterminated literals run to
// the end of the text.
QList<Node> parse(const QString& text);
// The text of nodes as written (groups with their parentheses).
QString render(const QList<Node>& nodes);
QString render(const Node& node);
// The items of a list separated by top-level commas.
QList<QList<Node>> splitByComma(const QList<Node>& nodes);
// Nodes without leading/trailing spaces.
QList<Node> trimmed(const QList<Node>& nodes);

} // namespace db::sql
