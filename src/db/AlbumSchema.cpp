#include "src/db/AlbumSchema.h"

#include <type_traits>

#include "platform/common/ProgramError.h"
#include "src/db/CaptionFormat.h"

namespace AlbumSchema {
namespace {

using dao::FieldDef;
using dao::FieldType;
using dao::IndexDef;
using dao::TableDef;

// Text sizes. Album and style names are at most 128 characters (the name dialogs refuse more,
// and a deleted album's stamped name is cut to 128). File names and folders get the largest
// size a text field has; caption texts and album notes are free multi-line texts (Memo).
constexpr int32_t NameSize = 128;
constexpr int32_t FontNameSize = 128;
constexpr int32_t PathSize = 255;
constexpr int32_t UnitNameSize = 50;
constexpr int32_t UnitAbbreviationSize = 16;

FieldDef Auto() {
    FieldDef f;
    f.Name = QStringLiteral("ID");
    f.Type = FieldType::Long;
    f.AutoIncrement = true;
    return f;
}

FieldDef F(const char* name, FieldType type, int32_t size = 0, const dao::Value& defaultValue = {}) {
    FieldDef f;
    f.Name = QString::fromLatin1(name);
    f.Type = type;
    f.Size = size;
    f.DefaultValue = defaultValue;
    return f;
}

FieldDef Bool(const char* name) { return F(name, FieldType::Boolean); }
FieldDef Int(const char* name) { return F(name, FieldType::Integer); }
FieldDef Lng(const char* name) { return F(name, FieldType::Long); }
FieldDef Dbl(const char* name) { return F(name, FieldType::Double); }
FieldDef Txt(const char* name, int32_t size) { return F(name, FieldType::Text, size); }

IndexDef ByID() {
    IndexDef i;
    i.Name = QStringLiteral("ByID");
    i.Fields = {QStringLiteral("ID")};
    i.Primary = true;
    i.Unique = true;
    return i;
}

IndexDef Idx(const char* name, QStringList fields, bool unique = false) {
    IndexDef i;
    i.Name = QString::fromLatin1(name);
    i.Fields = std::move(fields);
    i.Unique = unique;
    return i;
}

// The caption format fields (shared by the three caption format tables) except Alignment,
// which the schema upgrade appends as the last field of each of them.
// The column of a caption format field of each member type.
template <class T>
FieldDef FormatColumn(const char* name) {
    if constexpr (std::is_same_v<T, bool>)
        return Bool(name);
    else if constexpr (std::is_same_v<T, int16_t>)
        return Int(name);
    else if constexpr (std::is_same_v<T, double>)
        return Dbl(name);
    else
        return Txt(name, FontNameSize);
}

void AddCaptionFormat(std::vector<FieldDef>& fields) {
#define TY_CF_COLUMN(Context, Field, Type) fields.push_back(FormatColumn<Type>(#Field));
    CAPTION_FORMAT_LOOK(TY_CF_COLUMN, _)
#undef TY_CF_COLUMN
}
FieldDef Alignment() { return Lng("Alignment"); }

std::vector<TableDef> Build() {
    std::vector<TableDef> t;

    t.push_back(
        {QStringLiteral("tblAlbum"),
         {Auto(), Txt("Name", NameSize), F("WhenCreated", FieldType::Date),
          F("WhenModified", FieldType::Date), F("Notes", FieldType::Memo), Bool("DefBgTransparent"),
          Bool("PageOfPage"), Bool("PrinterDetails"), Bool("AlbumTitle"), Bool("PrintDate"), Int("DefBgRed"),
          Int("DefBgGreen"), Int("DefBgBlue"), Lng("DefCaptionStyleID"), Lng("DefPageNumber"),
          // appended by the schema upgrade with the default False
          F("IsDeleted", FieldType::Boolean, 0, dao::Value(false))},
         {ByID(), Idx("ByName", {QStringLiteral("Name")})}});

    // Not unique: a page ordinal that two rows share must never make a load or a move fatal.
    t.push_back({QStringLiteral("tblPage"),
                 {Auto(), Lng("AlbumID"), Lng("Ordinal"), Int("BgRed"), Int("BgGreen"), Int("BgBlue"),
                  Bool("BgTransparent"), Bool("Locked"),
                  // appended by the schema upgrade with the default True
                  F("IsPortrait", FieldType::Boolean, 0, dao::Value(true))},
                 {ByID(), Idx("ByPageInAlbum", {QStringLiteral("AlbumID"), QStringLiteral("Ordinal")})}});

    // Not unique, for the same reason as the page ordinals.
    t.push_back({QStringLiteral("tblPageElement"),
                 {Auto(), Lng("PageID"), Lng("ZOrder"), Lng("ElType")},
                 {ByID(), Idx("ByPageID", {QStringLiteral("PageID"), QStringLiteral("ZOrder")})}});

    t.push_back({QStringLiteral("tblImageClip"),
                 {Auto(), Lng("PageElementID"), Lng("SourceImageID"), Lng("CropTop"), Lng("CropLeft"),
                  Lng("CropHeight"), Lng("CropWidth"), Dbl("RenderTop"), Dbl("RenderLeft"),
                  Dbl("RenderWidth"), Lng("Rotate"), Bool("FlipH"), Bool("FlipV"), Bool("MakeGray"),
                  Lng("BSEffect"), Dbl("BSMagnitude"), Dbl("Brightness"), Dbl("Contrast"),
                  // appended by the schema upgrade, no default
                  Lng("ShapeNumber")},
                 {ByID(), Idx("ByPageElementID", {QStringLiteral("PageElementID")})}});

    // Exactly what the program's own creation of this table builds: names and types only,
    // "ByID" primary and unique, "ByImageClipID" unique (one frame per picture clip).
    t.push_back({QStringLiteral("tblImageFrame"),
                 {Auto(), Lng("ImageClipID"), Int("Red"), Int("Green"), Int("Blue"), Dbl("Thickness")},
                 {ByID(), Idx("ByImageClipID", {QStringLiteral("ImageClipID")}, true)}});

    t.push_back({QStringLiteral("tblSourceImage"),
                 {Auto(), Txt("Name", PathSize), Txt("FileName", PathSize), Txt("Path", PathSize),
                  Txt("Notes", PathSize)},
                 {ByID(), Idx("ByPathName", {QStringLiteral("Path"), QStringLiteral("FileName")})}});

    t.push_back(
        {QStringLiteral("tblUnit"),
         {Auto(), Txt("Name", UnitNameSize), Txt("Abbreviation", UnitAbbreviationSize), Dbl("TwipsPerThis")},
         {ByID()}});

    t.push_back({QStringLiteral("tblCaption"),
                 {Auto(), Lng("PageElementID"), Lng("CaptionStyleID"), Dbl("Top"), Dbl("Left"),
                  F("Text", FieldType::Memo)},
                 {ByID(), Idx("ByPageElementID", {QStringLiteral("PageElementID")})}});

    {
        TableDef d{QStringLiteral("tblCaptionStyle"),
                   {Auto(), Txt("Name", NameSize), Bool("InUse")},
                   {ByID(), Idx("ByName", {QStringLiteral("Name")})}};
        AddCaptionFormat(d.Fields);
        d.Fields.push_back(Alignment());
        t.push_back(std::move(d));
    }
    {
        TableDef d{QStringLiteral("tblCaptionStyleFixed"),
                   {Auto(), Txt("Name", NameSize)},
                   {ByID(), Idx("ByName", {QStringLiteral("Name")})}};
        AddCaptionFormat(d.Fields);
        d.Fields.push_back(Alignment());
        t.push_back(std::move(d));
    }
    {
        TableDef d{QStringLiteral("tblCaptionExtra"),
                   {Auto(), Lng("CaptionID")},
                   {ByID(), Idx("ByCaptionID", {QStringLiteral("CaptionID")})}};
        AddCaptionFormat(d.Fields);
        d.Fields.push_back(Bool("UseStyle"));
        d.Fields.push_back(Alignment());
        t.push_back(std::move(d));
    }

    // The settings table: the fields every database has, then the fields the schema upgrade
    // appends, in its order, each with its type only (no size, no default).
    t.push_back({QStringLiteral("tblUniqueInfo"),
                 {Auto(),
                  Bool("BgTransparent"),
                  Int("BgRed"),
                  Int("BgGreen"),
                  Int("BgBlue"),
                  Lng("LastAlbumID"),
                  Lng("UnitID"),
                  Bool("ConfirmElMove"),
                  Lng("CropAdjustPixels"),
                  Lng("NudgePixels"),
                  Bool("PrnTile"),
                  Bool("AutoTab"),
                  Bool("ConfMultiDel"),
                  Bool("BlueLine"),
                  Bool("ShowNames"),
                  Bool("WindowBig"),
                  Bool("SelectAnim"),
                  Int("SelectRed"),
                  Int("SelectGreen"),
                  Int("SelectBlue"),
                  Dbl("NudgeTwips"),
                  F("PrinterName", FieldType::Text),
                  Bool("DefPortrait"),
                  Bool("SavePrnSettings"),
                  Lng("MRUShape01"),
                  Lng("MRUShape02"),
                  Lng("MRUShape03"),
                  Lng("MRUShape04"),
                  Lng("MRUShape05"),
                  Lng("MRUShape06"),
                  Bool("GoToNewPage"),
                  Bool("VirtualPrintRender"),
                  Lng("VirtualPrintDPI")},
                 {ByID()}});

    return t;
}

ProgramError NotFound() {
    return ProgramError(ErrNo::ItemNotFound, QStringLiteral("Item not found in this collection."),
                        QStringLiteral("AlbumSchema"));
}

}  // namespace

const std::vector<dao::TableDef>& Tables() {
    static const std::vector<dao::TableDef> tables = Build();
    return tables;
}

bool HasTable(const QString& name) {
    for (const auto& t : Tables())
        if (t.Name == name) return true;
    return false;
}

const dao::TableDef& Table(const QString& name) {
    for (const auto& t : Tables())
        if (t.Name == name) return t;
    throw NotFound();
}

const dao::FieldDef& Field(const QString& table, const QString& field) {
    for (const auto& f : Table(table).Fields)
        if (f.Name == field) return f;
    throw NotFound();
}

const dao::IndexDef& Index(const QString& table, const QString& index) {
    for (const auto& i : Table(table).Indexes)
        if (i.Name == index) return i;
    throw NotFound();
}

void CreateTable(dao::Database& database, const QString& name) { database.CreateTable(Table(name)); }

void CreateAll(dao::Database& database) {
    for (const auto& t : Tables()) database.CreateTable(t);
}

}  // namespace AlbumSchema
