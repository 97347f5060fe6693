// The table cursor. It keeps its current row by rowid (the bookmark) and reads the stored row on
// every field read, so no value outlives an update. Moves follow the chosen index: the order of
// its key fields, Null before any value, ties broken by rowid. A relative move starts from the
// current row's keys as they are stored now; after a Delete it starts from the keys the row had.
// Statements are prepared once per cursor and kept until the cursor or the database closes.
//
// A walk (MoveFirst then MoveNext, or MoveLast then MovePrevious) on an exclusively opened file
// steps one ordered statement instead of running a positioned query per row, for as long as
// nothing has been written on the connection and the cursor still stands where the walk left
// it. The walk statement keeps a read open, so every write of the layer ends all walks first
// (an open read would hold back the commit of a write outside a transaction); the next move
// then starts from the stored keys as above.

#include <algorithm>
#include <optional>

#include "platform/dao/DaoInternal.h"

namespace dao {

using namespace detail;

namespace detail {

namespace {
const char* const kSource = "DAO.Recordset";
const char* const kFieldSource = "DAO.Field";

[[noreturn]] void NoCurrentRecord() {
    Throw(ErrNo::NoCurrentRecord, QStringLiteral("No current record."), kSource);
}
[[noreturn]] void RecordIsDeleted() {
    Throw(Err::RecordDeleted, QStringLiteral("Record is deleted."), kSource);
}
}  // namespace

// The state of one cursor. Owned by its Recordset; listed in its connection until closed.
struct RecordsetImpl {
    std::shared_ptr<Conn> C;
    std::shared_ptr<const TableInfo> T;
    QByteArray QT;  // the table's quoted name
    bool Closed = false;

    int IdxPos = -1;  // the chosen index in T->Indexes; -1 = none (rowid order)

    std::optional<int64_t> Cur;  // the current row
    // Where relative moves start when the current row is gone (deleted): the keys it had in
    // the index PosIdx.
    bool HavePos = false;
    int PosIdx = -1;
    int64_t PosRowid = 0;
    std::vector<Stored> PosKeys;
    // The keys of the row a walk stands on are read from the walk statement only when they are
    // wanted: before the walk stops, or when the row has gone.
    bool KeysPending = false;

    bool Bof = false, Eof = false, NoMatch = false;

    enum class Mode { None, Editing, Adding } M = Mode::None;
    std::vector<std::optional<Stored>> Buf;  // fields assigned since Edit or AddNew
    int64_t EditRowid = 0;
    std::optional<int64_t> LastMod;

    // The walk in progress: a statement stepped in index order, or none.
    sqlite3_stmt* Walk = nullptr;
    bool WalkForward = true;
    int WalkIdx = -1;
    int64_t WalkRowid = 0;  // the row the walk gave last

    Stmt Read;                     // whether the current row exists
    Stmt SeekRowid;                // a Seek on the auto-number
    std::vector<Stored> SeekKeys;  // the keys of the last Seek, kept for their room
    // The field name read or assigned last and its column: a caller names the same field with
    // the same text again and again, so that text needs no lookup (the copy keeps it alive).
    QString LastName;
    int LastColumn = -1;
    std::vector<Stmt> ReadOne;    // one field of the current row, by column
    std::vector<Stmt> UpdateOne;  // one-field updates, by column
    std::unordered_map<std::string, Stmt> Stmts;

    void StopWalk() {
        if (Walk) {
            TakePendingKeys();
            sqlite3_reset(Walk);
        }
        Walk = nullptr;
    }

    void TakePendingKeys() {
        if (KeysPending && Walk) ReadKeys(Walk);
        KeysPending = false;
    }

    void Detach() {
        Walk = nullptr;
        KeysPending = false;
        Read.finalize();
        SeekRowid.finalize();
        ReadOne.clear();
        UpdateOne.clear();
        Stmts.clear();
        Closed = true;
    }

    void Check() const {
        if (Closed || !C->IsOpen())
            Throw(Err::ObjectInvalid, QStringLiteral("Object invalid or no longer set."), kSource);
    }

