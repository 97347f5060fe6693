// The album copy engine: album, page, element and content rows copied by field name between two
// album databases (or within one), with their links pointed at the new rows, and the source-image
// rows matched by folder and file name.
//
// Rows are read and written through prepared statements whose column lists come from the two
// files' own table descriptions: a field only one side has is dropped or left to its default, so
// a database without the newer fields copies like any other. Pages and elements are walked in
// ordinal and z-order as they stand (a gap or a repeated number copies the rows there are, and
// the page copies are numbered on without gaps). A page's elements are read in one query together
// with the content rows they link to, and each row goes into its insert as the read reaches it.
// Each public routine runs in one transaction of the destination, rolled back on any error before
// the error is reported.

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/common/WholeCharacters.h"
#include "src/core/EventPump.h"
#include "src/core/Traced.h"
#include "src/db/tblPageElement.h"
#include "src/utilities/UtilBundlePaths.h"
#include "src/utilities/UtilSql.h"
#include "src/utilities/modTYUtilities.h"

namespace modTYUtilities {

using Column = dao::FieldDef;
using Query = dao::Statement;

namespace {

constexpr int kNameSize = 128;

// Lets pending window messages run now and then during a copy, so the windows stay painted;
// once per stored row would cost more than the row.
PacedEventPump& RowPump() {
    static PacedEventPump pump(15);
    return pump;
}

int FindColumn(const std::vector<Column>& columns, const QString& name) {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].Name == name) return int(i);
    return -1;
}

[[noreturn]] void ItemNotFound() {
    throw ProgramError(ErrNo::ItemNotFound, QStringLiteral("Item not found in this collection."),
                       QStringLiteral("TYUtilities.Engine"));
}

// The columns of one table in one file, and the SELECT of all of them.
struct SourceTable {
    std::vector<Column> Columns;
    QByteArray Select;  // SELECT "c1", "c2", ... FROM "table"
    int ID = -1;
    int Image = -1;  // a clip's source image

    SourceTable(dao::Database& database, const QString& table) : Columns(dao::TableColumns(database, table)) {
        Select = "SELECT " + List("") + " FROM " + dao::Quote(table);
        ID = FindColumn(Columns, QStringLiteral("ID"));
        Image = FindColumn(Columns, QStringLiteral("SourceImageID"));
    }
    int Of(const char* name) const { return FindColumn(Columns, QString::fromLatin1(name)); }
    // "c1", "c2", ... each after the prefix (a table's name in a join and a dot).
    QByteArray List(const QByteArray& prefix) const {
        QByteArray list;
        for (const Column& c : Columns) list += (list.isEmpty() ? "" : ", ") + prefix + dao::Quote(c.Name);
        return list;
    }
};

// A table of the destination opened for adding rows: copies of rows of the same table of the
// source, and rows made from field/value pairs. Where the table is numbered by its ID, the writer
// gives each new row the ID the engine would give it and binds the row at once into a statement
// that writes several rows, run when it is full (Flush runs it with the rows bound so far): every
// statement that adds rows to an auto-numbered table reads and writes the table's counter once,
// whatever its number of rows, so many rows to a statement cost far less. The rows get the IDs
// that one statement each would give them. The statements are prepared once per copy.
class RowWriter {
public:
    RowWriter(dao::Database& destination, const QString& table, const SourceTable* source)
        : db_(destination), table_(table), columns_(dao::TableColumns(destination, table)), source_(source) {
        for (size_t d = 0; d < columns_.size(); ++d)
            if (columns_[d].AutoIncrement) idColumn_ = int(d);
    }

    // A copy of the source row whose columns, in the source table's order, stand in row from
    // column first on; a pair gives a field of the source row another value (the first pair of
    // that name), and a field the destination lacks is dropped. Returns the new row's ID.
    int32_t Copy(const Query& row, int first, const FieldPairs& pairs) {
        if (!copy_) PrepareCopy();
        MatchPairs(pairs);
        const int base = Begin(*copy_);
        Query& q = *copy_->Batch;
        for (size_t s = 0; s < source_->Columns.size(); ++s) {
            const int param = copyParamOfSource_[s];
            if (param < 0) continue;
            if (given_[s])
                BindAs(*copy_, base, param, given_[s]->Value);
            else
                q.BindColumn(base + param, row, first + int(s));
        }
        return End(*copy_, base);
    }

