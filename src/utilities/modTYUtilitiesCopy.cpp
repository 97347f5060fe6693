// The album copy engine: album, page, element and content rows copied by field name between two
// album databases (or within one), with their links pointed at the new rows, and the source-image
// rows matched by folder and file name.
//
// Rows are read and written through prepared statements whose column lists come from the two
// files' own table descriptions: a field only one side has is dropped or left to its default, so
// a database without the newer fields copies like any other. Pages and elements are walked in
// ordinal and z-order as they stand (a gap or a repeated number copies the rows there are, and
// the page copies are numbered on without gaps). Each public routine runs in one transaction of
// the destination, rolled back on any error before the error is reported.

#include <QLocale>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>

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

    SourceTable(dao::Database& database, const QString& table) : Columns(dao::TableColumns(database, table)) {
        QByteArray list;
        for (const Column& c : Columns) list += (list.isEmpty() ? "" : ", ") + dao::Quote(c.Name);
        Select = "SELECT " + list + " FROM " + dao::Quote(table);
        ID = FindColumn(Columns, QStringLiteral("ID"));
    }
    int Of(const char* name) const { return FindColumn(Columns, QString::fromLatin1(name)); }
};

// A table of the destination opened for adding rows: copies of rows of the same table of the
// source, and rows made from field/value pairs. The statements are prepared once per copy.
class RowWriter {
public:
    RowWriter(dao::Database& destination, const QString& table, const SourceTable* source)
        : db_(destination), table_(table), columns_(dao::TableColumns(destination, table)), source_(source) {}

    // A copy of the source row the query stands on; a pair gives a field of the source row another
    // value (the first pair of that name), and a field the destination lacks is dropped.
    int32_t Copy(const Query& row, const FieldPairs& pairs) {
        Flush();
        if (!copy_) PrepareCopy();
        MatchPairs(pairs);
        for (size_t s = 0; s < source_->Columns.size(); ++s) {
            const int param = copyParamOfSource_[s];
            if (param < 0) continue;
            if (given_[s])
                UtilSql::BindAs(*copy_, param, given_[s]->Value, ParamColumn(param));
            else
                copy_->BindColumn(param, row, int(s));
        }
        BindDefaults(*copy_, copyDefaults_, 0);
        return Store(*copy_);
    }

    // As Copy, for a table whose new IDs nothing refers to: the row is kept and written later
    // together with the rows gathered after it, in one statement (Flush writes them at the
    // latest). Every statement that adds rows to an auto-numbered table reads and writes the
    // table's counter once, whatever its number of rows, so many rows to a statement cost far
    // less; the rows get the IDs and the order that one statement each would give them.
    void Gather(const Query& row, const FieldPairs& pairs) {
        if (!copy_) PrepareCopy();
        if (copyParams_ == 0) {
            Copy(row, pairs);  // a row of defaults alone: one to a statement
            return;
        }
        MatchPairs(pairs);
        GatheredRow kept;
        kept.Values.resize(size_t(copyParams_));
        for (size_t s = 0; s < source_->Columns.size(); ++s) {
            const int param = copyParamOfSource_[s];
            if (param < 0) continue;
            if (given_[s])
                kept.Given.push_back({param, given_[s]->Value});
            else
                kept.Values[size_t(param - 1)] = dao::KeptValue(row, int(s));
        }
        gathered_.push_back(std::move(kept));
        if (gathered_.size() >= GatherLimit()) Flush();
    }

    // Writes the gathered rows.
    void Flush() {
        if (gathered_.empty()) return;
        const std::vector<GatheredRow> rows = std::move(gathered_);
        gathered_.clear();
        std::unique_ptr<Query>& q = gatheredInserts_[rows.size()];
        if (!q) q = Insert(copyDestOfParam_, rows.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            const int base = int(r) * copyParams_;
            for (size_t p = 0; p < rows[r].Values.size(); ++p) q->Bind(base + int(p) + 1, rows[r].Values[p]);
            for (const auto& [param, value] : rows[r].Given)
                UtilSql::BindAs(*q, base + param, value, ParamColumn(param));
            BindDefaults(*q, copyDefaults_, base);
        }
        Store(*q);
    }