    template <typename MakeSql>
    sqlite3_stmt* Cached(const std::string& key, MakeSql&& makeSql) {
        auto it = Stmts.find(key);
        if (it == Stmts.end()) it = Stmts.emplace(key, Stmt(C->Db, makeSql(), kSource)).first;
        return it->second.get();
    }

    const IndexInfo* Index() const { return IdxPos < 0 ? nullptr : &T->Indexes[size_t(IdxPos)]; }

    // Key columns of the order; empty for the rowid order.
    const std::vector<int>& KeyCols() const { return KeyColsOf(IdxPos); }
    const std::vector<int>& KeyColsOf(int idxPos) const {
        static const std::vector<int> none;
        const IndexInfo* idx = idxPos < 0 ? nullptr : &T->Indexes[size_t(idxPos)];
        return (!idx || idx->RowidOnly) ? none : idx->Columns;
    }

    QByteArray Col(int c) const { return Quote(T->Columns[size_t(c)].Name); }

    // "rowid, k1, k2 FROM t" with the index's own condition.
    QByteArray SelectFrom(const QByteArray& extra) const {
        QByteArray sql = "SELECT rowid";
        for (int c : KeyCols()) sql += ", " + Col(c);
        sql += " FROM " + QT;
        QByteArray where;
        const IndexInfo* idx = Index();
        if (idx && idx->IgnoreNulls && !idx->RowidOnly)
            for (int c : idx->Columns) where += (where.isEmpty() ? "" : " AND ") + Col(c) + " IS NOT NULL";
        if (!extra.isEmpty()) where += (where.isEmpty() ? "" : " AND ") + extra;
        if (!where.isEmpty()) sql += " WHERE " + where;
        return sql;
    }

    QByteArray OrderBy(size_t from, bool descending, bool oneRow = true) const {
        const char* dir = descending ? " DESC" : "";
        QByteArray sql = " ORDER BY ";
        const auto& keys = KeyCols();
        for (size_t i = from; i < keys.size(); ++i) sql += Col(keys[i]) + dir + ", ";
        return sql + "rowid" + dir + (oneRow ? " LIMIT 1" : "");
    }

    std::string IdxKey() const { return std::to_string(IdxPos); }

    // Makes the row the statement stands on current. fromWalk: the statement is the walk, which
    // keeps standing on the row, so its keys are read only when wanted.
    void Land(sqlite3_stmt* s, bool fromWalk = false) {
        Cur = sqlite3_column_int64(s, 0);
        PosRowid = *Cur;
        PosIdx = IdxPos;
        HavePos = true;
        Bof = Eof = false;
        KeysPending = fromWalk;
        if (!fromWalk) ReadKeys(s);
    }

    // The keys of the order PosIdx, columns 1.. of the statement, as the position's keys.
    void ReadKeys(sqlite3_stmt* s) {
        const size_t n = KeyColsOf(PosIdx).size();
        PosKeys.resize(n);
        for (size_t i = 0; i < n; ++i) {
            // A whole-number key, as most are, goes into the place the last one had.
            int64_t* whole = std::get_if<int64_t>(&PosKeys[i]);
            if (whole && sqlite3_column_type(s, int(i) + 1) == SQLITE_INTEGER)
                *whole = sqlite3_column_int64(s, int(i) + 1);
            else
                PosKeys[i] = ReadStored(s, int(i) + 1);
        }
    }

    void Lose() {
        Cur.reset();
        HavePos = false;
        KeysPending = false;
    }

    void CancelPending() {
        if (M == Mode::None) return;
        M = Mode::None;
        Buf.clear();
    }

    // Runs a positioning query; lands on its row when it has one.
    bool RunLand(sqlite3_stmt* s) {
        Running r(s);
        if (!r.step(kSource)) return false;
        Land(s);
        return true;
    }

