#pragma once
// Table module of tblCaption: one row per caption element of a page, with the caption's text,
// the position of its frame on the page (printer twips) and the caption style it refers to.
// The caption's own format is kept in tblCaptionExtra, under this row's ID.

#include "src/db/TableModule.h"

#define TBLCAPTION_FIELDS(X)               \
    X(tblCaption, PageElementID, int32_t)  \
    X(tblCaption, CaptionStyleID, int32_t) \
    X(tblCaption, Top, double)             \
    X(tblCaption, Left, double)            \
    X(tblCaption, Text, QString)

namespace tblCaption {
TY_DECLARE_COMMON(tblCaption)
TY_DECLARE_GET(tblCaption, ID, int32_t)
TBLCAPTION_FIELDS(TY_DECLARE_FIELD)
// True when a caption belongs to the page element; the cursor is then on it.
bool tblCaptionFindByPageElementID(int32_t pageElementID);
// Adds a caption of the page element with the text " " and returns its ID; the cursor stays on it.
int32_t tblCaptionCreate(int32_t pageElementID);
// The ID of the page element's caption; a page element without one is reported.
int32_t tblCaptionIDFromPageElementID(int32_t pageElementID);
TY_DECLARE_DELETEBYID(tblCaption)
// Copies a caption for another page element, 300 twips lower and further right unless the
// position is kept; returns the new ID and leaves the cursor on the new row.
int32_t tblCaptionDuplicate(int32_t sourceID, int32_t newPageElementID, bool keepPosition);
}  // namespace tblCaption
