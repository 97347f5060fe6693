#pragma once
// Table module of tblImageFrame: the matting of picture clips, at most one row per clip.
// The module makes its own table when an older database lacks it. Its cursor has no close
// member: it ends when the database closes.

#include "src/db/FrameSource.h"
#include "src/db/TableModule.h"

#define TBLIMAGEFRAME_FIELDS(X)            \
    X(tblImageFrame, ImageClipID, int32_t) \
    X(tblImageFrame, Red, int16_t)         \
    X(tblImageFrame, Green, int16_t)       \
    X(tblImageFrame, Blue, int16_t)        \
    X(tblImageFrame, Thickness, double)

namespace tblImageFrame {
// Schema upgrade: makes the empty table with its six fields and its two indexes.
void tblImageFrameCreateTable(dao::Database& database);

void tblImageFrameInit(dao::Database& database);
void tblImageFrameGoToID(int32_t id);
TY_DECLARE_DELETEBYID(tblImageFrame)
TY_DECLARE_GET(tblImageFrame, ID, int32_t)
TBLIMAGEFRAME_FIELDS(TY_DECLARE_FIELD)

// True with the clip's frame row current; False, with no current row, when the clip has none.
bool tblImageFrameFindByImageClipID(int32_t imageClipID);
// Adds the clip's frame with the default matting (middle grey, no width); the new row is current.
void tblImageFrameCreate(int32_t imageClipID);
// Adds the frame of a new clip with the matting that the source clip holds; the new row is current.
void tblImageFrameDuplicate(int32_t newImageClipID, const db::FrameSource& sourceClip);
}  // namespace tblImageFrame
