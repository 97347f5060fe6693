#include "src/db/tblCaptionExtra.h"

namespace tblCaptionExtra {
TY_TABLE_MODULE(tblCaptionExtra)
TY_DEFINE_COMMON(tblCaptionExtra)
TY_DEFINE_GET(tblCaptionExtra, ID, int32_t)
TBLCAPTIONEXTRA_FIELDS(TY_DEFINE_FIELD)
TY_DEFINE_DELETEBYID(tblCaptionExtra)

bool tblCaptionExtraFindByCaptionID(int32_t captionID) {
    return Traced(TY_TRACE(tblCaptionExtra, tblCaptionExtraFindByCaptionID),
                  [&] { return db::Seek(cur(), "ByCaptionID", dao::Value(int(captionID))); });
}

void tblCaptionExtraCreate(int32_t captionID) {
    Traced(TY_TRACE(tblCaptionExtra, tblCaptionExtraCreate), [&] {
        // The format fields keep their column defaults: the caption copies its album's default
        // format into a new row when it loads.
        db::Create(cur(),
                   {{"CaptionID", db::ToValue<int32_t>(captionID)}, {"UseStyle", db::ToValue<bool>(false)}});
    });
}

void CaptionExtraAddFieldAlignment(dao::Database& database) {
    Traced(TY_TRACE(tblCaptionExtra, CaptionExtraAddFieldAlignment),
           [&] { CaptionFormat::AddFieldAlignment(database, "tblCaptionExtra"); });
}

}  // namespace tblCaptionExtra