    // A row of the pairs alone; the other fields get their defaults. A later pair of the same name
    // wins; a name the table lacks fails. Returns the new row's ID.
    int32_t Make(const FieldPairs& pairs) {
        std::vector<int> dest;
        std::vector<const FieldPair*> value;
        for (const FieldPair& p : pairs) {
            if (p.Name.isEmpty()) continue;
            const int d = FindColumn(columns_, p.Name);
            // A field that a file of an older schema lacks is left out of the new row.
            if (d < 0) continue;
            if (columns_[size_t(d)].AutoIncrement) ItemNotFound();
            bool seen = false;
            for (size_t i = 0; i < dest.size(); ++i)
                if (dest[i] == d) value[i] = &p, seen = true;
            if (!seen) dest.push_back(d), value.push_back(&p);
        }
        auto it = makes_.find(dest);
        if (it == makes_.end()) {
            Shape shape;
            if (idColumn_ >= 0) shape.Dest.push_back(idColumn_);
            for (int d : dest) shape.Dest.push_back(d);
            for (size_t d = 0; d < columns_.size(); ++d)
                if (HasDefault(columns_[d]) && std::find(dest.begin(), dest.end(), int(d)) == dest.end()) {
                    shape.Dest.push_back(int(d));
                    shape.Defaults.push_back({int(shape.Dest.size()), int(d)});
                }
            it = makes_.emplace(dest, std::move(shape)).first;
        }
        Shape& shape = it->second;
        const int base = Begin(shape);
        const int first = idColumn_ >= 0 ? 2 : 1;
        for (size_t i = 0; i < dest.size(); ++i) BindAs(shape, base, first + int(i), value[i]->Value);
        return End(shape, base);
    }

    // Writes the rows bound so far.
    void Flush() {
        if (bound_ == 0) return;
        Shape& shape = *boundShape_;
        if (shape.Limit > 0) shape.Batch->Bind(shape.Limit, int64_t(bound_));
        bound_ = 0;
        shape.Batch->Run();
        RowPump().LetEventsRun();
    }

private:
    // One kind of row: the destination columns it is written to, by parameter, and the statement
    // that writes up to Rows of them.
    struct Shape {
        std::vector<int> Dest;                      // the destination column of each parameter
        std::vector<std::pair<int, int>> Defaults;  // parameter, destination column
        std::unique_ptr<Query> Batch;
        int Rows = 0;
        int Limit = 0;  // the parameter that takes the number of rows bound, 0: none
    };

    static bool HasDefault(const Column& c) {
        return !c.AutoIncrement && c.DefaultValue.isValid() && !c.DefaultValue.isNull();
    }

    // Starts a row of the shape: the parameter before its first, with its ID bound.
    int Begin(Shape& shape) {
        if (boundShape_ != &shape) Flush();
        boundShape_ = &shape;
        if (!shape.Batch) Prepare(shape);
        const int base = bound_ * int(shape.Dest.size());
        if (idColumn_ >= 0) {
            if (next_ == 0) next_ = FirstFreeID();
            shape.Batch->Bind(base + 1, next_);
        }
        return base;
    }

    // Ends the row begun at base: binds its defaults and writes it once the statement is full.
    int32_t End(Shape& shape, int base) {
        for (const auto& [param, d] : shape.Defaults)
            BindAs(shape, base, param, columns_[size_t(d)].DefaultValue);
        ++bound_;
        if (idColumn_ < 0) {
            // Without an ID of its own the table's new row is known by its row number alone.
            Flush();
            return int32_t(db_.LastInsertID());
        }
        const int32_t id = int32_t(next_++);
        if (bound_ == shape.Rows) Flush();
        return id;
    }

    void BindAs(Shape& shape, int base, int param, const dao::Value& value) {
        UtilSql::BindAs(*shape.Batch, base + param, value, columns_[size_t(shape.Dest[size_t(param - 1)])]);
    }

    // The statement of the shape. A numbered table takes up to 8 rows to a statement (more would
    // save less than their longer statement takes to prepare), and no more parameters than the
    // engine takes in one statement (999 at the least); the number of rows bound goes into the
    // last parameter.
    void Prepare(Shape& shape) {
        const QByteArray into = "INTO " + dao::Quote(table_);
        if (shape.Dest.empty()) {
            shape.Rows = 1;
            shape.Batch = std::make_unique<Query>(db_, "INSERT " + into + " DEFAULT VALUES");
            return;
        }
        const int params = int(shape.Dest.size());
        shape.Rows = idColumn_ < 0 ? 1 : std::clamp(998 / params, 1, 8);
        QByteArray names, values;
        for (int i = 0; i < params; ++i)
            names += (i ? ", " : "") + dao::Quote(columns_[size_t(shape.Dest[size_t(i)])].Name);
        for (int r = 0; r < shape.Rows; ++r) {
            values += r ? ", (" : "(";
            for (int i = 0; i < params; ++i)
                values += (i ? ", ?" : "?") + QByteArray::number(r * params + i + 1);
            values += ')';
        }
        if (shape.Rows == 1) {
            shape.Batch =
                std::make_unique<Query>(db_, "INSERT " + into + " (" + names + ") VALUES " + values);
            return;
        }
        // Several rows to a statement would make the engine keep a copy of every page the
        // statement changes, to take back the rows before a refused one (its default on a refused
        // row); failing the statement as it stands costs nothing, and a refused row fails the whole
        // transaction anyway.
        shape.Limit = shape.Rows * params + 1;
        shape.Batch = std::make_unique<Query>(db_, "INSERT OR FAIL " + into + " (" + names +
                                                       ") SELECT * FROM (VALUES " + values + ") LIMIT ?" +
                                                       QByteArray::number(shape.Limit));
    }

