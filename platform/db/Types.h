#pragma once
// Column kinds that the layer maps to each back end, and the catalogue's descriptions of tables.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

// Storage kinds. Boolean is stored as -1/0; Currency has REAL affinity in SQLite and DECIMAL(19,4) in
// MariaDB and reads back as a double rounded to four places (Recordset::currency gives it exactly);
// Single passes through float both ways; DateTime is ISO text in SQLite (date only at midnight).
enum class ColumnType {
    Boolean,
    Integer16,
    Integer32,
    Single,
    Double,
    Currency,
    DateTime,
    Text,   // up to `size` characters (255 when size is 0)
    Memo,   // long text
    Counter, // 32-bit auto-increment key
    Unknown,
};

// The old data-access type code of a kind (1 Boolean, 2 Byte, 3 Integer, 4 Long, 5 Currency, 6 Single,
// 7 Double, 8 Date, 10 Text, 12 Memo) and back; unknown codes give ColumnType::Unknown / 0.
int DaoTypeCode(ColumnType type);
ColumnType FromDaoTypeCode(int code);
QString ColumnTypeName(ColumnType type);

struct ColumnDef {
    ColumnDef() = default;
    ColumnDef(QString name_, ColumnType type_, int size_ = 0, bool required_ = false, QVariant default_ = {})
        : name(std::move(name_)), type(type_), size(size_), required(required_), defaultValue(std::move(default_)) {}
    QString name;
    ColumnType type = ColumnType::Text;
    int size = 0;              // text length; 0 = the kind's default
    bool required = false;     // NOT NULL
    QVariant defaultValue;     // invalid = no default
};

struct IndexDef {
    QString name;              // the primary key is named "PrimaryKey"
    QStringList columns;       // in key order
    bool primary = false;
    bool unique = false;
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;  // in table order
    QList<IndexDef> indexes;   // the primary key among them (primary = true)
};

} // namespace db
