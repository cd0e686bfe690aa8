#pragma once
// The catalogue of a connection's database: tables, their columns with kinds, keys and indexes, and the
// table-level DDL the system needs, written once here for every back end.
#include "platform/db/Connection.h"
#include "platform/db/Types.h"

namespace db {

class Catalog {
public:
    Catalog() = default;                          // Nothing
    explicit Catalog(const Connection& connection) : m_connection(connection) {}

    // User tables with their exact names, in name order (connection-private tables included).
    QStringList Tables() const;
    // Exact match first, else the one table whose name matches ignoring case.
    bool hasTable(const QString& name) const;
    // Columns in table order with their kinds. Error 3078 for a missing table.
    QList<ColumnDef> Columns(const QString& table) const;
    bool hasColumn(const QString& table, const QString& column) const;
    // Primary-key columns in key order; empty without a key. Exact (case-sensitive) table name.
    QStringList PrimaryKey(const QString& table) const;
    // Indexes including the primary key ("PrimaryKey").
    QList<IndexDef> Indexes(const QString& table) const;
    TableDef Table(const QString& table) const;

    // Whether a file's stored data can be used, for a file a user may have been handed: a text naming what is
    // wrong, empty when nothing is. A server's own types hold their values, so both are empty there.
    // The file's pages (SQLite's quick check): "damaged: ..." for a corrupt page.
    QString IntegrityProblem() const;
    // The values of each column against its kind: text in a number column, a whole number beyond its
    // column's range (16 or 32 bits), a fraction in a whole-number column, money beyond the money range.
    QString ValueProblem(const QString& table) const;

    // Creates a table from its columns and indexes (a primary index becomes the key named "PrimaryKey",
    // other indexes "idx<Column>" unless named). 3010 when it exists. `connectionPrivate` makes it
    // private to this connection (SQLite TEMP, MariaDB TEMPORARY): other connections do not see it, and
    // this connection's statements on that name reach it.
    void CreateTable(const TableDef& table, bool connectionPrivate = false);
    // 3376 "does not exist" for a missing table, 3211 "already in use" when another connection holds it.
    void DropTable(const QString& table);
    void RenameTable(const QString& from, const QString& to);
    void AddColumn(const QString& table, const ColumnDef& column); // existing rows get the default
    void CreateIndex(const QString& table, const IndexDef& index);
    // SELECT <columns> INTO <to> FROM <from> [WHERE ...]: creates `to` with the source columns' kinds
    // (no key, no index) and copies the rows, in one transaction. `where` is Jet SQL with `?` params.
    long CopyTable(const QString& from, const QString& to, const QStringList& columns = {},
                   const QString& where = {}, const QVariantList& params = {});

private:
    const Connection& connection() const;         // 91 for Nothing
    Connection m_connection;
};

} // namespace db
