// Table definitions: reading a table's description from the file, listing tables and fields,
// creating tables and appending fields.
//
// The file describes itself. Each column is declared with a type name that tells its logical
// type (BOOLEAN, SMALLINT, INTEGER, DOUBLE, DATETIME, VARCHAR(n), LONGTEXT, ...), and the
// layer's own tables "_dao_fields" and "_dao_indexes" keep what SQLite cannot: the defaults
// given to new rows and the logical index names with their properties. A physical index is
// named "<table>_<logical name>"; an index on the auto-number alone is the table's own rowid
// order and has no physical index. A table that the layer did not make is read from its
// declared column types and physical index names alone.

#include <QSet>

#include "platform/dao/DaoInternal.h"

namespace dao {

using namespace detail;

namespace detail {
namespace {

const char* const kSource = "DAO.TableDefs";

// SQLite compares names without regard to ASCII case only; the layer does the same.
QString FoldName(const QString& name) {
    // Works on a copy and moves only A to Z, by adding 32 ('A' 65 becomes 'a' 97). Other letters
    // stay as they are, so names that differ in the case of an accented letter remain two names.
    QString f = name;
    for (QChar& c : f)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return f;
}

// The name is folded before it is compared, so the two table constants must be in lower case to
// match at all. Callers treat a hidden table as one that the file does not have.
bool IsHiddenTable(const QString& name) {
    const QString f = FoldName(name);
    return f.startsWith(QLatin1String("sqlite_")) || f == QLatin1String(kFieldsTable) ||
           f == QLatin1String(kIndexesTable);
}

// Marked noreturn because callers go straight on with the value they looked up: CreateTable would
// otherwise store a column position of -1.
[[noreturn]] void NotFound(const char* source) {
    Throw(ErrNo::ItemNotFound, QStringLiteral("Item not found in this collection."), source);
}

// Names the program's schema gives: no control characters, none of the characters names may
// not hold, not blank-led, at most 64 characters, and none of the names the engine reserves.
void CheckName(const QString& name, const char* source) {
    // Length is counted in UTF-16 units, so a character outside the basic plane takes two of the
    // 64.
    bool ok = !name.isEmpty() && name.size() <= 64 && !name.startsWith(QLatin1Char(' '));
    // Refusing everything below 32 also keeps the newline out of field names, which WriteIndexRow
    // relies on when it joins them into one string.
    for (QChar c : name)
        if (c.unicode() < 32 || c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('`') ||
            c == QLatin1Char('[') || c == QLatin1Char(']'))
            ok = false;
    if (ok && IsHiddenTable(name)) ok = false;
    // Reserves the whole prefix, not just the two tables in use. Field and index names pass
    // through here too, so they are held to the same reserved names as tables.
    if (FoldName(name).startsWith(QLatin1String("_dao_"))) ok = false;
    if (!ok) Throw(Err::InvalidName, QStringLiteral("'%1' isn't a valid name.").arg(name), source);
}

// Takes a bare handle, for callers without a Conn, and therefore compiles its statement on each
// call. The bound name is not copied by SQLite, so it must outlive the statement.
bool HasTable(sqlite3* db, const char* name) {
    Stmt s(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1", kSource);
    sqlite3_bind_text(s.get(), 1, name, -1, SQLITE_STATIC);
    Running r(s.get());
    return r.step(kSource);
}

}  // namespace

// Both tables are required; a file with only one of them does not count as describing itself.
bool DescribesItself(sqlite3* db) { return HasTable(db, kFieldsTable) && HasTable(db, kIndexesTable); }

// Can be called before any write of a description, since a table that exists is left alone. Called
// inside AsOneChange, so that tables made here disappear again if the rest of the change fails.
void EnsureMetadataTables(sqlite3* db) {
    // NOCASE on both key columns makes rows whose names differ only in ASCII case the same row.
    // The column "dflt" has no declared type, so SQLite applies no conversion to the default and
    // keeps the kind of value it was given.
    if (!HasTable(db, kFieldsTable))
        Exec(db,
             "CREATE TABLE \"_dao_fields\"(\"tbl\" TEXT NOT NULL COLLATE NOCASE, \"name\" TEXT NOT NULL "
             "COLLATE NOCASE, \"type\" INTEGER NOT NULL, \"size\" INTEGER NOT NULL, \"dflt\", "
             "PRIMARY KEY(\"tbl\", \"name\"))",
             kSource);
    if (!HasTable(db, kIndexesTable))
        Exec(db,
             "CREATE TABLE \"_dao_indexes\"(\"tbl\" TEXT NOT NULL COLLATE NOCASE, \"name\" TEXT NOT NULL "
             "COLLATE NOCASE, \"fields\" TEXT NOT NULL, \"isprimary\" INTEGER NOT NULL, \"isunique\" "
             "INTEGER NOT NULL, \"ignorenulls\" INTEGER NOT NULL, PRIMARY KEY(\"tbl\", \"name\"))",
             kSource);
}

namespace {

// Runs a change of the definitions as one unit, inside or outside the program's transaction.
template <typename F>
void AsOneChange(Conn& c, F&& body) {
    // This and the SAVEPOINT stand outside the try: if either throws, there is no savepoint yet to
    // roll back.
    c.StopWalks();
    // A savepoint nests inside an open transaction, where BEGIN would fail. With no transaction
    // open it starts one, and releasing it then commits.
    Exec(c.Db, "SAVEPOINT dao_definitions", kSource);
    try {
        body();
        // Inside the try because the release can be the real commit and can fail; the change is
        // then rolled back like any other failure.
        Exec(c.Db, "RELEASE dao_definitions", kSource);
    } catch (...) {
        // ROLLBACK TO undoes the work but leaves the savepoint on the stack, so the RELEASE must
        // follow. The result is ignored on purpose of order: the exception already in flight is
        // the one the caller gets.
        sqlite3_exec(c.Db, "ROLLBACK TO dao_definitions; RELEASE dao_definitions", nullptr, nullptr, nullptr);
        c.ForgetTables();
        throw;
    }
    // Table() answers from its cache first, so without this a new column would not be seen.
    // Callers that still hold a shared pointer to the old description keep it alive and unchanged.
    c.ForgetTables();
}

// Whether the file has a table of that name, through the connection's kept statement.
bool HasTable(Conn& c, const char* name) {
    // StoredTableName uses the same key, "tablename", with the same SQL text. The two must stay
    // alike, since they share the one kept statement.
    sqlite3_stmt* s =
        c.Cached("tablename", "SELECT name FROM sqlite_master WHERE type='table' AND name=?1", kSource);
    sqlite3_bind_text(s, 1, name, -1, SQLITE_STATIC);
    Running r(s);
    return r.step(kSource);
}

// The stored name of a table (as created), or empty when the file has none of that name.
QString StoredTableName(Conn& c, const QString& name) {
    // Hidden tables are reported as missing, which keeps the layer's and SQLite's own tables out
    // of reach of every method that looks its table up here.
    if (IsHiddenTable(name)) return {};
    sqlite3_stmt* s =
        c.Cached("tablename", "SELECT name FROM sqlite_master WHERE type='table' AND name=?1", kSource);
    Bind(s, 1, name.toUtf8());
    Running r(s);
    if (!r.step(kSource)) return {};
    // The text belongs to the statement and is valid only while it stays on this row, so it is
    // turned into a QString before r goes out of scope.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
}

const char* const kFieldSeparator = "\n";  // no field name holds a control character

// The key is table and field name, so writing a field a second time replaces its row instead of
// failing.
void WriteFieldRow(sqlite3* db, const QString& table, const Column& col) {
    Stmt s(db,
           "INSERT OR REPLACE INTO \"_dao_fields\"(\"tbl\", \"name\", \"type\", \"size\", \"dflt\") "
           "VALUES(?1, ?2, ?3, ?4, ?5)",
           kSource);
    Bind(s.get(), 1, table.toUtf8());
    Bind(s.get(), 2, col.Name.toUtf8());
    // The enum's number itself goes into the file and Table() casts it back. Renumbering FieldType
    // would change the meaning of files already written.
    Bind(s.get(), 3, int64_t(col.Type));
    Bind(s.get(), 4, int64_t(col.Size));
    Bind(s.get(), 5, col.Default);
    Running r(s.get());
    r.step(kSource);
}

// Columns are held in memory as positions but stored as names, in key order. With the fields Id,
// Name and City, the positions {2, 0} are stored as "City", a newline, "Id"; Table() splits the
// string and finds the positions again.
void WriteIndexRow(sqlite3* db, const QString& table, const TableInfo& t, const IndexInfo& idx) {
    QStringList names;
    for (int c : idx.Columns) names << t.Columns[c].Name;
    Stmt s(
        db,
        "INSERT OR REPLACE INTO \"_dao_indexes\"(\"tbl\", \"name\", \"fields\", \"isprimary\", \"isunique\", "
        "\"ignorenulls\") VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
        kSource);
    Bind(s.get(), 1, table.toUtf8());
    Bind(s.get(), 2, idx.Name.toUtf8());
    Bind(s.get(), 3, names.join(QLatin1String(kFieldSeparator)).toUtf8());
    Bind(s.get(), 4, int64_t(idx.Primary));
    Bind(s.get(), 5, int64_t(idx.Unique));
    Bind(s.get(), 6, int64_t(idx.IgnoreNulls));
    Running r(s.get());
    r.step(kSource);
}

// Only text columns carry the collation. The indexes made in CreateTable name none of their own,
// so they take it over from the column and sort the same way.
QByteArray ColumnSql(const FieldDef& f) {
    QByteArray sql = Quote(f.Name) + ' ' + DeclaredType(f);
    if (f.Type == FieldType::Text || f.Type == FieldType::Memo) sql += QByteArray(" COLLATE ") + kCollation;
    return sql;
}

// Type and Size are filled in before ToStored is given the column along with the default. A Text
// field with size 0 or less gets 255, and every other type gets 0. An auto-number gets no default.
Column ColumnFromDef(const FieldDef& f, const char* source) {
    Column col;
    col.Name = f.Name;
    col.Type = f.Type;
    col.Size = f.Type == FieldType::Text ? (f.Size > 0 ? f.Size : 255) : 0;
    col.AutoIncrement = f.AutoIncrement;
    if (!f.AutoIncrement) col.Default = ToStored(f.DefaultValue, col, source);
    return col;
}

}  // namespace

int TableInfo::FindColumn(const QString& name) const {
    // The program names fields as they are spelled: that common case needs no folded copy.
    for (size_t i = 0; i < Columns.size(); ++i)
        if (Columns[i].Name.size() == name.size() && Columns[i].Name == name) return int(i);
    // Falls back to the folded name, so "ID" finds "Id". This works only if whoever adds to
    // Columns also adds the folded name with the same position; -1 means no such column.
    const auto it = ColumnByFoldedName.constFind(FoldName(name));
    return it == ColumnByFoldedName.constEnd() ? -1 : it.value();
}

// An exact match wins over one that differs in case, even if it comes later in the list. The
// pointer leads into Indexes, so it is good only while this TableInfo lives and its list is not
// changed.
const IndexInfo* TableInfo::FindIndex(const QString& name) const {
    for (const IndexInfo& i : Indexes)
        if (i.Name == name) return &i;
    for (const IndexInfo& i : Indexes)
        if (i.Name.compare(name, Qt::CaseInsensitive) == 0) return &i;
    return nullptr;
}

// Builds the description in steps: columns from the declared types, then corrections from
// "_dao_fields", then indexes either from "_dao_indexes" or from the physical ones. The result is
// shared and read-only, and is kept until ForgetTables.
std::shared_ptr<const TableInfo> Conn::Table(const QString& name, const char* source) {
    CheckOpen(source);
    const QString key = FoldName(name);
    // The cache is keyed by the folded name, so after one successful read any ASCII spelling of
    // the name is answered here, without the exact lookup below.
    if (auto it = Tables.constFind(key); it != Tables.constEnd()) return it.value();

    const QString stored = StoredTableName(*this, name);
    if (stored.isEmpty())
        Throw(Err::TableNotFound, QStringLiteral("Cannot find the input table or query '%1'.").arg(name),
              source);

    auto t = std::make_shared<TableInfo>();
    t->Name = stored;
    const QByteArray quoted = Quote(stored);
    int pkColumns = 0;
    int pkColumn = -1;
    {
        Stmt s(Db, "PRAGMA table_info(" + quoted + ")", source);
        Running r(s.get());
        while (r.step(source)) {
            Column col;
            col.Name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1)));
            const QString declared =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 2)));
            col.Type = TypeFromDeclared(declared, &col.Size);
            // Column 5 is 0 outside the primary key, otherwise the position within it. All key
            // columns are counted, because a key over two columns is not the rowid even if one of
            // them is INTEGER.
            if (sqlite3_column_int(s.get(), 5) > 0) {
                ++pkColumns;
                // SQLite makes a key column the rowid only when it is declared exactly INTEGER;
                // INT PRIMARY KEY is an ordinary column with its own index.
                if (declared.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                    pkColumn = int(t->Columns.size());
            }
            // Must come before the push_back: the current size is the position the column is about
            // to get, and its name is moved away on the next line.
            t->ColumnByFoldedName.insert(FoldName(col.Name), int(t->Columns.size()));
            t->Columns.push_back(std::move(col));
        }
    }
    // An INTEGER PRIMARY KEY of one column is the rowid: the auto-number.
    if (pkColumns == 1 && pkColumn >= 0) t->Columns[pkColumn].AutoIncrement = true;

    // The statements on the layer's own tables are kept: every table of a file is read this way.
    const bool metadata = HasTable(*this, kFieldsTable) && HasTable(*this, kIndexesTable);
    bool described = false;
    if (metadata) {
        sqlite3_stmt* s = Cached(
            "fieldsof", "SELECT \"name\", \"type\", \"size\", \"dflt\" FROM \"_dao_fields\" WHERE \"tbl\"=?1",
            source);
        Bind(s, 1, stored.toUtf8());
        Running r(s);
        while (r.step(source)) {
            // One row is enough to count as described, even if its column is not found below. From
            // then on the indexes come from "_dao_indexes" alone.
            described = true;
            const int c =
                t->FindColumn(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))));
            // A row for a field that the table does not have is passed over. In the other
            // direction, a column without a row keeps the type and size from its declaration and
            // has no default.
            if (c < 0) continue;
            Column& col = t->Columns[c];
            col.Type = FieldType(sqlite3_column_int(s, 1));
            col.Size = sqlite3_column_int(s, 2);
            col.Default = ReadStored(s, 3);
        }
    }
    if (described) {
        // Rowid order is the order in which the rows were written, so the indexes come back in the
        // order CreateTable was given them.
        sqlite3_stmt* s = Cached("indexesof",
                                 "SELECT \"name\", \"fields\", \"isprimary\", \"isunique\", \"ignorenulls\" "
                                 "FROM \"_dao_indexes\" WHERE \"tbl\"=?1 ORDER BY rowid",
                                 source);
        Bind(s, 1, stored.toUtf8());
        Running r(s);
        while (r.step(source)) {
            IndexInfo idx;
            idx.Name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            const QString fields =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
            for (const QString& f : fields.split(QLatin1String(kFieldSeparator), Qt::SkipEmptyParts)) {
                const int c = t->FindColumn(f);
                if (c >= 0) idx.Columns.push_back(c);
            }
            idx.Primary = sqlite3_column_int(s, 2) != 0;
            idx.Unique = sqlite3_column_int(s, 3) != 0;
            idx.IgnoreNulls = sqlite3_column_int(s, 4) != 0;
            if (idx.Columns.empty()) continue;
            // Not stored in the file but worked out here: an index on the auto-number Id alone is
            // RowidOnly, one on Id and Name is not.
            idx.RowidOnly = idx.Columns.size() == 1 && t->Columns[idx.Columns[0]].AutoIncrement;
            t->Indexes.push_back(std::move(idx));
        }
    } else {
        // A table made elsewhere: the auto-number gives "By" + its name, and every physical index
        // named "<table>_<name>" gives the index <name>.
        if (pkColumns == 1 && pkColumn >= 0) {
            IndexInfo idx;
            idx.Name = QStringLiteral("By") + t->Columns[pkColumn].Name;
            idx.Columns = {pkColumn};
            idx.Primary = idx.Unique = idx.RowidOnly = true;
            t->Indexes.push_back(std::move(idx));
        }
        // For a table Orders the prefix is "Orders_", so "Orders_ByDate" becomes the index ByDate.
        // The indexes SQLite makes itself for constraints, named "sqlite_autoindex_...", do not
        // fit and are left out.
        const QString prefix = stored + QLatin1Char('_');
        Stmt list(Db, "PRAGMA index_list(" + quoted + ")", source);
        Running r(list.get());
        while (r.step(source)) {
            const QString physical =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 1)));
            // The second test drops a physical index named just "Orders_", which would leave an
            // empty logical name.
            if (!physical.startsWith(prefix, Qt::CaseInsensitive) || physical.size() == prefix.size())
                continue;
            IndexInfo idx;
            idx.Name = physical.mid(prefix.size());
            idx.Unique = sqlite3_column_int(list.get(), 2) != 0;
            idx.IgnoreNulls =
                sqlite3_column_int(list.get(), 4) != 0;  // partial: rows with Null keys left out
            Stmt info(Db, "PRAGMA index_info(" + Quote(physical) + ")", source);
            Running ri(info.get());
            while (ri.step(source)) {
                // SQLite gives a null name for a key part that is the rowid or an expression. Such
                // a part is skipped, and an index with no other parts is not listed.
                const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 2));
                const int c = n ? t->FindColumn(QString::fromUtf8(n)) : -1;
                if (c >= 0) idx.Columns.push_back(c);
            }
            if (!idx.Columns.empty()) t->Indexes.push_back(std::move(idx));
        }
    }
    // Entered only when everything has been read, so an exception on the way leaves no half-filled
    // description in the cache.
    Tables.insert(key, t);
    return t;
}

}  // namespace detail