    // The stored keys of the current row in the chosen order, or the keys it had when it was
    // deleted. False when there is nowhere to move from.
    bool Position(std::vector<Stored>* keys, int64_t* rowid) {
        const auto& cols = KeyCols();
        if (Cur) {
            if (cols.empty()) {
                keys->clear();
                *rowid = *Cur;
                return true;
            }
            sqlite3_stmt* s = Cached("keys" + IdxKey(), [&] {
                QByteArray sql = "SELECT ";
                for (size_t i = 0; i < cols.size(); ++i) sql += (i ? ", " : "") + Col(cols[i]);
                return sql + " FROM " + QT + " WHERE rowid=?1";
            });
            sqlite3_bind_int64(s, 1, *Cur);
            Running r(s);
            if (r.step(kSource)) {
                keys->resize(cols.size());
                for (size_t i = 0; i < cols.size(); ++i) (*keys)[i] = ReadStored(s, int(i));
                *rowid = *Cur;
                return true;
            }
        }
        if (HavePos && PosIdx == IdxPos) {
            TakePendingKeys();
            *keys = PosKeys;
            *rowid = PosRowid;
            return true;
        }
        return false;
    }

    // Moves to the row after (forward) or before the position in index order. Candidates are
    // tried from the nearest group outwards: same keys and a larger rowid, then the same leading
    // keys with a larger following key, and so on. Null is below every value, so the conditions
    // are written for Null separately (a comparison with Null is never true).
    bool Step(bool forward) {
        // The walk goes on: the one step of a list filler's loop, kept apart from the search
        // below so that it costs no more than the engine's own step.
        if (Walk && WalkForward == forward && WalkIdx == IdxPos && Cur && *Cur == WalkRowid) {
            const int rc = sqlite3_step(Walk);
            if (rc == SQLITE_ROW) {
                Land(Walk, true);
                WalkRowid = *Cur;
                return true;
            }
            return WalkEnded(rc);
        }
        return Search(forward);
    }

    // The walk's statement gave no further row: the walk is over.
    [[gnu::noinline]] bool WalkEnded(int rc) {
        // The walk no longer stands on the row whose keys it held: they are gone with it.
        if (KeysPending) HavePos = false;
        KeysPending = false;
        sqlite3_stmt* done = Walk;
        StopWalk();
        if (rc == SQLITE_DONE) return false;
        Fail(sqlite3_db_handle(done), rc, kSource);
    }

    [[gnu::noinline]] bool Search(bool forward) {
        StopWalk();
        std::vector<Stored> keys;
        int64_t rowid = 0;
        if (!Position(&keys, &rowid)) NoCurrentRecord();
        const auto& cols = KeyCols();
        const size_t n = cols.size();
        auto isNull = [&](size_t i) { return std::holds_alternative<std::monostate>(keys[i]); };

        for (size_t level = n + 1; level-- > 0;) {
            // level == n: all keys equal, rowid beyond; else keys[0..level) equal, keys[level] beyond.
            std::string nullMask;
            const size_t eqCount = level;
            for (size_t i = 0; i < std::min(n, level + 1); ++i) nullMask += isNull(i) ? 'N' : 'v';
            std::vector<int> variants;  // 0: the comparison; 1 (backward only): the Null group
            if (level == n || forward)
                variants = {0};
            else if (isNull(level))
                variants = {};  // nothing lies below Null
            else
                variants = {0, 1};
            for (int variant : variants) {
                const std::string key = std::string(forward ? "next" : "prev") + IdxKey() + ':' +
                                        std::to_string(level) + ':' + nullMask + ':' +
                                        std::to_string(variant);
                sqlite3_stmt* s = Cached(key, [&] {
                    QByteArray where;
                    auto add = [&](const QByteArray& term) {
                        where += (where.isEmpty() ? "" : " AND ") + term;
                    };
                    for (size_t i = 0; i < eqCount; ++i)
                        add(Col(cols[i]) + (isNull(i) ? " IS NULL" : " = ?"));
                    size_t orderFrom = n;
                    if (level == n) {
                        add(forward ? "rowid > ?" : "rowid < ?");
                    } else {
                        const QByteArray k = Col(cols[level]);
                        if (forward)
                            add(k + (isNull(level) ? " IS NOT NULL" : " > ?"));
                        else
                            add(k + (variant == 0 ? " < ?" : " IS NULL"));
                        orderFrom = level;
                    }
                    return SelectFrom(where) + OrderBy(orderFrom, !forward);
                });
                int p = 1;
                for (size_t i = 0; i < eqCount; ++i)
                    if (!isNull(i)) Bind(s, p++, keys[i]);
                if (level == n)
                    sqlite3_bind_int64(s, p++, rowid);
                else if ((forward && !isNull(level)) || (!forward && variant == 0))
                    Bind(s, p++, keys[level]);
                if (RunLand(s)) return true;
            }
        }
        return false;
    }