    // The ID the engine would give the table's next row: one past the highest ID there is and,
    // where the table never gives an ID twice, the highest it ever gave. Read inside the copy's
    // transaction; an ID another connection took meanwhile would fail the insert (the ID is the
    // table's key), never overwrite its row.
    int64_t FirstFreeID() {
        int64_t last = 0;
        {
            Query q(db_, "SELECT max(" + dao::Quote(columns_[size_t(idColumn_)].Name) + ") FROM " +
                             dao::Quote(table_));
            if (q.Next() && !q.IsNull(0)) last = q.Int(0);
            q.Reset();
        }
        bool counted = false;
        {
            Query q(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_sequence'");
            counted = q.Next();
            q.Reset();
        }
        if (counted) {
            Query q(db_, "SELECT max(seq) FROM sqlite_sequence WHERE name = ?1 COLLATE NOCASE");
            q.Bind(1, table_);
            if (q.Next() && !q.IsNull(0)) last = std::max(last, q.Int(0));
            q.Reset();
        }
        return last + 1;
    }

    // The pair given for each source column of the row in hand (the first of that name).
    void MatchPairs(const FieldPairs& pairs) {
        given_.assign(source_->Columns.size(), nullptr);
        for (const FieldPair& p : pairs) {
            if (p.Name.isEmpty()) continue;
            // The same few names come with every row: their columns are looked up once.
            auto known = std::find_if(pairColumns_.begin(), pairColumns_.end(),
                                      [&](const auto& k) { return k.first == p.Name; });
            if (known == pairColumns_.end())
                known =
                    pairColumns_.insert(pairColumns_.end(), {p.Name, FindColumn(source_->Columns, p.Name)});
            const int s = known->second;
            if (s < 0 || s == source_->ID || given_[size_t(s)]) continue;
            if (copyParamOfSource_[size_t(s)] < 0) ItemNotFound();
            given_[size_t(s)] = &p;
        }
    }

    void PrepareCopy() {
        // The ID, the destination's columns that the source also has, in the destination's order,
        // then the destination's columns with a default that the source lacks.
        copy_ = std::make_unique<Shape>();
        std::vector<int>& dest = copy_->Dest;
        if (idColumn_ >= 0) dest.push_back(idColumn_);
        copyParamOfSource_.assign(source_->Columns.size(), -1);
        for (size_t d = 0; d < columns_.size(); ++d) {
            if (columns_[d].AutoIncrement || columns_[d].Name == QLatin1String("ID")) continue;
            const int s = FindColumn(source_->Columns, columns_[d].Name);
            if (s >= 0 && s != source_->ID) {
                dest.push_back(int(d));
                copyParamOfSource_[size_t(s)] = int(dest.size());
            }
        }
        for (size_t d = 0; d < columns_.size(); ++d) {
            if (!HasDefault(columns_[d]) || FindColumn(source_->Columns, columns_[d].Name) >= 0) continue;
            dest.push_back(int(d));
            copy_->Defaults.push_back({int(dest.size()), int(d)});
        }
    }

    dao::Database& db_;
    QString table_;
    std::vector<Column> columns_;
    const SourceTable* source_;
    int idColumn_ = -1;  // the column holding the row number, -1: none
    int64_t next_ = 0;   // the ID of the next new row, 0: not read yet
    std::unique_ptr<Shape> copy_;
    std::vector<int> copyParamOfSource_;   // parameter (1-based) for each source column, -1: dropped
    std::vector<const FieldPair*> given_;  // the pair for each source column of the row in hand
    std::vector<std::pair<QString, int>> pairColumns_;  // a pair's name and its source column
    std::map<std::vector<int>, Shape> makes_;           // by the destination columns of the pairs
    Shape* boundShape_ = nullptr;                       // the shape of the rows bound
    int bound_ = 0;                                     // the rows bound and not yet written
};

// One table of a page's read: its columns, and where they stand in the row.
struct JoinedTable {
    SourceTable* Source = nullptr;
    int First = -1;  // -1: not read
};

// How the query that reads a page's rows lays them out, worked out once for a copy.
struct PageLayout {
    JoinedTable Joined[4];  // clips, frames, captions, caption formats
    int ElementType = -1;
    int Image = -1;  // where the source image's ID, name, file name, folder and notes stand, -1: not read
};

// Everything one copy between two databases prepares once: the tables' columns, the writers,
// the lookups, and the source images already matched.
class CopyContext {
public:
    CopyContext(dao::Database& source, dao::Database& destination, const QString& picturePath)
        : Source(source), Destination(destination), PicturePath(picturePath) {}

    dao::Database& Source;
    dao::Database& Destination;
    QString PicturePath;

    SourceTable& Src(const QString& table) {
        auto it = sources_.find(table);
        if (it == sources_.end())
            it = sources_.emplace(table, std::make_unique<SourceTable>(Source, table)).first;
        return *it->second;
    }
    bool SourceHas(const QString& table) { return Has(Source, sourceHas_, table); }
    bool DestinationHas(const QString& table) { return Has(Destination, destinationHas_, table); }
    RowWriter& Out(const QString& table) {
        auto it = writers_.find(table);
        if (it == writers_.end()) {
            const SourceTable* src = SourceHas(table) ? &Src(table) : nullptr;
            it = writers_.emplace(table, std::make_unique<RowWriter>(Destination, table, src)).first;
        }
        return *it->second;
    }
    // A prepared query on the source or the destination, kept for the copy.
    template <class Sql>
    Query& Q(std::string_view key, bool onSource, Sql&& sql) {
        auto it = queries_.find(key);
        if (it == queries_.end())
            it = queries_
                     .emplace(std::string(key),
                              std::make_unique<Query>(onSource ? Source : Destination, sql()))
                     .first;
        return *it->second;
    }