    // A row of the pairs alone; the other fields get their defaults. A later pair of the same name
    // wins; a name the table lacks fails.
    int32_t Make(const FieldPairs& pairs) {
        Flush();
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
            Prepared prepared;
            std::vector<int> all = dest;
            for (size_t d = 0; d < columns_.size(); ++d)
                if (HasDefault(columns_[d]) && std::find(dest.begin(), dest.end(), int(d)) == dest.end()) {
                    all.push_back(int(d));
                    prepared.Defaults.push_back({int(all.size()), int(d)});
                }
            prepared.Q = Insert(all);
            it = makes_.emplace(dest, std::move(prepared)).first;
        }
        for (size_t i = 0; i < dest.size(); ++i)
            UtilSql::BindAs(*it->second.Q, int(i) + 1, value[i]->Value, columns_[size_t(dest[i])]);
        BindDefaults(*it->second.Q, it->second.Defaults, 0);
        return Store(*it->second.Q);
    }

private:
    struct Prepared {
        std::unique_ptr<Query> Q;
        std::vector<std::pair<int, int>> Defaults;  // parameter, destination column
    };

    // A gathered row: the source's values by parameter, and the values given by pairs.
    struct GatheredRow {
        std::vector<dao::KeptValue> Values;
        std::vector<std::pair<int, dao::Value>> Given;  // parameter, value
    };

    static bool HasDefault(const Column& c) {
        return !c.AutoIncrement && c.DefaultValue.isValid() && !c.DefaultValue.isNull();
    }

    // Rows written by one statement of gathered rows: at most 8 (more would save less than their
    // longer statement takes to prepare), and no more parameters than the engine takes in one
    // statement (999 at the least).
    size_t GatherLimit() const { return size_t(std::clamp(999 / copyParams_, 1, 8)); }

    // The pair given for each source column of the row in hand (the first of that name).
    void MatchPairs(const FieldPairs& pairs) {
        given_.assign(source_->Columns.size(), nullptr);
        for (size_t s = 0; s < source_->Columns.size(); ++s) {
            if (int(s) == source_->ID) continue;
            for (const FieldPair& p : pairs) {
                if (!p.Name.isEmpty() && p.Name == source_->Columns[s].Name) {
                    if (copyParamOfSource_[s] < 0) ItemNotFound();
                    given_[s] = &p;
                    break;
                }
            }
        }
    }

    const Column& ParamColumn(int param) const {
        return columns_[size_t(copyDestOfParam_[size_t(param) - 1])];
    }

    // The INSERT of rows rows of the destination columns dest, numbered on from ?1.
    std::unique_ptr<Query> Insert(const std::vector<int>& dest, size_t rows = 1) {
        if (dest.empty())
            return std::make_unique<Query>(db_, "INSERT INTO " + dao::Quote(table_) + " DEFAULT VALUES");
        QByteArray names, values;
        for (size_t i = 0; i < dest.size(); ++i)
            names += (i ? ", " : "") + dao::Quote(columns_[size_t(dest[i])].Name);
        for (size_t r = 0; r < rows; ++r) {
            values += r ? ", (" : "(";
            for (size_t i = 0; i < dest.size(); ++i)
                values += (i ? ", ?" : "?") + QByteArray::number(qulonglong(r * dest.size() + i) + 1);
            values += ')';
        }
        // Several rows to a statement would make the engine keep a copy of every page the
        // statement changes, to take back the rows before a refused one (its default on a refused
        // row); failing the statement as it stands costs nothing, and a refused row fails the whole
        // transaction anyway.
        const QByteArray verb = rows > 1 ? "INSERT OR FAIL INTO " : "INSERT INTO ";
        return std::make_unique<Query>(db_, verb + dao::Quote(table_) + " (" + names + ") VALUES " + values);
    }

    void PrepareCopy() {
        // The destination's columns that the source also has, in the destination's order, then
        // the destination's columns with a default that the source lacks.
        copyParamOfSource_.assign(source_->Columns.size(), -1);
        std::vector<int> dest;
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
            copyDefaults_.push_back({int(dest.size()), int(d)});
        }
        copyDestOfParam_ = dest;
        copyParams_ = int(dest.size());
        copy_ = Insert(dest);
    }

    // Binds the defaults, each to its parameter after base.
    void BindDefaults(Query& q, const std::vector<std::pair<int, int>>& defaults, int base) {
        for (const auto& [param, d] : defaults)
            UtilSql::BindAs(q, base + param, columns_[size_t(d)].DefaultValue, columns_[size_t(d)]);
    }

    int32_t Store(Query& q) {
        q.Run();
        RowPump().LetEventsRun();
        return int32_t(db_.LastInsertID());
    }

    dao::Database& db_;
    QString table_;
    std::vector<Column> columns_;
    const SourceTable* source_;
    std::unique_ptr<Query> copy_;
    std::vector<int> copyParamOfSource_;  // parameter (1-based) for each source column, -1: dropped
    std::vector<int> copyDestOfParam_;    // destination column of each parameter, 0-based list
    int copyParams_ = 0;
    std::vector<std::pair<int, int>> copyDefaults_;
    std::vector<const FieldPair*> given_;  // the pair for each source column of the row in hand
    std::vector<GatheredRow> gathered_;
    std::map<size_t, std::unique_ptr<Query>> gatheredInserts_;  // by number of rows
    std::map<std::vector<int>, Prepared> makes_;                // by destination columns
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

    struct Matched {
        bool Found = false;
        int32_t ID = -1;
    };
    std::map<int32_t, Matched> Images;

    QString Names() const { return Source.Path() + QStringLiteral(" to ") + Destination.Path(); }

    // Source and destination are one database: its rows are read while copies go into them.
    bool OneDatabase() const { return &Source == &Destination || Source.Path() == Destination.Path(); }

    // Writes every writer's gathered rows.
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

