#pragma once
// Translation of Jet SQL into a back end's SQL, token by token (quoted literals are never touched).
// The base class holds the common rules; one small subclass per back end overrides what differs:
// identifier quoting, date literals, concatenation, column types, functions, row limits.
// Handled: [bracketed] and digit-led names (2011ReserveStudy), #MM/DD/YYYY# literals, "..." literals,
// & concatenation (Null counts as empty text), True/False -> -1/0, IsNull(x), IIf(c,a,b), Nz, DELETE *,
// DISTINCTROW, TOP n, the Jet functions the system's SQL uses, and a trailing ";".
// SELECT ... INTO and table DDL are executed by the connection through the catalogue, not translated here.
#include "platform/db/Types.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

namespace db {

enum class BackEnd;

class Dialect {
public:
    virtual ~Dialect() = default;
    virtual BackEnd backEnd() const = 0;

    // The back end's text of one Jet statement.
    QString translate(const QString& jetSql) const;

    // "name" quoted for the back end (embedded quote characters doubled).
    virtual QString quoteIdentifier(const QString& name) const;
    // A date (and time unless midnight) as the back end's literal.
    virtual QString dateLiteral(const QDateTime& value) const;
    // Joins text operands the way Jet's & does (a Null operand counts as empty text).
    virtual QString concatenate(const QStringList& operands) const;
    // The back end's column type text for a column kind (with collation for text).
    virtual QString columnType(const ColumnDef& column) const = 0;
    // "TEMP" / "TEMPORARY": the word that makes a table private to the connection.
    virtual QString privateTableWord() const = 0;
    // A Jet function call with already translated arguments; empty when the name is no Jet function
    // this dialect rewrites (the call then passes as written).
    virtual QString function(const QString& lowerName, const QStringList& args) const;
    // Whether TOP n becomes a LIMIT n at the end of the statement (else kept as TOP).
    virtual bool limitForTop() const { return true; }
    // Words that must be quoted when used as names on this back end (upper case).
    virtual bool isReservedName(const QString& upperWord) const;

    static std::unique_ptr<Dialect> forBackEnd(BackEnd backEnd);

protected:
    QString translateTokens(const QString& jetSql) const;
};

class SqliteDialect : public Dialect {
public:
    BackEnd backEnd() const override;
    QString columnType(const ColumnDef& column) const override;
    QString privateTableWord() const override { return QStringLiteral("TEMP"); }
    QString function(const QString& lowerName, const QStringList& args) const override;
};

class MariaDbDialect : public Dialect {
public:
    BackEnd backEnd() const override;
    QString quoteIdentifier(const QString& name) const override;
    QString concatenate(const QStringList& operands) const override;
    QString columnType(const ColumnDef& column) const override;
    QString privateTableWord() const override { return QStringLiteral("TEMPORARY"); }
    QString function(const QString& lowerName, const QStringList& args) const override;
    bool isReservedName(const QString& upperWord) const override;
};

class SqlServerDialect : public Dialect {
public:
    BackEnd backEnd() const override;
    QString quoteIdentifier(const QString& name) const override;
    QString dateLiteral(const QDateTime& value) const override;
    QString concatenate(const QStringList& operands) const override;
    QString columnType(const ColumnDef& column) const override;
    QString privateTableWord() const override { return QStringLiteral("#"); }
    QString function(const QString& lowerName, const QStringList& args) const override;
    bool limitForTop() const override { return false; }
};

} // namespace db