// --- Database: table definitions -------------------------------------------------------------

QStringList Database::TableNames() const {
    Conn& c = *d_->C;
    c.CheckOpen(kSource);
    sqlite3_stmt* s =
        c.Cached("tablenames", "SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid", kSource);
    Running r(s);
    QStringList names;
    while (r.step(kSource)) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        // Filters in code rather than in the SQL, so that the list and the single lookups use the
        // same rule for what is hidden.
        if (!IsHiddenTable(name)) names << name;
    }
    return names;
}

bool Database::TableExists(const QString& table) const {
    Conn& c = *d_->C;
    c.CheckOpen(kSource);
    // The name as it is spelled: the file's own table of tables compares names exactly.
    return !StoredTableName(c, table).isEmpty();
}

namespace {
// The exact lookup comes first because Table() alone would depend on its cache: "orders" would be
// found once "Orders" had been read, and not before. It also makes a missing table an "item not
// found" error here.
std::shared_ptr<const TableInfo> DefinedTable(Conn& c, const QString& table) {
    c.CheckOpen(kSource);
    if (StoredTableName(c, table).isEmpty()) NotFound(kSource);
    return c.Table(table, kSource);
}
}  // namespace

QStringList Database::FieldNames(const QString& table) const {
    const auto t = DefinedTable(*d_->C, table);
    QStringList names;
    for (const Column& col : t->Columns) names << col.Name;
    return names;
}

