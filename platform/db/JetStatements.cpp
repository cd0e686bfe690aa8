/*
 * Sorts Jet statements by shape, so that table DDL and SELECT ... INTO come back as structured
 * data instead of text. ClassifyJetStatement parses the text and compares the nodes without their
 * blanks to one shape after another, the specific ones before the general ones. Column lists go
 * through parseColumn and nameList, which rely on JetTypeFromName for types and JetLiteralValue
 * for defaults. DDL that fits no known shape is just flagged isDdl, and other statements keep the
 * default JetStatement.
 */
#include "platform/db/JetStatements.h"

#include "platform/db/SqlTokens.h"

#include <QDateTime>

namespace db {

using sql::Kind;
using sql::Node;

namespace {

// The nodes without spaces, for matching statement shapes.
QList<Node> solid(const QList<Node>& nodes)
{
    // This drops blanks on one level only: the children of a Group keep theirs, which is why
    // parseColumn() and nameList() call it again on their items.
    QList<Node> out;
    for (const Node& n : nodes)
        if (!n.is(Kind::Space)) out.append(n);
    return out;
}

bool isName(const Node& n) { return n.is(Kind::Word) || n.is(Kind::Bracketed) || n.is(Kind::Backticked); }

// Reads one column definition. Keys and unique marks found on the column are added to `primary`
// and `indexes`, which must not be null. An item that does not start with a name gives a column
// without a name.
ColumnDef parseColumn(const QList<Node>& item, QStringList* primary, QList<IndexDef>* indexes, const QString& table)
{
    const QList<Node> t = solid(item);
    ColumnDef c;
    if (t.isEmpty() || !isName(t[0])) return c;
    c.name = t[0].text;
    qsizetype i = 1;
    if (i < t.size() && t[i].is(Kind::Word)) {
        QString typeName = t[i].text;
        ++i;
        // Two-word names (DOUBLE PRECISION, CHARACTER VARYING) keep the first word.
        if (i < t.size() && t[i].is(Kind::Word) &&
            (t[i].isWord("PRECISION") || t[i].isWord("VARYING")))
            ++i;
        int size = 0;
        if (i < t.size() && t[i].is(Kind::Group)) {
            const auto args = sql::splitByComma(t[i].children);
            size = sql::render(sql::trimmed(args.value(0))).toInt();
            // The scale becomes part of the type name so that JetTypeFromName can tell money from
            // other decimals: DECIMAL(19,4) is looked up as "DECIMAL,4" and gives Currency, while
            // DECIMAL(10,2) gives Double.
            if (typeName.compare(QLatin1String("DECIMAL"), Qt::CaseInsensitive) == 0 ||
                typeName.compare(QLatin1String("NUMERIC"), Qt::CaseInsensitive) == 0)
                typeName += QLatin1Char(',') + sql::render(sql::trimmed(args.value(1)));
            ++i;
        }
        int defSize = 0;
        c.type = JetTypeFromName(typeName, &defSize);
        // A bare TEXT is a long text in statements sent through a connection (the ANSI form of Jet SQL).
        if (c.type == ColumnType::Text && size == 0 && typeName.compare(QLatin1String("TEXT"), Qt::CaseInsensitive) == 0)
            c.type = ColumnType::Memo;
        // VARCHAR(40) keeps 40 and a bare VARCHAR takes the default of 255. Kinds other than Text
        // get 0, whatever stood in the parentheses.
        c.size = c.type == ColumnType::Text ? (size > 0 ? size : defSize) : 0;
    }
    // Words not known here are passed over without an error.
    for (; i < t.size(); ++i) {
        if (t[i].isWord("NOT") && i + 1 < t.size() && t[i + 1].isWord("NULL")) { c.required = true; ++i; }
        else if (t[i].isWord("DEFAULT") && i + 1 < t.size()) { c.defaultValue = JetLiteralValue(sql::render(t[i + 1])); ++i; }
        else if (t[i].isWord("PRIMARY")) { primary->append(c.name); if (i + 1 < t.size() && t[i + 1].isWord("KEY")) ++i; }
        else if (t[i].isWord("UNIQUE")) indexes->append({QStringLiteral("idx") + c.name, {c.name}, false, true});
    }
    Q_UNUSED(table);
    return c;
}

// Takes the first name of each item and ignores what follows, so `(a DESC, [b c])` gives a and "b
// c".
QStringList nameList(const Node& group)
{
    QStringList out;
    for (const auto& item : sql::splitByComma(group.children)) {
        const auto t = solid(item);
        if (!t.isEmpty() && isName(t[0])) out << t[0].text;
    }
    return out;
}

} // namespace

// `size` may be null. Otherwise it is set to 0 first and to 255 for the text names, so it holds a
// defined value even when the type is Unknown.
ColumnType JetTypeFromName(const QString& name, int* size)
{
    const QString n = name.toUpper();
    if (size) *size = 0;
    if (n == "TEXT" || n == "VARCHAR" || n == "CHAR" || n == "STRING" || n == "CHARACTER" || n == "NVARCHAR" ||
        n == "ALPHANUMERIC" || n == "NCHAR") {
        if (size) *size = 255;
        return ColumnType::Text;
    }
    if (n == "MEMO" || n == "LONGTEXT" || n == "LONGCHAR" || n == "NOTE" || n == "NTEXT") return ColumnType::Memo;
    if (n == "LONG" || n == "INTEGER" || n == "INT" || n == "INTEGER4") return ColumnType::Integer32;
    if (n == "SHORT" || n == "SMALLINT" || n == "INTEGER2" || n == "BYTE" || n == "TINYINT" || n == "INTEGER1")
        return ColumnType::Integer16;
    if (n == "SINGLE" || n == "REAL" || n == "FLOAT4" || n == "IEEESINGLE") return ColumnType::Single;
    if (n == "DOUBLE" || n == "FLOAT" || n == "FLOAT8" || n == "NUMBER" || n == "IEEEDOUBLE" || n == "NUMERIC")
        return ColumnType::Double;
    // The ",4" names come from parseColumn() and must be tested before the prefix test below,
    // which would make them Double.
    if (n == "CURRENCY" || n == "MONEY" || n == "DECIMAL,4" || n == "NUMERIC,4") return ColumnType::Currency;
    if (n.startsWith(QLatin1String("DECIMAL")) || n.startsWith(QLatin1String("NUMERIC"))) return ColumnType::Double;
    if (n == "DATETIME" || n == "DATE" || n == "TIME" || n == "TIMESTAMP") return ColumnType::DateTime;
    if (n == "BIT" || n == "YESNO" || n == "LOGICAL" || n == "LOGICAL1" || n == "BOOLEAN") return ColumnType::Boolean;
    if (n == "COUNTER" || n == "AUTOINCREMENT" || n == "IDENTITY") return ColumnType::Counter;
    return ColumnType::Unknown;
}

// Returns an invalid QVariant for empty or unreadable text, and also for NULL, so a caller cannot
// tell these apart. A leading sign affects numbers and is ignored before other literals.
QVariant JetLiteralValue(const QString& literal)
{
    const QList<Node> t = solid(sql::parse(literal));
    if (t.isEmpty()) return {};
    bool negative = false;
    qsizetype i = 0;
    if (t[0].is(Kind::Op) && (t[0].text == QLatin1String("-") || t[0].text == QLatin1String("+"))) {
        negative = t[0].text == QLatin1String("-");
        i = 1;
    }
    if (i >= t.size()) return {};
    const Node& n = t[i];
    if (n.is(Kind::String)) {
        // A String node still has its quotes, so they are cut off and doubled ones undone:
        // 'O''Brien' gives O'Brien. A DQuoted node's text is used as it is.
        QString v = n.text.mid(1, n.text.size() - 2);
        v.replace(QLatin1String("''"), QLatin1String("'"));
        return v;
    }
    if (n.is(Kind::DQuoted)) return n.text;
    if (n.is(Kind::Number)) {
        bool ok = false;
        // Whole numbers come back as qlonglong; those with a fraction or too large for it come
        // back as double.
        const qlonglong whole = n.text.toLongLong(&ok);
        if (ok) return negative ? -whole : whole;
        const double d = n.text.toDouble();
        return negative ? -d : d;
    }
    if (n.isWord("TRUE")) return -1;
    if (n.isWord("FALSE")) return 0;
    if (n.is(Kind::Date)) {
        for (const char* f : {"M/d/yyyy", "yyyy-M-d"}) {
            const QDate d = QDate::fromString(n.text.trimmed(), QLatin1String(f));
            if (d.isValid()) return QDateTime(d, QTime(0, 0));
        }
    }
    return {};
}

// `all` keeps the blanks for the parts that are rendered back to SQL, while `t` has none, so that
// shapes can be matched by position. Closing semicolons are removed from `t` alone.
JetStatement ClassifyJetStatement(const QString& jetSql)
{
    JetStatement st;
    const QList<Node> all = sql::parse(jetSql);
    QList<Node> t = solid(all);
    while (!t.isEmpty() && t.last().is(Kind::Semicolon)) t.removeLast();
    if (t.isEmpty()) return st;

    // A CREATE TABLE without a column list directly after the name does not match and ends up as
    // plain DDL further down.
    if (t[0].isWord("CREATE") && t.size() >= 4 && t[1].isWord("TABLE") && isName(t[2]) && t[3].is(Kind::Group)) {
        st.kind = JetStatement::CreateTable;
        st.table.name = t[2].text;
        QStringList primary;
        QList<IndexDef> indexes;
        for (const auto& item : sql::splitByComma(t[3].children)) {
            const auto it = solid(item);
            if (it.isEmpty()) continue;
            qsizetype i = 0;
            QString constraintName;
            // Steps over the constraint's name, so that i points at PRIMARY or UNIQUE with or
            // without a CONSTRAINT in front.
            if (it[0].isWord("CONSTRAINT") && it.size() > 1) { constraintName = it[1].text; i = 2; }
            if (i < it.size() && it[i].isWord("PRIMARY")) {
                for (qsizetype j = i; j < it.size(); ++j)
                    if (it[j].is(Kind::Group)) primary += nameList(it[j]);
                continue;
            }
            if (i < it.size() && it[i].isWord("UNIQUE")) {
                for (qsizetype j = i; j < it.size(); ++j)
                    if (it[j].is(Kind::Group)) {
                        const QStringList cols = nameList(it[j]);
                        // An unnamed UNIQUE (a, b) is called "idxa", after its first column.
                        indexes.append({constraintName.isEmpty() ? QStringLiteral("idx") + cols.value(0) : constraintName,
                                        cols, false, true});
                    }
                continue;
            }
            if (i > 0 || it[0].isWord("FOREIGN")) continue; // other constraints are not kept
            st.table.columns.append(parseColumn(item, &primary, &indexes, st.table.name));
        }
        // `CREATE TABLE t (a LONG, b TEXT(10) UNIQUE, PRIMARY KEY (a))` gives the columns a and b,
        // then the indexes PrimaryKey on a and idxb on b. The primary key comes first and has this
        // name even if its constraint was given another.
        if (!primary.isEmpty()) st.table.indexes.prepend({QStringLiteral("PrimaryKey"), primary, true, true});
        st.table.indexes += indexes;
        return st;
    }
    if (t[0].isWord("CREATE")) {
        qsizetype i = 1;
        bool unique = false;
        if (i < t.size() && t[i].isWord("UNIQUE")) { unique = true; ++i; }
        // i is 1, or 2 after UNIQUE; the five nodes from there are INDEX, name, ON, table and
        // column list.
        if (i + 4 < t.size() && t[i].isWord("INDEX") && isName(t[i + 1]) && t[i + 2].isWord("ON") &&
            isName(t[i + 3]) && t[i + 4].is(Kind::Group)) {
            st.kind = JetStatement::CreateIndex;
            st.table.name = t[i + 3].text;
            st.index.name = t[i + 1].text;
            st.index.columns = nameList(t[i + 4]);
            st.index.unique = unique;
            // Options after the column list are searched for PRIMARY, as in WITH PRIMARY, which
            // also makes the index unique.
            for (qsizetype j = i + 5; j < t.size(); ++j)
                if (t[j].isWord("PRIMARY")) st.index.primary = st.index.unique = true;
            return st;
        }
    }
    if (t[0].isWord("ALTER") && t.size() >= 5 && t[1].isWord("TABLE") && isName(t[2])) {
        st.table.name = t[2].text;
        // One constraint among the added items turns the whole statement into plain DDL: the
        // columns collected so far are cleared, so AddColumns is reported just for lists of
        // columns.
        if (t[3].isWord("ADD")) {
            // ALTER TABLE t ADD [COLUMN] a type, [COLUMN] b type ...
            QList<Node> rest;
            qsizetype i = 0;
            while (i < all.size() && !(all[i].isWord("ADD"))) ++i;
            rest = all.mid(i + 1);
            bool constraint = false;
            QStringList primary;
            QList<IndexDef> indexes;
            for (auto item : sql::splitByComma(rest)) {
                item = sql::trimmed(item);
                while (!item.isEmpty() && item.last().is(Kind::Semicolon)) item.removeLast();
                if (!item.isEmpty() && item[0].isWord("COLUMN")) item = sql::trimmed(item.mid(1));
                if (!item.isEmpty() && (item[0].isWord("CONSTRAINT") || item[0].isWord("PRIMARY"))) constraint = true;
                if (item.isEmpty()) continue;
                st.table.columns.append(parseColumn(item, &primary, &indexes, st.table.name));
            }
            if (!constraint) {
                st.kind = JetStatement::AddColumns;
                return st;
            }
            st.table.columns.clear();
            st.isDdl = true;
            return st;
        }
        if (t[3].isWord("ALTER")) {
            qsizetype i = 4;
            if (i < t.size() && t[i].isWord("COLUMN")) ++i;
            if (i + 2 < t.size() && isName(t[i]) && t[i + 1].isWord("SET") && t[i + 2].isWord("DEFAULT")) {
                st.kind = JetStatement::SetDefault;
                st.column = t[i].text;
                QString lit;
                // The sign and the number are separate nodes, so they are joined again: SET
                // DEFAULT -1 gives "-1", read as the number -1.
                for (qsizetype j = i + 3; j < t.size(); ++j) lit += sql::render(t[j]);
                st.defaultValue = JetLiteralValue(lit);
                return st;
            }
        }
        st.isDdl = true;
        return st;
    }
    // The exact count of three sends a DROP TABLE with further words to the plain DDL case below.
    if (t[0].isWord("DROP") && t.size() == 3 && t[1].isWord("TABLE") && isName(t[2])) {
        st.kind = JetStatement::DropTable;
        st.table.name = t[2].text;
        return st;
    }
    // Has to stay after the shapes above, as it accepts any remaining statement that starts with
    // one of these words.
    if (t[0].isWord("DROP") || t[0].isWord("CREATE") || t[0].isWord("ALTER")) {
        st.isDdl = true;
        return st;
    }
    if (t[0].isWord("SELECT")) {
        // SELECT list INTO target FROM ...: INTO at the top level, before FROM.
        qsizetype into = -1;
        // A parenthesised subquery is a single Group node here, so an INTO or FROM inside it is
        // not seen.
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all[i].isWord("FROM")) break;
            if (all[i].isWord("INTO")) { into = i; break; }
        }
        if (into >= 0) {
            qsizetype j = into + 1;
            while (j < all.size() && all[j].is(Kind::Space)) ++j;
            if (j < all.size() && isName(all[j])) {
                st.kind = JetStatement::SelectInto;
                st.table.name = all[j].text;
                QList<Node> rest = all.mid(0, into);
                // One blank after the target goes with it: `SELECT a INTO b FROM t` leaves `SELECT
                // a FROM t` as the source.
                rest += all.mid(j + 1 < all.size() && all[j + 1].is(Kind::Space) ? j + 2 : j + 1);
                st.sourceSql = sql::render(rest);
            }
        }
    }
    return st;
}

} // namespace db