// Runs body in one transaction of the destination, with the rows it gathered written before the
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

int32_t SourceImage(CopyContext& c, int32_t sourceImageID, ErrorCounter* errors) {
    auto cached = c.Images.find(sourceImageID);
    if (cached != c.Images.end()) {
        if (!cached->second.Found && errors) ++*errors;
        return cached->second.ID;
    }
    QString name, fileName, path, notes;
    bool found = false;
    if (c.SourceHas(kImage)) {
        Query& q = c.Q("image.src", true, [] {
            return QByteArray(
                "SELECT \"Name\", \"FileName\", \"Path\", \"Notes\" FROM \"tblSourceImage\" WHERE "
                "\"ID\" = ?1");
        });
        q.Bind(1, int64_t(sourceImageID));
        if (q.Next()) {
            // The album program writes blanks, not Nulls; a Null reads as an empty text.
            found = true;
            name = q.Text(0);
            fileName = q.Text(1);
            path = q.Text(2);
            notes = q.Text(3);
        }
        q.Reset();
    }
    // Pictures pointed into a folder of their own (a bundle's) join their names to it: a name that
    // could lead out of that folder (not a plain file name, or a link there) is repaired like a
    // lost row.
    if (found && !c.PicturePath.isEmpty() && !BundleMayName(c.PicturePath, fileName)) found = false;
    if (!found) {
        if (errors) ++*errors;
        const QDateTime now = Now();
        name = QStringLiteral("Record Repair");
        fileName = MakeDate(QStringLiteral("Record"), now) + QStringLiteral("Repair.jpg");
        path = QStringLiteral(" ");
        notes = QStringLiteral("Record Repair ") + GeneralDate(now);
    }
    if (!c.PicturePath.isEmpty()) path = c.PicturePath;
    // The program folder is stored as one blank; an empty folder is looked up and stored so too.
    if (path.isEmpty()) path = QStringLiteral(" ");

    Query& look = c.Q("image.dst", false, [] {
        return QByteArray(
            "SELECT \"ID\" FROM \"tblSourceImage\" WHERE \"Path\" = ?1 AND \"FileName\" = ?2 AND \"Path\" = "
            "?1 "
            "COLLATE BINARY AND \"FileName\" = ?2 COLLATE BINARY ORDER BY \"ID\" LIMIT 1");
    });
    // Folder and file name are matched with letter case respected: a.jpg and A.jpg are two files.
    look.Bind(1, path).Bind(2, fileName);
    int32_t id = -1;
    if (look.Next()) id = int32_t(look.Int(0));
    look.Reset();
    if (id < 0)
        id = c.Out(kImage).Make({{QStringLiteral("Name"), name},
                                 {QStringLiteral("FileName"), fileName},
                                 {QStringLiteral("Path"), path},
                                 {QStringLiteral("Notes"), notes}});
    c.Images[sourceImageID] = {found, id};
    return id;
}