bool Database::FieldExists(const QString& table, const QString& field) const {
    // Compares exactly, unlike FindColumn: with a field "Id", asking for "id" gives false, yet
    // AppendField refuses "id" as a duplicate. A missing table throws instead of giving false.
    return FieldNames(table).contains(field, Qt::CaseSensitive);
}

// Turns the internal description back into the form CreateTable takes, with positions replaced by
// names. RowidOnly is not passed on, since CreateTable derives it again.
TableDef Database::Definition(const QString& table) const {
    const auto t = DefinedTable(*d_->C, table);
    TableDef def;
    def.Name = t->Name;
    for (const Column& col : t->Columns) {
        FieldDef f;
        f.Name = col.Name;
        f.Type = col.Type;
        f.Size = col.Size;
        f.AutoIncrement = col.AutoIncrement;
        f.DefaultValue = DefaultAsValue(col);
        def.Fields.push_back(std::move(f));
    }
    for (const IndexInfo& idx : t->Indexes) {
        IndexDef i;
        i.Name = idx.Name;
        for (int c : idx.Columns) i.Fields << t->Columns[c].Name;
        i.Primary = idx.Primary;
        i.Unique = idx.Unique;
        i.IgnoreNulls = idx.IgnoreNulls;
        def.Indexes.push_back(std::move(i));
    }
    return def;
}