    // walk: keep the statement open for the moves that follow (exclusive files only: on a shared
    // file another connection's writes would go unseen by an open read).
    bool First(bool forward, bool walk = true) {
        StopWalk();
        if (walk && C->Exclusive) {
            sqlite3_stmt* s = Cached((forward ? "walkfirst" : "walklast") + IdxKey(),
                                     [&] { return SelectFrom({}) + OrderBy(0, !forward, false); });
            const int rc = sqlite3_step(s);
            if (rc == SQLITE_ROW) {
                Walk = s;
                Land(s, true);
                WalkForward = forward;
                WalkIdx = IdxPos;
                WalkRowid = *Cur;
                return true;
            }
            sqlite3_reset(s);
            if (rc == SQLITE_DONE) return false;
            Fail(C->Db, rc, kSource);
        }
        sqlite3_stmt* s = Cached((forward ? "first" : "last") + IdxKey(),
                                 [&] { return SelectFrom({}) + OrderBy(0, !forward); });
        return RunLand(s);
    }

    int ColumnOf(const QString& name, const char* source) {
        if (LastColumn >= 0 && name.constData() == LastName.constData() && name.size() == LastName.size())
            return LastColumn;
        const int c = T->FindColumn(name);
        if (c < 0) Throw(ErrNo::ItemNotFound, QStringLiteral("Item not found in this collection."), source);
        LastName = name;
        LastColumn = c;
        return c;
    }

    // Steps a statement that reads the current row; false when the row no longer exists.
    bool StepRow(sqlite3_stmt* s) {
        if (sqlite3_stmt_busy(s)) sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, *Cur);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) return true;
        sqlite3_reset(s);
        if (rc == SQLITE_DONE) return false;
        Fail(C->Db, rc, kSource);
    }

    // Whether the current row still exists (the Read statement is left reset).
    bool RowExists() {
        if (!Read.get()) Read = Stmt(C->Db, "SELECT 1 FROM " + QT + " WHERE rowid=?1", kSource);
        const bool found = StepRow(Read.get());
        sqlite3_reset(Read.get());
        return found;
    }

    // Reads one field of the current row: the statement stands on it, column 0; nullptr when
    // the row no longer exists. Only that field is read from the row.
    sqlite3_stmt* ReadField(int c) {
        if (ReadOne.size() < T->Columns.size()) ReadOne.resize(T->Columns.size());
        Stmt& one = ReadOne[size_t(c)];
        if (!one.get()) one = Stmt(C->Db, "SELECT " + Col(c) + " FROM " + QT + " WHERE rowid=?1", kSource);
        return StepRow(one.get()) ? one.get() : nullptr;
    }

    void Seek(const Value* values, size_t count) {
        Check();
        const IndexInfo* idx = Index();
        if (!idx)
            Throw(Err::NoCurrentIndex, QStringLiteral("Operation invalid without a current index."), kSource);
        if (count > idx->Columns.size())
            Throw(ErrNo::InvalidCall, QStringLiteral("Seek was given more keys than the index has fields."),
                  kSource);
        CancelPending();
        StopWalk();
        std::vector<Stored>& keys = SeekKeys;
        keys.resize(count);
        try {
            for (size_t i = 0; i < count; ++i)
                keys[i] = ToStored(values[i], T->Columns[size_t(idx->Columns[i])], kSource, true);
        } catch (const ProgramError& e) {
            // A number outside the field's range is in no row; a value of another kind is an error.
            if (e.Number != ErrNo::Overflow)
                Throw(Err::CriteriaMismatch, QStringLiteral("Data type mismatch in criteria expression."),
                      kSource);
            Lose();
            NoMatch = true;
            Bof = Eof = false;
            return;
        }
        sqlite3_stmt* s = nullptr;
        if (idx->RowidOnly) {
            if (!SeekRowid.get())
                SeekRowid = Stmt(C->Db, "SELECT rowid FROM " + QT + " WHERE rowid = ?1", kSource);
            s = SeekRowid.get();
            Bind(s, 1, keys[0]);
        } else {
            std::string nullMask;
            for (const Stored& k : keys) nullMask += std::holds_alternative<std::monostate>(k) ? 'N' : 'v';
            s = Cached("seek" + IdxKey() + ':' + nullMask, [&] {
                QByteArray where;
                for (size_t i = 0; i < count; ++i) {
                    if (i) where += " AND ";
                    where += Col(idx->Columns[i]) +
                             (std::holds_alternative<std::monostate>(keys[i]) ? " IS NULL" : " = ?");
                }
                return SelectFrom(where) + OrderBy(0, false);
            });
            int p = 1;
            for (const Stored& k : keys)
                if (!std::holds_alternative<std::monostate>(k)) Bind(s, p++, k);
        }
        if (RunLand(s)) {
            NoMatch = false;
        } else {
            Lose();
            NoMatch = true;
            Bof = Eof = false;
        }
    }

