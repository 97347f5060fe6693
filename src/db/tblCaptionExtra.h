#pragma once
// Table module of tblCaptionExtra: each caption's own caption format, one row per caption row,
// found by the caption's ID. UseStyle True means the format is still to be taken over, once,
// from the caption's style.

#include "src/db/CaptionFormat.h"

#define TBLCAPTIONEXTRA_FIELDS(X)             \
    X(tblCaptionExtra, CaptionID, int32_t)    \
    CAPTION_FORMAT_FIELDS(X, tblCaptionExtra) \
    X(tblCaptionExtra, UseStyle, bool)

namespace tblCaptionExtra {
TY_DECLARE_COMMON(tblCaptionExtra)
TY_DECLARE_GET(tblCaptionExtra, ID, int32_t)
TBLCAPTIONEXTRA_FIELDS(TY_DECLARE_FIELD)
// True when the caption has its format row; the cursor is then on it.
bool tblCaptionExtraFindByCaptionID(int32_t captionID);
// Adds the caption's format row with UseStyle False and no format field written; the cursor
// stays on it.
void tblCaptionExtraCreate(int32_t captionID);
TY_DECLARE_DELETEBYID(tblCaptionExtra)
// Schema upgrade: appends the Long field Alignment.
void CaptionExtraAddFieldAlignment(dao::Database& database);
}  // namespace tblCaptionExtra