// Looks up the first row of the table whose link field holds the key; counts a miss. id names
// the query among the copy's queries.
Query& LookUp(CopyContext& c, const char* id, const QString& table, const char* link, int64_t key,
              ErrorCounter& errors, bool& found) {
    found = false;
    Query& q = c.Q(id, true, [&] {
        return c.Src(table).Select + " WHERE " + dao::Quote(QString::fromLatin1(link)) +
               " = ?1 ORDER BY \"ID\" LIMIT 1";
    });
    q.Bind(1, key);
    found = q.Next();
    if (!found) {
        q.Reset();
        ++errors;
    }
    return q;
}

// The element row copied to its new page: the source's ID and the type read from the row.
struct CopiedElement {
    int32_t SourceID = 0;
    int32_t ID = 0;
    bool TypeNull = true;
    int64_t Type = 0;
};

// The content rows of a copied element: its clip, frame and source image, or its caption and
// caption format, each repaired when missing.
void CopyContent(CopyContext& c, const CopiedElement& element, ErrorCounter& errors) {
    const int32_t sourceElementID = element.SourceID, e = element.ID;
    const bool typeNull = element.TypeNull;
    const int64_t type = element.Type;
    if (!typeNull && tblPageElement::IsPictureType(type)) {
        bool clipFound = false, frameFound = false;
        int32_t s = -1;
        Query& clip = LookUp(c, "clip.element", kClip, "PageElementID", sourceElementID, errors, clipFound);
        int64_t clipID = -1;
        if (clipFound) {
            clipID = clip.Int(c.Src(kClip).ID);
            const int si = c.Src(kClip).Of("SourceImageID");
            s = si >= 0 && !clip.IsNull(si) ? int32_t(clip.Int(si)) : -1;
        }
        const int32_t d = SourceImage(c, s, &errors);
        int32_t k = 0;
        if (clipFound) {
            k = c.Out(kClip).Copy(
                clip, {{QStringLiteral("PageElementID"), int(e)}, {QStringLiteral("SourceImageID"), int(d)}});
            clip.Reset();
        } else {
            k = c.Out(kClip).Make({{QStringLiteral("PageElementID"), int(e)},
                                   {QStringLiteral("SourceImageID"), int(d)},
                                   {QStringLiteral("ShapeNumber"), 0}});
        }
        // A file made before the frames has none: each one is missing in a source of that
        // age, and a destination of that age takes none.
        const bool keepFrames = c.DestinationHas(kFrame);
        if (c.SourceHas(kFrame)) {
            Query& frame = LookUp(c, "frame.clip", kFrame, "ImageClipID", clipID, errors, frameFound);
            if (frameFound) {
                if (keepFrames) c.Out(kFrame).Gather(frame, {{QStringLiteral("ImageClipID"), int(k)}});
                frame.Reset();
            }
        } else {
            ++errors;
        }
        if (!frameFound && keepFrames)
            c.Out(kFrame).Make({{QStringLiteral("ImageClipID"), int(k)},
                                {QStringLiteral("Red"), 0},
                                {QStringLiteral("Green"), 0},
                                {QStringLiteral("Blue"), 0},
                                {QStringLiteral("Thickness"), 0}});
    } else if (!typeNull && tblPageElement::IsCaptionType(type)) {
        bool captionFound = false, extraFound = false;
        Query& caption =
            LookUp(c, "caption.element", kCaption, "PageElementID", sourceElementID, errors, captionFound);
        int64_t p = -1;
        int32_t q = 0;
        if (captionFound) {
            p = caption.Int(c.Src(kCaption).ID);
            q = c.Out(kCaption).Copy(caption, {{QStringLiteral("PageElementID"), int(e)}});
            caption.Reset();
        } else {
            q = c.Out(kCaption).Make(
                {{QStringLiteral("PageElementID"), int(e)},
                 {QStringLiteral("Text"), MakeDate(QStringLiteral("Dummy Record"), Now())}});
        }
        Query& extra = LookUp(c, "extra.caption", kCaptionExtra, "CaptionID", p, errors, extraFound);
        if (extraFound) {
            c.Out(kCaptionExtra).Gather(extra, {{QStringLiteral("CaptionID"), int(q)}});
            extra.Reset();
        } else {
            c.Out(kCaptionExtra)
                .Make({{QStringLiteral("CaptionID"), int(q)}, {QStringLiteral("Alignment"), 1}});
        }
    } else {
        ++errors;
    }
}