    std::optional<PageLayout> Page;

    struct Matched {
        bool Found = false;
        int32_t ID = -1;
    };
    std::map<int32_t, Matched> Images;
    // The source images this copy added, by folder and file name.
    QHash<std::pair<QString, QString>, int32_t> MadeImages;

    QString Names() const { return Source.Path() + QStringLiteral(" to ") + Destination.Path(); }

    // Source and destination are one database: its rows are read while copies go into them.
    bool OneDatabase() const { return &Source == &Destination || Source.Path() == Destination.Path(); }

    // Writes the rows every writer has bound.
    void Flush() {
        for (auto& [table, writer] : writers_) writer->Flush();
    }

private:
    static bool Has(dao::Database& db, std::map<QString, bool>& known, const QString& table) {
        auto it = known.find(table);
        if (it == known.end()) it = known.emplace(table, db.TableExists(table)).first;
        return it->second;
    }
    std::map<QString, std::unique_ptr<SourceTable>> sources_;
    std::map<QString, bool> sourceHas_, destinationHas_;
    std::map<QString, std::unique_ptr<RowWriter>> writers_;
    std::map<std::string, std::unique_ptr<Query>, std::less<>> queries_;
};

const QString kAlbum = QStringLiteral("tblAlbum");
const QString kPage = QStringLiteral("tblPage");
const QString kElement = QStringLiteral("tblPageElement");
const QString kClip = QStringLiteral("tblImageClip");
const QString kFrame = QStringLiteral("tblImageFrame");
const QString kImage = QStringLiteral("tblSourceImage");
const QString kCaption = QStringLiteral("tblCaption");
const QString kCaptionExtra = QStringLiteral("tblCaptionExtra");

bool IsTrue(const Query& q, int column) { return column >= 0 && !q.IsNull(column) && q.Int(column) != 0; }

// Runs body in one transaction of the destination, with the rows it bound written before the
// commit; an error carries the names of the two databases on to the reporter.
template <class Body>
auto InTransaction(CopyContext& c, Body&& body) {
    try {
        dao::Transaction transaction(c.Destination);
        auto result = body();
        c.Flush();
        transaction.Commit();
        return result;
    } catch (const ProgramError& e) {
        throw ProgramError(e.Number, e.Description + QLatin1Char(' ') + c.Names(), e.Source);
    }
}

// The general date text of the placeholder's note: month/day/year and the time.
QString GeneralDate(const QDateTime& when) {
    return QLocale::c().toString(when, QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

// The fields of a source image row that its copy takes.
struct ImageValues {
    QString Name, FileName, Path, Notes;
};

// The destination's row for a source image: the one already matched in this copy, else the row
// with the same folder and file name, else a new one. The source row is read from the page's row
// where that holds it (its ID, name, file name, folder and notes from column at on), else on its
// own.
int32_t SourceImage(CopyContext& c, int32_t sourceImageID, ErrorCounter* errors, const Query* row = nullptr,
                    int at = -1) {
    auto cached = c.Images.find(sourceImageID);
    if (cached != c.Images.end()) {
        if (!cached->second.Found && errors) ++*errors;
        return cached->second.ID;
    }
    ImageValues v;
    bool found = false;
    if (c.SourceHas(kImage)) {
        // The album program writes blanks, not Nulls; a Null reads as an empty text.
        if (row && at >= 0 && !row->IsNull(at) && row->Int(at) == sourceImageID) {
            found = true;
            v = {row->Text(at + 1), row->Text(at + 2), row->Text(at + 3), row->Text(at + 4)};
        } else {
            Query& q = c.Q("image.src", true, [] {
                return QByteArray(
                    "SELECT \"Name\", \"FileName\", \"Path\", \"Notes\" FROM \"tblSourceImage\" WHERE "
                    "\"ID\" = ?1");
            });
            q.Bind(1, int64_t(sourceImageID));
            if (q.Next()) {
                found = true;
                v = {q.Text(0), q.Text(1), q.Text(2), q.Text(3)};
            }
            q.Reset();
        }
    }
    // Pictures pointed into a folder of their own (a bundle's) join their names to it: a name that
    // could lead out of that folder (not a plain file name, or a link there) is repaired like a
    // lost row.
    if (found && !c.PicturePath.isEmpty() && !BundleMayName(c.PicturePath, v.FileName)) found = false;
    if (!found) {
        if (errors) ++*errors;
        const QDateTime now = Now();
        v.Name = QStringLiteral("Record Repair");
        v.FileName = MakeDate(QStringLiteral("Record"), now) + QStringLiteral("Repair.jpg");
        v.Path = QStringLiteral(" ");
        v.Notes = QStringLiteral("Record Repair ") + GeneralDate(now);
    }
    if (!c.PicturePath.isEmpty()) v.Path = c.PicturePath;
    // The program folder is stored as one blank; an empty folder is looked up and stored so too.
    if (v.Path.isEmpty()) v.Path = QStringLiteral(" ");

    // Folder and file name are matched with letter case respected: a.jpg and A.jpg are two files.
    // A row this copy made may still wait to be written; the copy knows it by name.
    int32_t id = -1;
    const auto made = c.MadeImages.constFind({v.Path, v.FileName});
    if (made != c.MadeImages.cend()) {
        id = *made;
    } else {
        Query& look = c.Q("image.dst", false, [] {
            return QByteArray(
                "SELECT \"ID\" FROM \"tblSourceImage\" WHERE \"Path\" = ?1 AND \"FileName\" = ?2 AND "
                "\"Path\" "
                "= ?1 COLLATE BINARY AND \"FileName\" = ?2 COLLATE BINARY ORDER BY \"ID\" LIMIT 1");
        });
        look.Bind(1, v.Path).Bind(2, v.FileName);
        if (look.Next()) id = int32_t(look.Int(0));
        look.Reset();
    }
    if (id < 0) {
        id = c.Out(kImage).Make({{QStringLiteral("Name"), v.Name},
                                 {QStringLiteral("FileName"), v.FileName},
                                 {QStringLiteral("Path"), v.Path},
                                 {QStringLiteral("Notes"), v.Notes}});
        c.MadeImages[{v.Path, v.FileName}] = id;
    }
    c.Images[sourceImageID] = {found, id};
    return id;
}

// A source content row found by its link: where its columns stand, its ID, and for a clip its
// source image (-1: none). A row looked up on its own stands in its look-up, reset once copied.
struct Found {
    const Query* Row = nullptr;
    int First = 0;
    int64_t ID = -1;
    int32_t Image = -1;
    Query* LookUp = nullptr;

    explicit operator bool() const { return Row != nullptr; }
    void Done() {
        if (LookUp) LookUp->Reset();
        LookUp = nullptr;
    }
};

// The first row (by ID) of the source table whose link field holds the key: the one in the
// page's row where the page's read joined that table for this key, else looked up on its own. A
// miss is counted. id names the look-up among the copy's queries.
Found Content(CopyContext& c, const Query& row, const JoinedTable& joined, bool read, const char* id,
              const QString& table, const char* link, int64_t key, ErrorCounter& errors) {
    Found found;
    if (read && joined.First >= 0) {
        if (row.IsNull(joined.First + joined.Source->ID)) {
            ++errors;
            return found;
        }
        found.Row = &row;
        found.First = joined.First;
    } else {
        Query& q = c.Q(id, true, [&] {
            return c.Src(table).Select + " WHERE " + dao::Quote(QString::fromLatin1(link)) +
                   " = ?1 ORDER BY \"ID\" LIMIT 1";
        });
        q.Bind(1, key);
        if (!q.Next()) {
            q.Reset();
            ++errors;
            return found;
        }
        found.Row = &q;
        found.LookUp = &q;
    }
    // Only a clip has a source image column.
    const SourceTable& t = found.LookUp ? c.Src(table) : *joined.Source;
    found.ID = found.Row->Int(found.First + t.ID);
    if (t.Image >= 0 && !found.Row->IsNull(found.First + t.Image))
        found.Image = int32_t(found.Row->Int(found.First + t.Image));
    return found;
}

// The query that reads a page's elements in z-order together with the content rows they link to:
// for each element its clips and each clip's frames, its captions and each caption's formats,
// and the clips' source images, ordered so that an element's first row holds the first (lowest
// ID) of each. A content table the file lacks is left out; its rows are then looked up one by one.
Query& PageQuery(CopyContext& c) {
    SourceTable& elements = c.Src(kElement);
    return c.Q("page.rows", true, [&] {
        // The tables joined, each under its alias, in the order their columns follow the element's.
        struct Part {
            const QString& Table;
            const char* Alias;
            const char* Link;
            const char* On;  // the column of an earlier table that the link holds
        };
        const Part parts[] = {
            {kClip, "c", "PageElementID", "e.\"ID\""},
            {kFrame, "f", "ImageClipID", "c.\"ID\""},
            {kCaption, "p", "PageElementID", "e.\"ID\""},
            {kCaptionExtra, "x", "CaptionID", "p.\"ID\""},
        };
        PageLayout& layout = c.Page.emplace();
        layout.ElementType = elements.Of("ElType");
        QByteArray columns = elements.List("e."), from = "\"tblPageElement\" e",
                   order = "e.\"ZOrder\", e.\"ID\"";
        int next = int(elements.Columns.size());
        for (size_t i = 0; i < 4; ++i) {
            const Part& part = parts[i];
            // A frame or format is reached through its clip or caption.
            if (!c.SourceHas(part.Table) || (i % 2 == 1 && layout.Joined[i - 1].First < 0)) continue;
            SourceTable& t = c.Src(part.Table);
            if (t.ID < 0 || t.Of(part.Link) < 0) continue;
            layout.Joined[i] = {&t, next};
            next += int(t.Columns.size());
            const QByteArray alias = part.Alias;
            columns += ", " + t.List(alias + '.');
            from += " LEFT JOIN " + dao::Quote(part.Table) + ' ' + alias + " ON " + alias + '.' +
                    dao::Quote(QString::fromLatin1(part.Link)) + " = " + part.On;
            order += ", " + alias + ".\"ID\"";
        }
        if (layout.Joined[0].First >= 0 && layout.Joined[0].Source->Image >= 0 && c.SourceHas(kImage)) {
            layout.Image = next;
            columns += ", i.\"ID\", i.\"Name\", i.\"FileName\", i.\"Path\", i.\"Notes\"";
            from += " LEFT JOIN \"tblSourceImage\" i ON i.\"ID\" = c.\"SourceImageID\"";
        }
        return "SELECT " + columns + " FROM " + from + " WHERE e.\"PageID\" = ?1 ORDER BY " + order;
    });
}

// The element row copied to its new page: the source's ID and the type read from the row.
struct CopiedElement {
    int32_t SourceID = 0;
    int32_t ID = 0;
    bool TypeNull = true;
    int64_t Type = 0;
};

// The content rows of a copied element, from the element's first row of the page's read: its
// clip, frame and source image, or its caption and caption format, each repaired when missing.
void CopyContent(CopyContext& c, const CopiedElement& element, const Query& row, ErrorCounter& errors) {
    const PageLayout& layout = *c.Page;
    const int32_t e = element.ID;
    if (!element.TypeNull && tblPageElement::IsPictureType(element.Type)) {
        Found clip = Content(c, row, layout.Joined[0], true, "clip.element", kClip, "PageElementID",
                             element.SourceID, errors);
        const int64_t clipID = clip ? clip.ID : -1;
        // The picture's source image stands in the row beside a clip that the read found.
        const int32_t d =
            SourceImage(c, clip ? clip.Image : -1, &errors, clip.LookUp ? nullptr : &row, layout.Image);
        int32_t k = 0;
        if (clip) {
            k = c.Out(kClip).Copy(
                *clip.Row, clip.First,
                {{QStringLiteral("PageElementID"), int(e)}, {QStringLiteral("SourceImageID"), int(d)}});
            clip.Done();
        } else {
            k = c.Out(kClip).Make({{QStringLiteral("PageElementID"), int(e)},
                                   {QStringLiteral("SourceImageID"), int(d)},
                                   {QStringLiteral("ShapeNumber"), 0}});
        }
        // A file made before the frames has none: each one is missing in a source of that
        // age, and a destination of that age takes none.
        const bool keepFrames = c.DestinationHas(kFrame);
        bool frameFound = false;
        if (c.SourceHas(kFrame)) {
            // The read holds the frames of the clip it found; a clip looked up on its own, or none,
            // has its frame looked up so too.
            Found frame = Content(c, row, layout.Joined[1], clip && !clip.LookUp, "frame.clip", kFrame,
                                  "ImageClipID", clipID, errors);
            frameFound = bool(frame);
            if (frame && keepFrames)
                c.Out(kFrame).Copy(*frame.Row, frame.First, {{QStringLiteral("ImageClipID"), int(k)}});
            frame.Done();
        } else {
            ++errors;
        }
        if (!frameFound && keepFrames)
            c.Out(kFrame).Make({{QStringLiteral("ImageClipID"), int(k)},
                                {QStringLiteral("Red"), 0},
                                {QStringLiteral("Green"), 0},
                                {QStringLiteral("Blue"), 0},
                                {QStringLiteral("Thickness"), 0}});
    } else if (!element.TypeNull && tblPageElement::IsCaptionType(element.Type)) {
        Found caption = Content(c, row, layout.Joined[2], true, "caption.element", kCaption, "PageElementID",
                                element.SourceID, errors);
        const int64_t p = caption ? caption.ID : -1;
        int32_t q = 0;
        if (caption) {
            q = c.Out(kCaption).Copy(*caption.Row, caption.First,
                                     {{QStringLiteral("PageElementID"), int(e)}});
        } else {
            q = c.Out(kCaption).Make(
                {{QStringLiteral("PageElementID"), int(e)},
                 {QStringLiteral("Text"), MakeDate(QStringLiteral("Dummy Record"), Now())}});
        }
        const bool captionRead = caption && !caption.LookUp;
        caption.Done();
        Found extra = Content(c, row, layout.Joined[3], captionRead, "extra.caption", kCaptionExtra,
                              "CaptionID", p, errors);
        if (extra) {
            c.Out(kCaptionExtra).Copy(*extra.Row, extra.First, {{QStringLiteral("CaptionID"), int(q)}});
            extra.Done();
        } else {
            c.Out(kCaptionExtra)
                .Make({{QStringLiteral("CaptionID"), int(q)}, {QStringLiteral("Alignment"), 1}});
        }
    } else {
        ++errors;
    }
}

// Copies a page's elements and their content in z-order, each element from its first row of the
// page's read (the later rows of an element hold its further clips, frames, captions and formats,
// which are not copied). Within one database the copies go into the tables being read; none of
// them has a link the read follows.
int32_t CopyPEs(CopyContext& c, int32_t sourcePageID, int32_t destinationPageID, ErrorCounter& errors) {
    SourceTable& elements = c.Src(kElement);
    Query& q = PageQuery(c);
    if (elements.ID < 0) ItemNotFound();
    const int elType = c.Page->ElementType;
    q.Bind(1, int64_t(sourcePageID));
    int32_t handled = 0, last = 0;
    while (q.Next()) {
        const int32_t id = int32_t(q.Int(elements.ID));
        if (handled > 0 && id == last) continue;
        last = id;
        ++handled;
        CopiedElement copied;
        copied.SourceID = id;
        copied.TypeNull = elType < 0 || q.IsNull(elType);
        copied.Type = copied.TypeNull ? 0 : q.Int(elType);
        copied.ID = c.Out(kElement).Copy(q, 0, {{QStringLiteral("PageID"), int(destinationPageID)}});
        CopyContent(c, copied, q, errors);
    }
    q.Reset();
    return handled;
}

int32_t CopyPages(ToolWindow& window, CopyContext& c, int32_t sourceAlbumID, int32_t destinationAlbumID,
                  int32_t firstPage, int32_t lastPage, int32_t ordinalBase, ErrorCounter& errors) {
    window.BumpIt();
    bool backgroundRule = false;
    int32_t red = 0, green = 0, blue = 0;
    if (c.OneDatabase() && sourceAlbumID != destinationAlbumID) {
        GetAlbumColor(c.Source, sourceAlbumID, red, green, blue);
        backgroundRule = true;
    }

    // The page IDs in ordinal order; within one database the copies go into the same table.
    std::vector<int32_t> pages;
    if (firstPage > 0) {
        Query& q = c.Q("pages.ordinal", true, [] {
            return QByteArray(
                "SELECT \"ID\" FROM \"tblPage\" WHERE \"AlbumID\" = ?1 AND \"Ordinal\" = ?2 ORDER BY \"ID\"");
        });
        for (int32_t i = firstPage; i <= lastPage; ++i) {
            q.Bind(1, int64_t(sourceAlbumID)).Bind(2, int64_t(i));
            bool any = false;
            while (q.Next()) pages.push_back(int32_t(q.Int(0))), any = true;
            q.Reset();
            if (!any) ++errors;
        }
    } else {
        Query& q = c.Q("pages.all", true, [] {
            return QByteArray(
                "SELECT \"ID\" FROM \"tblPage\" WHERE \"AlbumID\" = ?1 ORDER BY \"Ordinal\", \"ID\"");
        });
        q.Bind(1, int64_t(sourceAlbumID));
        while (q.Next()) pages.push_back(int32_t(q.Int(0)));
        q.Reset();
        if (pages.empty()) ++errors;
    }

    SourceTable& pageTable = c.Src(kPage);
    const int transparent = pageTable.Of("BgTransparent");
    int32_t copied = 0;
    for (int32_t sourcePageID : pages) {
        window.BumpIt();
        ++ordinalBase;
        Query& row = c.Q("page", true, [&] { return pageTable.Select + " WHERE \"ID\" = ?1"; });
        row.Bind(1, int64_t(sourcePageID));
        if (!row.Next()) throw ProgramError(ErrNo::NoCurrentRecord, QStringLiteral("No current record."));
        FieldPairs pairs{{QStringLiteral("AlbumID"), int(destinationAlbumID)},
                         {QStringLiteral("Ordinal"), int(ordinalBase)}};
        if (backgroundRule && IsTrue(row, transparent)) {
            pairs.push_back({QStringLiteral("BgRed"), int(red)});
            pairs.push_back({QStringLiteral("BgGreen"), int(green)});
            pairs.push_back({QStringLiteral("BgBlue"), int(blue)});
            pairs.push_back({QStringLiteral("BgTransparent"), false});
        }
        const int32_t newPage = c.Out(kPage).Copy(row, 0, pairs);
        row.Reset();
        CopyPEs(c, sourcePageID, newPage, errors);
        ++copied;
    }
    return copied;
}

// The album row under the first free name; 0 without a source row, -1 when no name is free.
int32_t CopyAlbumRecord(CopyContext& c, int32_t albumID, QString& newName, const QString& namePrefix,
                        bool resetStartPage) {
    SourceTable& albums = c.Src(kAlbum);
    Query& row = c.Q("album", true, [&] { return albums.Select + " WHERE \"ID\" = ?1"; });
    row.Bind(1, int64_t(albumID));
    if (!row.Next()) {
        row.Reset();
        return 0;
    }
    const int nameColumn = albums.Of("Name");
    const QString base = namePrefix + (nameColumn >= 0 ? row.Text(nameColumn).trimmed() : QString());

    // The destination's name comparison ignores case; deleted albums count too.
    Query& taken = c.Q("album.name", false,
                       [] { return QByteArray("SELECT 1 FROM \"tblAlbum\" WHERE \"Name\" = ?1 LIMIT 1"); });
    QString chosen;
    for (int32_t attempt = 0; attempt < 100000; ++attempt) {
        const QString candidate = common::LeftWhole(
            attempt == 0 ? base : QStringLiteral("X-%1-").arg(attempt, 6, 10, QLatin1Char('0')) + base,
            kNameSize);
        taken.Bind(1, candidate);
        const bool used = taken.Next();
        taken.Reset();
        RowPump().LetEventsRun();
        if (!used) {
            chosen = candidate;
            break;
        }
    }
    if (chosen.isNull()) {
        row.Reset();
        return -1;
    }
    FieldPairs pairs{{QStringLiteral("Name"), chosen}};
    if (resetStartPage) pairs.push_back({QStringLiteral("DefPageNumber"), 1});
    const int32_t id = c.Out(kAlbum).Copy(row, 0, pairs);
    row.Reset();
    newName = chosen;
    return id;
}

}  // namespace

int32_t ImageSourceCopyRobot(dao::Database& source, dao::Database& destination, int32_t sourceImageID,
                             const QString& path) {
    return Traced(QStringLiteral("modTYUtilities.ImageSourceCopyRobot"), [&] {
        CopyContext c(source, destination, path);
        return InTransaction(c, [&] { return SourceImage(c, sourceImageID, nullptr); });
    });
}

void GetAlbumColor(dao::Database& database, int32_t albumID, int32_t& red, int32_t& green, int32_t& blue) {
    Traced(QStringLiteral("modTYUtilities.GetAlbumColor"), [&] {
        Query q(
            database,
            "SELECT \"ID\", \"DefBgRed\", \"DefBgGreen\", \"DefBgBlue\" FROM \"tblAlbum\" WHERE \"ID\" = ?1");
        q.Bind(1, int64_t(albumID));
        if (!q.Next()) throw ProgramError(ErrNo::NoCurrentRecord, QStringLiteral("No current record."));
        red = int32_t(q.Int(1));
        green = int32_t(q.Int(2));
        blue = int32_t(q.Int(3));
    });
}

int32_t TYCopyPEs(int32_t sourcePageID, int32_t destinationPageID, dao::Database& source,
                  dao::Database& destination, ErrorCounter& errors, const QString& picturePath) {
    return Traced(QStringLiteral("modTYUtilities.TYCopyPEs"), [&] {
        CopyContext c(source, destination, picturePath);
        ErrorCounter counted = errors;
        const int32_t n =
            InTransaction(c, [&] { return CopyPEs(c, sourcePageID, destinationPageID, counted); });
        errors = counted;
        return n;
    });
}

int32_t TYCopyPages(ToolWindow& window, int32_t sourceAlbumID, int32_t destinationAlbumID,
                    dao::Database& source, dao::Database& destination, int32_t firstPage, int32_t lastPage,
                    int32_t ordinalBase, ErrorCounter& errors, const QString& picturePath) {
    return Traced(QStringLiteral("modTYUtilities.TYCopyPages"), [&] {
        CopyContext c(source, destination, picturePath);
        ErrorCounter counted = errors;
        const int32_t n = InTransaction(c, [&] {
            return CopyPages(window, c, sourceAlbumID, destinationAlbumID, firstPage, lastPage, ordinalBase,
                             counted);
        });
        errors = counted;
        return n;
    });
}

int32_t TYCopyAlbumRecord(int32_t albumID, dao::Database& source, dao::Database& destination,
                          QString& newName, const QString& namePrefix, bool resetStartPage) {
    return Traced(QStringLiteral("modTYUtilities.TYCopyAlbumRecord"), [&] {
        CopyContext c(source, destination, QString());
        QString name = newName;
        const int32_t id =
            InTransaction(c, [&] { return CopyAlbumRecord(c, albumID, name, namePrefix, resetStartPage); });
        newName = name;
        return id;
    });
}

QString TYCopyAlbum(ToolWindow& window, int32_t albumID, dao::Database& source, dao::Database& destination,
                    int32_t& newAlbumID, const QString& picturePath, const QString& namePrefix,
                    bool resetStartPage) {
    return Traced(QStringLiteral("modTYUtilities.TYCopyAlbum"), [&] {
        newAlbumID = -1;
        CopyContext c(source, destination, picturePath);
        ErrorCounter errors = 0;
        QString name;
        const int32_t id = InTransaction(c, [&] {
            const int32_t newID = CopyAlbumRecord(c, albumID, name, namePrefix, resetStartPage);
            if (newID > 0) CopyPages(window, c, albumID, newID, 0, 0, 0, errors);
            return newID;
        });
        if (id == 0) {
            newAlbumID = 0;
            window.BadNoteA(QStringLiteral("Cant find Album record in source MDB"));
            return QString();
        }
        if (id < 0) {
            newAlbumID = 0;
            window.BadNoteA(
                QStringLiteral("Every name from the album's own name to X-099999- and the name is "
                               "taken in ") +
                destination.Path() + QStringLiteral("; the album was not copied."));
            return QString();
        }
        newAlbumID = id;
        if (errors > 0)
            window.BadNoteA(QStringLiteral("TYCopyAlbum detected ") + QString::number(errors) +
                            QStringLiteral(" errors"));
        window.BumpIt();
        return name;
    });
}

}  // namespace modTYUtilities
