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
        if (!copy_) PrepareCopy();
        std::vector<const FieldPair*>& given = given_;
        given.assign(source_->Columns.size(), nullptr);
        for (size_t s = 0; s < source_->Columns.size(); ++s) {
            if (int(s) == source_->ID) continue;
            for (const FieldPair& p : pairs) {
                if (!p.Name.isEmpty() && p.Name == source_->Columns[s].Name) {
                    if (copyParamOfSource_[s] < 0) ItemNotFound();
                    given[s] = &p;
                    break;
                }
            }
        }
        for (size_t s = 0; s < source_->Columns.size(); ++s) {
            const int param = copyParamOfSource_[s];
            if (param < 0) continue;
            if (given[s])
                UtilSql::BindAs(*copy_, param, given[s]->Value,
                                columns_[size_t(copyDestOfParam_[param - 1])]);
            else
                copy_->BindColumn(param, row, int(s));
        }
        BindDefaults(*copy_, copyDefaults_);
        return Store(*copy_);
    }

    // A row of the pairs alone; the other fields get their defaults. A later pair of the same name
    // wins; a name the table lacks fails.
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
        QByteArray key;
        for (int d : dest) key += QByteArray::number(d) + ',';
        auto it = makes_.find(key);
        if (it == makes_.end()) {
            Prepared prepared;
            std::vector<int> all = dest;
            for (size_t d = 0; d < columns_.size(); ++d)
                if (HasDefault(columns_[d]) && std::find(dest.begin(), dest.end(), int(d)) == dest.end()) {
                    all.push_back(int(d));
                    prepared.Defaults.push_back({int(all.size()), int(d)});
                }
            prepared.Q = Insert(all);
            it = makes_.emplace(key, std::move(prepared)).first;
        }
        for (size_t i = 0; i < dest.size(); ++i)
            UtilSql::BindAs(*it->second.Q, int(i) + 1, value[i]->Value, columns_[size_t(dest[i])]);
        BindDefaults(*it->second.Q, it->second.Defaults);
        return Store(*it->second.Q);
    }

private:
    struct Prepared {
        std::unique_ptr<Query> Q;
        std::vector<std::pair<int, int>> Defaults;  // parameter, destination column
    };

    static bool HasDefault(const Column& c) {
        return !c.AutoIncrement && c.DefaultValue.isValid() && !c.DefaultValue.isNull();
    }

    std::unique_ptr<Query> Insert(const std::vector<int>& dest) {
        QByteArray names, params;
        for (size_t i = 0; i < dest.size(); ++i) {
            names += (i ? ", " : "") + dao::Quote(columns_[size_t(dest[i])].Name);
            params += (i ? ", ?" : "?") + QByteArray::number(qulonglong(i) + 1);
        }
        if (dest.empty())
            return std::make_unique<Query>(db_, "INSERT INTO " + dao::Quote(table_) + " DEFAULT VALUES");
        return std::make_unique<Query>(
            db_, "INSERT INTO " + dao::Quote(table_) + " (" + names + ") VALUES (" + params + ")");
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
        copy_ = Insert(dest);
    }

    void BindDefaults(Query& q, const std::vector<std::pair<int, int>>& defaults) {
        for (const auto& [param, d] : defaults)
            UtilSql::BindAs(q, param, columns_[size_t(d)].DefaultValue, columns_[size_t(d)]);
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
    std::vector<std::pair<int, int>> copyDefaults_;
    std::vector<const FieldPair*> given_;  // the pair for each source column of the row in hand
    std::map<QByteArray, Prepared> makes_;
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

// Runs body in one transaction of the destination; an error carries the names of the two
// databases on to the reporter.
template <class Body>
auto InTransaction(dao::Database& destination, const QString& names, Body&& body) {
    try {
        dao::Transaction transaction(destination);
        auto result = body();
        transaction.Commit();
        return result;
    } catch (const ProgramError& e) {
        throw ProgramError(e.Number, e.Description + QLatin1Char(' ') + names, e.Source);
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

int32_t CopyPEs(CopyContext& c, int32_t sourcePageID, int32_t destinationPageID, ErrorCounter& errors) {
    // The element IDs first: within one database the copies go into the same table.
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
    int32_t handled = 0;
    for (int32_t sourceElementID : ids) {
        Query& row = c.Q("element", true, [&] { return elements.Select + " WHERE \"ID\" = ?1"; });
        row.Bind(1, int64_t(sourceElementID));
        if (!row.Next()) throw ProgramError(ErrNo::NoCurrentRecord, QStringLiteral("No current record."));
        const int32_t e = c.Out(kElement).Copy(row, {{QStringLiteral("PageID"), int(destinationPageID)}});
        const bool typeNull = elType < 0 || row.IsNull(elType);
        const int64_t type = typeNull ? 0 : row.Int(elType);
        row.Reset();

        if (!typeNull && tblPageElement::IsPictureType(type)) {
            bool clipFound = false, frameFound = false;
            int32_t s = -1;
            Query& clip =
                LookUp(c, "clip.element", kClip, "PageElementID", sourceElementID, errors, clipFound);
            int64_t clipID = -1;
            if (clipFound) {
                clipID = clip.Int(c.Src(kClip).ID);
                const int si = c.Src(kClip).Of("SourceImageID");
                s = si >= 0 && !clip.IsNull(si) ? int32_t(clip.Int(si)) : -1;
            }
            const int32_t d = SourceImage(c, s, &errors);
            int32_t k = 0;
            if (clipFound) {
                k = c.Out(kClip).Copy(clip, {{QStringLiteral("PageElementID"), int(e)},
                                             {QStringLiteral("SourceImageID"), int(d)}});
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
                    if (keepFrames) c.Out(kFrame).Copy(frame, {{QStringLiteral("ImageClipID"), int(k)}});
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
            Query& caption = LookUp(c, "caption.element", kCaption, "PageElementID", sourceElementID, errors,
                                    captionFound);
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
                c.Out(kCaptionExtra).Copy(extra, {{QStringLiteral("CaptionID"), int(q)}});
                extra.Reset();
            } else {
                c.Out(kCaptionExtra)
                    .Make({{QStringLiteral("CaptionID"), int(q)}, {QStringLiteral("Alignment"), 1}});
            }
        } else {
            ++errors;
        }
        ++handled;
    }
    return handled;
}

int32_t CopyPages(ToolWindow& window, CopyContext& c, int32_t sourceAlbumID, int32_t destinationAlbumID,
                  int32_t firstPage, int32_t lastPage, int32_t ordinalBase, ErrorCounter& errors) {
    window.BumpIt();
    bool backgroundRule = false;
    int32_t red = 0, green = 0, blue = 0;
    if ((&c.Source == &c.Destination || c.Source.Path() == c.Destination.Path()) &&
        sourceAlbumID != destinationAlbumID) {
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
        return InTransaction(destination, c.Names(), [&] { return SourceImage(c, sourceImageID, nullptr); });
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
        const int32_t n = InTransaction(destination, c.Names(),
                                        [&] { return CopyPEs(c, sourcePageID, destinationPageID, counted); });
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
        const int32_t n = InTransaction(destination, c.Names(), [&] {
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
        const int32_t id = InTransaction(destination, c.Names(), [&] {
            return CopyAlbumRecord(c, albumID, name, namePrefix, resetStartPage);
        });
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
        const int32_t id = InTransaction(destination, c.Names(), [&] {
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
