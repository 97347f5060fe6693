#include "src/db/MasterDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/common/ProgramError.h"
#include "platform/dao/Dao.h"
#include "src/db/AlbumSchema.h"
#include "src/db/CaptionFormat.h"

namespace MasterDatabase {
namespace {

using Row = std::vector<std::pair<const char*, dao::Value>>;

const QString Source = QStringLiteral("MasterDatabase");

// Adds one row; every field name is checked against the schema description first, and the
// row must receive the ID the rest of the program expects it to have.
void AddRow(dao::Database& database, const QString& table, int32_t expectedID, const Row& values) {
    auto rs = database.OpenRecordset(table);
    rs->AddNew();
    for (const auto& [name, value] : values)
        rs->SetField(AlbumSchema::Field(table, QString::fromLatin1(name)).Name, value);
    rs->Update();
    rs->SetBookmark(rs->LastModified());
    const int32_t id = rs->Field(QStringLiteral("ID")).toInt();
    rs->Close();
    if (id != expectedID)
        throw ProgramError(
            -1, QStringLiteral("%1 row got the ID %2 instead of %3.").arg(table).arg(id).arg(expectedID),
            Source);
}

// The caption format of a new caption style (no background box, its colour yellow when switched
// on; black Arial 16; a margin of a tenth of an inch; left-aligned), as the program itself
// completes such a row when it first loads it.
Row NewCaptionFormat() {
    CaptionFormat::Record format = CaptionFormat::NewRow(144.0);
    format.Alignment = 1;
    return {
#define TY_CF_VALUE(Context, Field, Type) {#Field, db::ToValue<Type>(format.Field)},
        CAPTION_FORMAT_FIELDS(TY_CF_VALUE, _)
#undef TY_CF_VALUE
    };
}

Row Join(Row a, const Row& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void RemoveWithCompanions(const QString& path) { dao::RemoveDatabaseFiles(path); }

}  // namespace

void FillRows(dao::Database& database) {
    // The settings row: every field at the value the settings object would repair it to,
    // except the printer, which is the chosen machine's default printer at the first start.
    AddRow(database, QStringLiteral("tblUniqueInfo"), 1,
           {{"BgTransparent", true},
            {"BgRed", 255},
            {"BgGreen", 255},
            {"BgBlue", 255},
            {"LastAlbumID", 1},
            {"UnitID", 1},
            {"ConfirmElMove", false},
            {"CropAdjustPixels", 6},
            {"NudgePixels", -1},  // the pixel step is already converted to NudgeTwips
            {"PrnTile", false},
            {"AutoTab", false},
            {"ConfMultiDel", true},
            {"BlueLine", true},
            {"ShowNames", false},
            {"WindowBig", false},
            {"SelectAnim", false},
            {"SelectRed", 255},
            {"SelectGreen", 0},
            {"SelectBlue", 0},
            {"NudgeTwips", 72.0},
            {"DefPortrait", true},
            {"SavePrnSettings", true},
            {"MRUShape01", 1},
            {"MRUShape02", 4},
            {"MRUShape03", 32},
            {"MRUShape04", 36},
            {"MRUShape05", 17},
            {"MRUShape06", 25},
            {"GoToNewPage", true},
            {"VirtualPrintRender", false},
            {"VirtualPrintDPI", 150}});

    // Unit 1 is the inch and unit 2 the centimetre: the settings and the printing panel
    // store these IDs.
    AddRow(database, QStringLiteral("tblUnit"), 1,
           {{"Name", QStringLiteral("Inches")},
            {"Abbreviation", QStringLiteral("in")},
            {"TwipsPerThis", 1440.0}});
    AddRow(database, QStringLiteral("tblUnit"), 2,
           {{"Name", QStringLiteral("Centimetres")},
            {"Abbreviation", QStringLiteral("cm")},
            {"TwipsPerThis", 567.0}});

    // Caption style 1: a caption without a style gets it, and the global default format is
    // made from it.
    AddRow(database, QStringLiteral("tblCaptionStyle"), 1,
           Join({{"Name", QString::fromLatin1(CaptionStyleName)}, {"InUse", false}}, NewCaptionFormat()));

    // The program-wide default caption format, as the settings object makes it from style 1.
    AddRow(database, QStringLiteral("tblCaptionStyleFixed"), 1,
           Join({{"Name", QString::fromLatin1(GlobalDefaultFormatName)}}, NewCaptionFormat()));

    // Album 1, the album the program opens at its first start (the settings' LastAlbumID).
    // It has no pages yet: its first load creates page 1 and its default format row.
    const QDateTime now = QDateTime::currentDateTime();
    AddRow(database, QStringLiteral("tblAlbum"), 1,
           {{"Name", QString::fromLatin1(AlbumName)},
            {"WhenCreated", now},
            {"WhenModified", now},
            {"Notes", QString::fromLatin1("")},  // empty, not Null
            {"DefBgTransparent", false},
            {"PageOfPage", false},
            {"PrinterDetails", false},
            {"AlbumTitle", false},
            {"PrintDate", false},
            {"DefBgRed", 255},
            {"DefBgGreen", 255},
            {"DefBgBlue", 255},
            {"DefCaptionStyleID", -1},
            {"DefPageNumber", 1},
            {"IsDeleted", false}});
}

void Write(const QString& path) {
    const QFileInfo target(path);
    const QString temp =
        target.absoluteDir().filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".tmp"));
    RemoveWithCompanions(temp);
    try {
        {
            auto database = dao::Database::Create(temp, dao::DatabaseKey());
            AlbumSchema::CreateAll(*database);
            FillRows(*database);
            database->Close();
        }
        // The file must open with the key before it takes the master's place.
        dao::Database::Open(temp, true, true, dao::DatabaseKey())->Close();
    } catch (...) {
        RemoveWithCompanions(temp);
        throw;
    }

    // A journal left beside an older master must never meet the new file.
    for (const QString& suffix : dao::CompanionSuffixes()) QFile::remove(target.absoluteFilePath() + suffix);
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temp).toStdString(),
                            QFile::encodeName(target.absoluteFilePath()).toStdString(), ec);
    if (ec) {
        RemoveWithCompanions(temp);
        throw ProgramError(
            -1,
            QStringLiteral("Could not rename %1 to %2: %3")
                .arg(temp, target.absoluteFilePath(), QString::fromLocal8Bit(ec.message().c_str())),
            Source);
    }
}

}  // namespace MasterDatabase