    void Update() {
        Check();
        if (M == Mode::None)
            Throw(Err::UpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."),
                  kSource);
        C->StopWalks();
        std::vector<int> cols;
        if (M == Mode::Editing) {
            for (size_t i = 0; i < Buf.size(); ++i)
                if (Buf[i]) cols.push_back(int(i));
            if (!cols.empty()) {
                sqlite3_stmt* s = nullptr;
                if (cols.size() == 1) {
                    if (UpdateOne.size() < T->Columns.size()) UpdateOne.resize(T->Columns.size());
                    Stmt& one = UpdateOne[size_t(cols[0])];
                    if (!one.get())
                        one = Stmt(C->Db, "UPDATE " + QT + " SET " + Col(cols[0]) + " = ?1 WHERE rowid = ?2",
                                   kSource);
                    s = one.get();
                } else {
                    std::string key = "update";
                    for (int c : cols) key += ':' + std::to_string(c);
                    s = Cached(key, [&] {
                        QByteArray sql = "UPDATE " + QT + " SET ";
                        for (size_t i = 0; i < cols.size(); ++i)
                            sql += (i ? ", " : "") + Col(cols[i]) + " = ?";
                        return sql + " WHERE rowid = ?";
                    });
                }
                int p = 1;
                for (int c : cols) Bind(s, p++, *Buf[size_t(c)]);
                sqlite3_bind_int64(s, p, EditRowid);
                {
                    Running r(s);
                    r.step(kSource);
                }
                if (sqlite3_changes(C->Db) == 0) {
                    CancelPending();
                    RecordIsDeleted();
                }
            }
            LastMod = EditRowid;
        } else {
            // Fields not assigned get the field's default; the rest stay Null.
            std::vector<const Stored*> values;
            for (size_t i = 0; i < T->Columns.size(); ++i) {
                const detail::Column& col = T->Columns[i];
                if (i < Buf.size() && Buf[i]) {
                    cols.push_back(int(i));
                    values.push_back(&*Buf[i]);
                } else if (!col.AutoIncrement && !std::holds_alternative<std::monostate>(col.Default)) {
                    cols.push_back(int(i));
                    values.push_back(&col.Default);
                }
            }
            std::string key = "insert";
            for (int c : cols) key += ':' + std::to_string(c);
            sqlite3_stmt* s = Cached(key, [&] {
                if (cols.empty()) return "INSERT INTO " + QT + " DEFAULT VALUES";
                QByteArray names, marks;
                for (size_t i = 0; i < cols.size(); ++i) {
                    names += (i ? ", " : "") + Col(cols[i]);
                    marks += i ? ", ?" : "?";
                }
                return "INSERT INTO " + QT + " (" + names + ") VALUES (" + marks + ")";
            });
            for (size_t i = 0; i < values.size(); ++i) Bind(s, int(i) + 1, *values[i]);
            {
                Running r(s);
                r.step(kSource);
            }
            LastMod = sqlite3_last_insert_rowid(C->Db);
        }
        CancelPending();
    }
};

void DetachCursor(RecordsetImpl* r) { r->Detach(); }

void Conn::StopWalks() {
    for (RecordsetImpl* r : Cursors) r->StopWalk();
    StartLog();
}

}  // namespace detail

struct Recordset::Impl {
    RecordsetImpl R;
};

// --- Database: cursors -----------------------------------------------------------------------

