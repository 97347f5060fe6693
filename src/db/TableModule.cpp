/*
 * Carries out the reads, writes, seeks and row loops of the table modules on one shared cursor per
 * table. Row operations reach the recordset through rs(), which raises an error while the cursor
 * is closed. Gets and puts act on the current row, so a caller first positions the cursor by ID,
 * seek or create. The chosen index and the current row carry over to the next caller.
 */
#include "src/db/TableModule.h"

#include <map>

#include "src/core/Globals.h"

namespace db {

dao::Recordset& Cursor::rs() {
    if (!Rs) RaiseObjectNotSet();
    return *Rs;
}

Cursor& CursorOf(const QString& table) {
    // Node-based: references stay valid as modules register.
    static std::map<QString, Cursor> cursors;
    // The first request makes a closed cursor; later ones return the same object, position and
    // index included.
    Cursor& c = cursors[table];
    c.Table = table;
    return c;
}

QDateTime DateZero() {
    // The date-time zero of the stored dates: 30 December 1899, midnight.
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

void PutValue(Cursor& c, const char* field, const dao::Value& value) {
    dao::Recordset& rs = c.rs();
    rs.Edit();
    rs.SetField(QString::fromLatin1(field), value);
    rs.Update();
}

void PutValues(Cursor& c, const std::vector<FieldValue>& values) {
    if (values.empty()) return;
    dao::Recordset& rs = c.rs();
    rs.Edit();
    for (const FieldValue& v : values) rs.SetField(QString::fromLatin1(v.first), v.second);
    rs.Update();
}

void Open(Cursor& c, dao::Database& database) {
    // The old recordset is dropped before the new one opens, so a failed open leaves the cursor
    // closed.
    if (c.Rs) {
        c.Rs->Close();
        c.Rs.reset();
    }
    c.Rs = database.OpenRecordset(c.Table);
}

void Finit(Cursor& c, const QString& traceName) {
    // After a fatal error a failing close is swallowed and the recordset released anyway.
    if (Globals::FatalError) {
        try {
            if (c.Rs) c.Rs->Close();
        } catch (...) {
        }
        c.Rs.reset();
        return;
    }
    Traced(traceName, [&] {
        if (c.Rs) c.Rs->Close();
        c.Rs.reset();
    });
}

ProgramError RecordNotFound(int32_t id, const char* member) {
    return ProgramError(
        -1, QStringLiteral("Record with ID = ") + QString::number(id) + QStringLiteral(" not found."),
        QString::fromLatin1(member));
}

void GoToID(Cursor& c, int32_t id, const char* member) {
    dao::Recordset& rs = c.rs();
    rs.SetIndex(QStringLiteral("ByID"));
    int32_t current = -1;
    try {
        const dao::Value v = rs.Field(QStringLiteral("ID"));
        if (!v.isNull()) current = v.toInt();
    } catch (const ProgramError& e) {
        // Having no current row is normal here and leads to a seek; any other error goes to the
        // caller.
        if (e.Number != ErrNo::NoCurrentRecord) throw;
    }
    // ByID was set above all the same, so the index afterwards does not depend on whether the seek
    // was skipped.
    if (current == id) return;
    ++c.SeekCount;
    rs.Seek(dao::Value(int(id)));
    if (rs.NoMatch()) throw RecordNotFound(id, member);
}

bool Seek(Cursor& c, const char* index, const dao::Value& key1) {
    dao::Recordset& rs = c.rs();
    rs.SetIndex(QString::fromLatin1(index));
    ++c.SeekCount;
    rs.Seek(key1);
    return !rs.NoMatch();
}

bool Seek(Cursor& c, const char* index, const dao::Value& key1, const dao::Value& key2) {
    dao::Recordset& rs = c.rs();
    rs.SetIndex(QString::fromLatin1(index));
    ++c.SeekCount;
    rs.Seek(key1, key2);
    return !rs.NoMatch();
}

void DeleteByID(Cursor& c, int32_t id, const char* member) {
    dao::Recordset& rs = c.rs();
    rs.SetIndex(QStringLiteral("ByID"));
    ++c.SeekCount;
    rs.Seek(dao::Value(int(id)));
    if (rs.NoMatch()) throw RecordNotFound(id, member);
    rs.Delete();
}

int32_t CurrentID(Cursor& c) { return FromValue<int32_t>(c.rs().Field(QStringLiteral("ID"))); }

namespace {
int32_t FinishCreate(Cursor& c) {
    dao::Recordset& rs = c.rs();
    rs.Update();
    // In DAO, Update after AddNew does not make the new row current, so without this move
    // CurrentID would not read the new row's ID.
    rs.SetBookmark(rs.LastModified());
    return CurrentID(c);
}
}  // namespace

int32_t Create(Cursor& c, std::initializer_list<std::pair<const char*, dao::Value>> values) {
    dao::Recordset& rs = c.rs();
    rs.AddNew();
    for (const auto& [name, value] : values) rs.SetField(QString::fromLatin1(name), value);
    return FinishCreate(c);
}

int32_t Create(Cursor& c, const std::vector<std::pair<QString, dao::Value>>& values) {
    dao::Recordset& rs = c.rs();
    rs.AddNew();
    for (const auto& [name, value] : values) rs.SetField(name, value);
    return FinishCreate(c);
}

void FillField(Cursor& c, const char* field, const dao::Value& value) {
    dao::Recordset& rs = c.rs();
    // Walking by ID keeps the order independent of the other fields, so rewriting one of them
    // cannot move a row within the loop.
    rs.SetIndex(QStringLiteral("ByID"));
    if (rs.RecordCount() == 0) return;
    const QString name = QString::fromLatin1(field);
    rs.MoveFirst();
    while (!rs.Eof()) {
        rs.Edit();
        rs.SetField(name, value);
        rs.Update();
        rs.MoveNext();
    }
    rs.MoveFirst();
}

void AddField(dao::Database& database, const char* table, const char* field, dao::FieldType type,
              const dao::Value& defaultValue) {
    dao::FieldDef def;
    def.Name = QString::fromLatin1(field);
    def.Type = type;
    def.DefaultValue = defaultValue;
    database.AppendField(QString::fromLatin1(table), def);
}

void FillList(Cursor& c, const char* index, ui::ListSink& list, const char* nameField,
              const std::function<bool(dao::Recordset&)>& qualifies) {
    dao::Recordset& rs = c.rs();
    rs.SetIndex(QString::fromLatin1(index));
    // Cleared before the empty-table test, so a table without rows leaves an empty list and not
    // the old entries.
    list.Clear();
    if (rs.RecordCount() == 0) return;
    const QString name = QString::fromLatin1(nameField);
    rs.MoveFirst();
    while (!rs.Eof()) {
        // The filter gets the recordset on the current row and must leave it there, since the name
        // and ID are read next.
        if (!qualifies || qualifies(rs)) {
            const int entry = list.AddItem(FromValue<QString>(rs.Field(name)));
            list.SetItemData(entry, CurrentID(c));
        }
        rs.MoveNext();
    }
    rs.MoveFirst();
}

}  // namespace db
