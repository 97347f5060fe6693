#pragma once
// Table module of tblUniqueInfo: the settings row (ID 1) of the album database. The row ships
// with the database; no member creates or deletes rows. The settings object positions the cursor
// and reads or writes; the schema upgrade adds the fields older databases lack and fills them.

#include "src/db/TableModule.h"

// X(Table, Field, Type) for every field after ID, in the table's order.
#define TBLUNIQUEINFO_FIELDS(X)                 \
    X(tblUniqueInfo, BgTransparent, bool)       \
    X(tblUniqueInfo, BgRed, int16_t)            \
    X(tblUniqueInfo, BgGreen, int16_t)          \
    X(tblUniqueInfo, BgBlue, int16_t)           \
    X(tblUniqueInfo, LastAlbumID, int32_t)      \
    X(tblUniqueInfo, UnitID, int32_t)           \
    X(tblUniqueInfo, ConfirmElMove, bool)       \
    X(tblUniqueInfo, CropAdjustPixels, int32_t) \
    X(tblUniqueInfo, NudgePixels, int32_t)      \
    X(tblUniqueInfo, PrnTile, bool)             \
    X(tblUniqueInfo, AutoTab, bool)             \
    X(tblUniqueInfo, ConfMultiDel, bool)        \
    X(tblUniqueInfo, BlueLine, bool)            \
    X(tblUniqueInfo, ShowNames, bool)           \
    X(tblUniqueInfo, WindowBig, bool)           \
    X(tblUniqueInfo, SelectAnim, bool)          \
    X(tblUniqueInfo, SelectRed, int16_t)        \
    X(tblUniqueInfo, SelectGreen, int16_t)      \
    X(tblUniqueInfo, SelectBlue, int16_t)       \
    X(tblUniqueInfo, NudgeTwips, double)        \
    X(tblUniqueInfo, PrinterName, QString)      \
    X(tblUniqueInfo, DefPortrait, bool)         \
    X(tblUniqueInfo, SavePrnSettings, bool)     \
    X(tblUniqueInfo, MRUShape01, int32_t)       \
    X(tblUniqueInfo, MRUShape02, int32_t)       \
    X(tblUniqueInfo, MRUShape03, int32_t)       \
    X(tblUniqueInfo, MRUShape04, int32_t)       \
    X(tblUniqueInfo, MRUShape05, int32_t)       \
    X(tblUniqueInfo, MRUShape06, int32_t)       \
    X(tblUniqueInfo, GoToNewPage, bool)         \
    X(tblUniqueInfo, VirtualPrintRender, bool)  \
    X(tblUniqueInfo, VirtualPrintDPI, int32_t)

namespace tblUniqueInfo {

// Opens the cursor (table type) on tblUniqueInfo; Finit closes it (silently under the
// fatal-error flag); GoToID makes the row current, seeking only when it is not current already.
TY_DECLARE_COMMON(tblUniqueInfo)
// tblUniqueInfoGet<Field>(isNull) and tblUniqueInfoPut<Field>(value) on the current row.
TBLUNIQUEINFO_FIELDS(TY_DECLARE_FIELD)

// Schema upgrade: each appends its field(s) to the table's definition (type only), while no
// cursor is open on the table. Appending a field the table already has is reported.
void AddFieldPrnTile(dao::Database& database);
void AddFieldAutoTab(dao::Database& database);
void AddFieldConfMultiDel(dao::Database& database);
void AddFieldBlueLine(dao::Database& database);
void AddFieldShowNames(dao::Database& database);
void AddFieldWindowBig(dao::Database& database);
// SelectAnim, SelectRed, SelectGreen, SelectBlue.
void AddFieldsForSelect(dao::Database& database);
void AddFieldNudgeTwips(dao::Database& database);
void AddFieldPrinterName(dao::Database& database);
void AddFieldDefPortrait(dao::Database& database);
void AddFieldSavePrnSettings(dao::Database& database);
// MRUShape01 to MRUShape06.
void AddFieldMRUShapes(dao::Database& database);
void AddFieldGoToNewPage(dao::Database& database);
void AddFieldVirtualPrintRender(dao::Database& database);
void AddFieldVirtualPrintDPI(dao::Database& database);

// Schema upgrade fills: each moves to the first row by ByID and writes the first values of the
// fields its group added. They need the open cursor.
void tblUniqueInfoPrnTileInit();          // PrnTile False
void tblUniqueInfoAutoTabInit();          // AutoTab False
void tblUniqueInfoConfMultiDelInit();     // ConfMultiDel True
void tblUniqueInfoBlueLineInit();         // BlueLine True
void tblUniqueInfoShowNamesInit();        // ShowNames False
void tblUniqueInfoWindowBigInit();        // WindowBig False
void tblUniqueInfoPrinterInit();          // PrinterName "Unknown"
void tblUniqueInfoDefPortraitInit();      // DefPortrait True
void tblUniqueInfoSelectFieldsInit();     // SelectAnim False, SelectRed 255, SelectGreen 0, SelectBlue 0
void tblUniqueInfoSavePrnSettingsInit();  // SavePrnSettings True

}  // namespace tblUniqueInfo
