#include "src/settings/tblUniqueInfo.h"

namespace tblUniqueInfo {
TY_TABLE_MODULE(tblUniqueInfo)
TY_DEFINE_COMMON(tblUniqueInfo)
TBLUNIQUEINFO_FIELDS(TY_DEFINE_FIELD)

namespace {

constexpr const char* Table = "tblUniqueInfo";

void Append(dao::Database& database, std::initializer_list<std::pair<const char*, dao::FieldType>> fields) {
    // Type only: no size, no default, so the existing row holds Null until a fill or the
    // settings load writes it.
    for (const auto& [name, type] : fields) db::AddField(database, Table, name, type);
}

// The fills write into the first row by ID, which is the settings row.
void ToFirstRow() {
    dao::Recordset& rs = cur().rs();
    rs.SetIndex(QStringLiteral("ByID"));
    rs.MoveFirst();
}

}  // namespace

// One AddField member per group: its trace name and its fields in order.
#define TY_DEFINE_ADDFIELD(Member, ...)                                                    \
    void Member(dao::Database& database) {                                                 \
        Traced(TY_TRACE(tblUniqueInfo, Member), [&] { Append(database, {__VA_ARGS__}); }); \
    }

using T = dao::FieldType;
TY_DEFINE_ADDFIELD(AddFieldPrnTile, {"PrnTile", T::Boolean})
TY_DEFINE_ADDFIELD(AddFieldAutoTab, {"AutoTab", T::Boolean})
TY_DEFINE_ADDFIELD(AddFieldConfMultiDel, {"ConfMultiDel", T::Boolean})
TY_DEFINE_ADDFIELD(AddFieldBlueLine, {"BlueLine", T::Boolean})
TY_DEFINE_ADDFIELD(AddFieldShowNames, {"ShowNames", T::Boolean})
TY_DEFINE_ADDFIELD(AddFieldWindowBig, {"WindowBig", T::Boolean})
TY_DEFINE_ADDFIELD(AddFieldsForSelect, {"SelectAnim", T::Boolean}, {"SelectRed", T::Integer},
                   {"SelectGreen", T::Integer}, {"SelectBlue", T::Integer})
TY_DEFINE_ADDFIELD(AddFieldNudgeTwips, {"NudgeTwips", T::Double})
TY_DEFINE_ADDFIELD(AddFieldPrinterName, {"PrinterName", T::Text})
TY_DEFINE_ADDFIELD(AddFieldDefPortrait, {"DefPortrait", T::Boolean})
TY_DEFINE_ADDFIELD(AddFieldSavePrnSettings, {"SavePrnSettings", T::Boolean})
TY_DEFINE_ADDFIELD(AddFieldMRUShapes, {"MRUShape01", T::Long}, {"MRUShape02", T::Long},
                   {"MRUShape03", T::Long}, {"MRUShape04", T::Long}, {"MRUShape05", T::Long},
                   {"MRUShape06", T::Long})
TY_DEFINE_ADDFIELD(AddFieldGoToNewPage, {"GoToNewPage", T::Boolean})
TY_DEFINE_ADDFIELD(AddFieldVirtualPrintRender, {"VirtualPrintRender", T::Boolean})
TY_DEFINE_ADDFIELD(AddFieldVirtualPrintDPI, {"VirtualPrintDPI", T::Long})
#undef TY_DEFINE_ADDFIELD

// One fill per group: its trace name and the writes it makes after moving to the first row.
#define TY_DEFINE_FILL(Member, ...)                   \
    void Member() {                                   \
        Traced(TY_TRACE(tblUniqueInfo, Member), [&] { \
            ToFirstRow();                             \
            __VA_ARGS__;                              \
        });                                           \
    }

TY_DEFINE_FILL(tblUniqueInfoPrnTileInit, tblUniqueInfoPutPrnTile(false))
TY_DEFINE_FILL(tblUniqueInfoAutoTabInit, tblUniqueInfoPutAutoTab(false))
TY_DEFINE_FILL(tblUniqueInfoConfMultiDelInit, tblUniqueInfoPutConfMultiDel(true))
TY_DEFINE_FILL(tblUniqueInfoBlueLineInit, tblUniqueInfoPutBlueLine(true))
TY_DEFINE_FILL(tblUniqueInfoShowNamesInit, tblUniqueInfoPutShowNames(false))
TY_DEFINE_FILL(tblUniqueInfoWindowBigInit, tblUniqueInfoPutWindowBig(false))
TY_DEFINE_FILL(tblUniqueInfoPrinterInit, tblUniqueInfoPutPrinterName(QStringLiteral("Unknown")))
TY_DEFINE_FILL(tblUniqueInfoDefPortraitInit, tblUniqueInfoPutDefPortrait(true))
TY_DEFINE_FILL(tblUniqueInfoSelectFieldsInit, tblUniqueInfoPutSelectAnim(false);
               tblUniqueInfoPutSelectRed(255); tblUniqueInfoPutSelectGreen(0); tblUniqueInfoPutSelectBlue(0))
TY_DEFINE_FILL(tblUniqueInfoSavePrnSettingsInit, tblUniqueInfoPutSavePrnSettings(true))
#undef TY_DEFINE_FILL

}  // namespace tblUniqueInfo
