#pragma once
// SQL on an open database of the data layer: prepared statements with bound values, and the
// columns of a table as the file describes them. Engine errors are thrown as the rest of the layer
// throws them (a damaged file is 3343 here too). Only names taken from the files' own table
// descriptions reach the SQL text, quoted.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dao/Dao.h"

struct sqlite3_stmt;

namespace dao {

namespace detail {
struct Conn;
}

// "name" with inner quotes doubled.
QByteArray Quote(const QString& identifier);

// One prepared statement on a database; reset after each walk, finalized on destruction.
// Preparing a statement that writes ends the walks of the database's cursors. A table the file
// lacks is 3078, a field it lacks 3265.
class Statement {
public:
    Statement(Database& database, const QByteArray& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, int64_t v);
    Statement& BindDouble(int index, double v);
    Statement& Bind(int index, const QString& v);
    Statement& BindBlob(int index, const QByteArray& v);
    Statement& BindNull(int index);
    // Binds the value of a column of another statement's current row, as it is stored.
    Statement& BindColumn(int index, const Statement& from, int column);
    // Steps once: true on a row. Throws on an error (the statement is reset then).
    bool Next();
    // Steps to the end of a statement that returns no rows, then resets it.
    void Run();
    // Resets the statement and clears its bound values.
    void Reset();

    int Columns() const;
    QString ColumnName(int column) const;
    bool IsNull(int column) const;
    int64_t Int(int column) const;
    QString Text(int column) const;

private:
    std::shared_ptr<detail::Conn> conn_;
    sqlite3_stmt* s_ = nullptr;
};

// The fields of the table in the file's column order: the names as the file has them, the
// logical types, sizes (a text field's size, 255 when none is set; 0 for other types) and
// defaults from the layer's description. 3078 for a missing table.
std::vector<FieldDef> TableColumns(Database& database, const QString& table);

}  // namespace dao