std::unique_ptr<Recordset> Database::OpenRecordset(const QString& table) {
    auto impl = std::make_unique<Recordset::Impl>();
    impl->R.C = d_->C;
    impl->R.T = d_->C->Table(table, kSource);
    impl->R.QT = Quote(impl->R.T->Name);
    d_->C->Cursors.push_back(&impl->R);
    std::unique_ptr<Recordset> rs(new Recordset(std::move(impl)));
    // A new cursor stands on the first row in the table's own order, where there is one.
    if (!rs->d_->R.First(true, false)) {
        rs->d_->R.Bof = rs->d_->R.Eof = true;
    }
    return rs;
}

// --- Recordset -------------------------------------------------------------------------------

Recordset::Recordset(std::unique_ptr<Impl> d) : d_(std::move(d)) {}

Recordset::~Recordset() { Close(); }

void Recordset::Close() {
    RecordsetImpl& r = d_->R;
    if (r.Closed) return;
    r.StopWalk();
    r.Detach();
    auto& list = r.C->Cursors;
    list.erase(std::remove(list.begin(), list.end(), &r), list.end());
}

QString Recordset::TableName() const { return d_->R.T->Name; }

void Recordset::SetIndex(const QString& name) {
    RecordsetImpl& r = d_->R;
    r.Check();
    if (name.isEmpty()) {
        r.IdxPos = -1;
    } else {
        const IndexInfo* idx = r.T->FindIndex(name);
        if (!idx) Throw(ErrNo::ItemNotFound, QStringLiteral("Item not found in this collection."), kSource);
        r.IdxPos = int(idx - r.T->Indexes.data());
    }
    r.StopWalk();
    r.CancelPending();
}

QString Recordset::Index() const {
    const IndexInfo* idx = d_->R.Index();
    return idx ? idx->Name : QString();
}

void Recordset::Seek(const Value& key1) { d_->R.Seek(&key1, 1); }

void Recordset::Seek(const Value& key1, const Value& key2) {
    const Value keys[2] = {key1, key2};
    d_->R.Seek(keys, 2);
}

bool Recordset::NoMatch() const { return d_->R.NoMatch; }

Value Recordset::Field(const QString& name) const {
    RecordsetImpl& r = d_->R;
    r.Check();
    const int c = r.ColumnOf(name, kFieldSource);
    const detail::Column& col = r.T->Columns[size_t(c)];
    if (r.M != RecordsetImpl::Mode::None && size_t(c) < r.Buf.size() && r.Buf[size_t(c)])
        return FromStored(*r.Buf[size_t(c)], col, kFieldSource);
    if (r.M == RecordsetImpl::Mode::Adding) return col.AutoIncrement ? Value() : DefaultAsValue(col);
    sqlite3_stmt* s = r.Cur ? r.ReadField(c) : nullptr;
    if (!s) NoCurrentRecord();
    Running done(s);
    return FromStored(s, 0, col, kFieldSource);
}

void Recordset::SetField(const QString& name, const Value& v) {
    RecordsetImpl& r = d_->R;
    r.Check();
    const int c = r.ColumnOf(name, kFieldSource);
    if (r.M == RecordsetImpl::Mode::None)
        Throw(Err::UpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."),
              kFieldSource);
    const detail::Column& col = r.T->Columns[size_t(c)];
    if (col.AutoIncrement)
        Throw(Err::FieldNotUpdatable, QStringLiteral("Field can't be updated."), kFieldSource);
    r.Buf[size_t(c)] = ToStored(v, col, kFieldSource);
}

void Recordset::Edit() {
    RecordsetImpl& r = d_->R;
    r.Check();
    r.CancelPending();
    if (!r.Cur) NoCurrentRecord();
    r.M = RecordsetImpl::Mode::Editing;
    r.Buf.assign(r.T->Columns.size(), std::nullopt);
    r.EditRowid = *r.Cur;
}

void Recordset::AddNew() {
    RecordsetImpl& r = d_->R;
    r.Check();
    r.CancelPending();
    r.M = RecordsetImpl::Mode::Adding;
    r.Buf.assign(r.T->Columns.size(), std::nullopt);
}

void Recordset::Update() { d_->R.Update(); }