// Checks the whole definition and builds the SQL before anything is written; only the AsOneChange
// block at the end touches the file.
void Database::CreateTable(const TableDef& def) {
    Conn& c = *d_->C;
    c.CheckOpen(kSource);
    CheckName(def.Name, kSource);
    if (!StoredTableName(c, def.Name).isEmpty())
        Throw(Err::TableExists, QStringLiteral("Table '%1' already exists.").arg(def.Name), kSource);
    if (def.Fields.empty())
        Throw(ErrNo::InvalidCall, QStringLiteral("The table '%1' has no fields.").arg(def.Name), kSource);

    // A working copy for lookups and for writing the rows; it never enters the connection's cache.
    // The next call of Table() reads the new table from the file.
    TableInfo t;
    t.Name = def.Name;
    int autoColumn = -1;
    for (const FieldDef& f : def.Fields) {
        CheckName(f.Name, kSource);
        // Looks only at the fields added so far, so the second of two equal names is the one
        // reported. "Name" and "NAME" count as equal.
        if (t.FindColumn(f.Name) >= 0)
            Throw(Err::DuplicateField, QStringLiteral("Cannot define field '%1' more than once.").arg(f.Name),
                  kSource);
        if (f.AutoIncrement) {
            if (f.Type != FieldType::Long || autoColumn >= 0)
                Throw(ErrNo::InvalidCall,
                      QStringLiteral("Only one Long field of a table can be its auto-number ('%1').")
                          .arg(f.Name),
                      kSource);
            autoColumn = int(t.Columns.size());
        }
        t.ColumnByFoldedName.insert(FoldName(f.Name), int(t.Columns.size()));
        t.Columns.push_back(ColumnFromDef(f, kSource));
    }
    QSet<QString> indexNames;
    bool primary = false;
    for (const IndexDef& i : def.Indexes) {
        CheckName(i.Name, kSource);
        if (indexNames.contains(FoldName(i.Name)))
            Throw(Err::ObjectExists, QStringLiteral("Index '%1' already exists.").arg(i.Name), kSource);
        indexNames.insert(FoldName(i.Name));
        if (i.Primary && primary)
            Throw(ErrNo::InvalidCall,
                  QStringLiteral("The table '%1' has more than one primary index.").arg(def.Name), kSource);
        primary = primary || i.Primary;
        if (i.Fields.isEmpty())
            Throw(ErrNo::InvalidCall, QStringLiteral("The index '%1' has no fields.").arg(i.Name), kSource);
        IndexInfo idx;
        idx.Name = i.Name;
        for (const QString& f : i.Fields) {
            const int col = t.FindColumn(f);
            // Fields are all in place by now, so an index may name any of them, in any ASCII case.
            if (col < 0) NotFound(kSource);
            idx.Columns.push_back(col);
        }
        idx.Primary = i.Primary;
        // A primary index is unique whatever the definition says, so Definition() later reports
        // Unique as true for it.
        idx.Unique = i.Unique || i.Primary;
        idx.IgnoreNulls = i.IgnoreNulls;
        // Without an auto-number autoColumn stays -1, which no position equals, so every index of
        // such a table gets a physical one.
        idx.RowidOnly = idx.Columns.size() == 1 && idx.Columns[0] == autoColumn;
        t.Indexes.push_back(std::move(idx));
    }

    QByteArray sql = "CREATE TABLE " + Quote(def.Name) + '(';
    for (size_t i = 0; i < def.Fields.size(); ++i) {
        if (i) sql += ", ";
        // The type must be the bare word INTEGER for the column to become the rowid. AUTOINCREMENT
        // further keeps SQLite from giving the number of a deleted row to a new one.
        if (int(i) == autoColumn)
            sql += Quote(def.Fields[i].Name) + " INTEGER PRIMARY KEY AUTOINCREMENT";
        else
            sql += ColumnSql(def.Fields[i]);
    }
    sql += ')';

    AsOneChange(c, [&] {
        EnsureMetadataTables(c.Db);
        Exec(c.Db, sql.constData(), kSource);
        for (const IndexInfo& idx : t.Indexes) {
            // Only the physical index is skipped. The logical one still gets its row in the last
            // loop, or its name would be lost.
            if (idx.RowidOnly) continue;
            QByteArray isql = idx.Unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
            isql += Quote(def.Name + QLatin1Char('_') + idx.Name) + " ON " + Quote(def.Name) + '(';
            QByteArray where;
            for (size_t k = 0; k < idx.Columns.size(); ++k) {
                const QByteArray col = Quote(t.Columns[idx.Columns[k]].Name);
                if (k) {
                    isql += ", ";
                    where += " AND ";
                }
                isql += col;
                where += col + " IS NOT NULL";
            }
            isql += ')';
            // A row is left out as soon as one of its key columns is Null: for A and B the
            // condition is A IS NOT NULL AND B IS NOT NULL. Table() recognises such a partial
            // index as IgnoreNulls in a table without a description.
            if (idx.IgnoreNulls) isql += " WHERE " + where;
            Exec(c.Db, isql.constData(), kSource);
        }
        for (const Column& col : t.Columns) WriteFieldRow(c.Db, def.Name, col);
        for (const IndexInfo& idx : t.Indexes) WriteIndexRow(c.Db, def.Name, t, idx);
    });
}