int32_t CopyPEs(CopyContext& c, int32_t sourcePageID, int32_t destinationPageID, ErrorCounter& errors) {
    // Copies the element row the query stands on, before the query moves on.
    const auto copyElement = [&](const Query& row, int32_t sourceElementID, int elType) {
        CopiedElement copied;
        copied.SourceID = sourceElementID;
        copied.ID = c.Out(kElement).Copy(row, {{QStringLiteral("PageID"), int(destinationPageID)}});
        copied.TypeNull = elType < 0 || row.IsNull(elType);
        copied.Type = copied.TypeNull ? 0 : row.Int(elType);
        return copied;
    };
    int32_t handled = 0;
    if (!c.OneDatabase() && c.SourceHas(kElement) && c.Src(kElement).ID >= 0) {
        // Another database's element rows are copied as one walk over them reaches them.
        SourceTable& elements = c.Src(kElement);
        const int elType = elements.Of("ElType");
        Query& walk = c.Q("elements.walk", true, [&] {
            return elements.Select + " WHERE \"PageID\" = ?1 ORDER BY \"ZOrder\", \"ID\"";
        });
        walk.Bind(1, int64_t(sourcePageID));
        while (walk.Next()) {
            const CopiedElement copied = copyElement(walk, int32_t(walk.Int(elements.ID)), elType);
            CopyContent(c, copied, errors);
            ++handled;
        }
        walk.Reset();
        return handled;
    }

    // Within one database the copies go into the table being read: the element IDs first.
    std::vector<int32_t> ids;
    {
        Query& q = c.Q("elements", true, [] {
            return QByteArray(
                "SELECT \"ID\" FROM \"tblPageElement\" WHERE \"PageID\" = ?1 ORDER BY \"ZOrder\", \"ID\"");
        });
        q.Bind(1, int64_t(sourcePageID));
        while (q.Next()) ids.push_back(int32_t(q.Int(0)));
        q.Reset();
    }
    if (ids.empty()) return 0;

    SourceTable& elements = c.Src(kElement);
    const int elType = elements.Of("ElType");
    for (int32_t sourceElementID : ids) {
        Query& row = c.Q("element", true, [&] { return elements.Select + " WHERE \"ID\" = ?1"; });
        row.Bind(1, int64_t(sourceElementID));
        if (!row.Next()) throw ProgramError(ErrNo::NoCurrentRecord, QStringLiteral("No current record."));
        const CopiedElement copied = copyElement(row, sourceElementID, elType);
        row.Reset();
        CopyContent(c, copied, errors);
        ++handled;
    }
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
        const int32_t newPage = c.Out(kPage).Copy(row, pairs);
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
        const QString candidate =
            (attempt == 0 ? base : QStringLiteral("X-%1-").arg(attempt, 6, 10, QLatin1Char('0')) + base)
                .left(kNameSize);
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
    const int32_t id = c.Out(kAlbum).Copy(row, pairs);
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