void Recordset::CancelUpdate() {
    RecordsetImpl& r = d_->R;
    r.Check();
    if (r.M == RecordsetImpl::Mode::None)
        Throw(Err::UpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."),
              kSource);
    r.CancelPending();
}

void Recordset::Delete() {
    RecordsetImpl& r = d_->R;
    r.Check();
    r.CancelPending();
    if (!r.Cur) NoCurrentRecord();
    r.C->StopWalks();
    std::vector<Stored> keys;
    int64_t rowid = 0;
    const int64_t victim = *r.Cur;
    if (!r.Position(&keys, &rowid) || rowid != victim) RecordIsDeleted();
    sqlite3_stmt* s = r.Cached("delete", [&] { return "DELETE FROM " + r.QT + " WHERE rowid = ?1"; });
    sqlite3_bind_int64(s, 1, victim);
    {
        Running run(s);
        run.step(kSource);
    }
    if (sqlite3_changes(r.C->Db) == 0) RecordIsDeleted();
    r.Cur.reset();
    r.HavePos = true;
    r.PosIdx = r.IdxPos;
    r.PosRowid = victim;
    r.PosKeys = std::move(keys);
}

Bookmark Recordset::LastModified() const {
    const RecordsetImpl& r = d_->R;
    r.Check();
    if (!r.LastMod) NoCurrentRecord();
    return *r.LastMod;
}

Bookmark Recordset::GetBookmark() const {
    const RecordsetImpl& r = d_->R;
    r.Check();
    if (!r.Cur) NoCurrentRecord();
    return *r.Cur;
}

void Recordset::SetBookmark(Bookmark b) {
    RecordsetImpl& r = d_->R;
    r.Check();
    r.CancelPending();
    r.StopWalk();
    // Any row of the table, also one that the chosen index leaves out.
    sqlite3_stmt* s = r.Cached("bookmark" + r.IdxKey(), [&] {
        QByteArray sql = "SELECT rowid";
        for (int c : r.KeyCols()) sql += ", " + r.Col(c);
        return sql + " FROM " + r.QT + " WHERE rowid = ?1";
    });
    sqlite3_bind_int64(s, 1, b);
    if (!r.RunLand(s)) Throw(Err::InvalidBookmark, QStringLiteral("Not a valid bookmark."), kSource);
}

void Recordset::MoveFirst() {
    RecordsetImpl& r = d_->R;
    r.Check();
    r.CancelPending();
    if (!r.First(true)) {
        r.Lose();
        r.Bof = r.Eof = true;
    }
}

void Recordset::MoveLast() {
    RecordsetImpl& r = d_->R;
    r.Check();
    r.CancelPending();
    if (!r.First(false)) {
        r.Lose();
        r.Bof = r.Eof = true;
    }
}

void Recordset::MoveNext() {
    RecordsetImpl& r = d_->R;
    r.Check();
    r.CancelPending();
    if (r.Eof) NoCurrentRecord();
    if (r.Bof && !r.Cur) {
        MoveFirst();
        return;
    }
    if (!r.Step(true)) {
        r.Lose();
        r.Eof = true;
        r.Bof = false;
    }
}

void Recordset::MovePrevious() {
    RecordsetImpl& r = d_->R;
    r.Check();
    r.CancelPending();
    if (r.Bof) NoCurrentRecord();
    if (r.Eof && !r.Cur) {
        MoveLast();
        return;
    }
    if (!r.Step(false)) {
        r.Lose();
        r.Bof = true;
        r.Eof = false;
    }
}

bool Recordset::Eof() const {
    d_->R.Check();
    return d_->R.Eof;
}

bool Recordset::Bof() const {
    d_->R.Check();
    return d_->R.Bof;
}

int32_t Recordset::RecordCount() const {
    RecordsetImpl& r = d_->R;
    r.Check();
    sqlite3_stmt* s = r.Cached("count", [&] { return "SELECT count(*) FROM " + r.QT; });
    Running run(s);
    run.step(kSource);
    return int32_t(sqlite3_column_int64(s, 0));
}

bool Recordset::HasCurrentRow() const {
    RecordsetImpl& r = d_->R;
    r.Check();
    return r.Cur && r.RowExists();
}

}  // namespace dao