void Database::AppendField(const QString& table, const FieldDef& field) {
    Conn& c = *d_->C;
    const auto t = DefinedTable(c, table);
    CheckName(field.Name, kSource);
    if (t->FindColumn(field.Name) >= 0)
        Throw(Err::DuplicateField, QStringLiteral("Cannot define field '%1' more than once.").arg(field.Name),
              kSource);
    // SQLite cannot add a primary key column to an existing table, and the auto-number is one.
    if (field.AutoIncrement)
        Throw(ErrNo::InvalidCall, QStringLiteral("An auto-number field can only be made with its table."),
              kSource);
    // The default is converted before the savepoint opens, so an exception from it leaves the file
    // untouched.
    const Column col = ColumnFromDef(field, kSource);

    // Without a DEFAULT clause: SQLite would show the default in every existing row. Existing
    // rows hold Null; the layer gives the default to rows added from now on.
    const QByteArray sql = "ALTER TABLE " + Quote(t->Name) + " ADD COLUMN " + ColumnSql(field);
    AsOneChange(c, [&] {
        // Must come before the statement below, which cannot be compiled while "_dao_fields" does
        // not exist.
        EnsureMetadataTables(c.Db);
        // A table that the layer did not make gets its description written first, so that it
        // keeps reading the same once one of its fields is described.
        sqlite3_stmt* s = c.Cached("described", "SELECT 1 FROM \"_dao_fields\" WHERE \"tbl\"=?1", kSource);
        Bind(s, 1, t->Name.toUtf8());
        bool described = false;
        {
            // Has a block of its own so that the read is over before the same connection starts to
            // write and alter the table.
            Running r(s);
            described = r.step(kSource);
        }
        if (!described) {
            for (const Column& existing : t->Columns) WriteFieldRow(c.Db, t->Name, existing);
            // The index rows are as necessary as the field rows: once the table counts as
            // described, Table() no longer looks at physical indexes, and those without a row
            // would vanish from the definition.
            for (const IndexInfo& idx : t->Indexes) WriteIndexRow(c.Db, t->Name, *t, idx);
        }
        Exec(c.Db, sql.constData(), kSource);
        // t still describes the table without the new field, so the field's row is written
        // separately. AsOneChange then drops the cached description, and the next read finds both
        // the column and its row.
        WriteFieldRow(c.Db, t->Name, col);
    });
}

}  // namespace dao
