#pragma once
// Table module of tblImageClip: one row per picture clip, the picture content of a picture
// element (which part of which picture file, where it stands on the page, how it is processed).
// The clip's frame row lives in tblImageFrame and is never touched here.

#include "src/db/TableModule.h"

#define TBLIMAGECLIP_FIELDS(X)              \
    X(tblImageClip, PageElementID, int32_t) \
    X(tblImageClip, SourceImageID, int32_t) \
    X(tblImageClip, CropTop, int32_t)       \
    X(tblImageClip, CropLeft, int32_t)      \
    X(tblImageClip, CropHeight, int32_t)    \
    X(tblImageClip, CropWidth, int32_t)     \
    X(tblImageClip, RenderTop, double)      \
    X(tblImageClip, RenderLeft, double)     \
    X(tblImageClip, RenderWidth, double)    \
    X(tblImageClip, Rotate, int32_t)        \
    X(tblImageClip, FlipH, bool)            \
    X(tblImageClip, FlipV, bool)            \
    X(tblImageClip, MakeGray, bool)         \
    X(tblImageClip, BSEffect, int32_t)      \
    X(tblImageClip, BSMagnitude, double)    \
    X(tblImageClip, Brightness, double)     \
    X(tblImageClip, Contrast, double)       \
    X(tblImageClip, ShapeNumber, int32_t)

namespace tblImageClip {
TY_DECLARE_COMMON(tblImageClip)
TY_DECLARE_DELETEBYID(tblImageClip)
TBLIMAGECLIP_FIELDS(TY_DECLARE_FIELD)

// True with the element's clip current; False, with no current row, when the element has none.
bool tblImageClipFindByPageElementID(int32_t pageElementID);
// The ID of the element's clip, which becomes current; a missing clip is reported.
int32_t tblImageClipIDFromPageElementID(int32_t pageElementID);
// Adds a clip for the element with crop and width 1 and no shape; the new row is current.
int32_t tblImageClipCreate(int32_t pageElementID);
// Adds a copy of the clip for another element, 300 twips lower and further right; the copy is
// current. The frame row is not copied here.
int32_t tblImageClipDuplicate(int32_t sourceClipID, int32_t newPageElementID);

// Where a clip stands on the page and which part of its picture it shows, as its size check
// keeps them.
struct ClipSizes {
    double RenderTop = 0;
    double RenderLeft = 0;
    double RenderWidth = 0;
    int32_t CropTop = 0;
    int32_t CropHeight = 0;
    int32_t CropLeft = 0;
    int32_t CropWidth = 0;
};
// Writes into the current row, in one update, those of the values it does not hold already;
// a row that holds them all is not written. Returns how many fields were written.
int tblImageClipPutSizes(const ClipSizes& sizes);

// Schema upgrade: appends ShapeNumber (before the cursor opens), then sets it to 0 in every row.
void AddFieldShapeNumber(dao::Database& database);
void tblImageClipShapeNumberInit();
}  // namespace tblImageClip
