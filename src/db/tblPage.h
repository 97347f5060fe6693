#pragma once
// Table module of tblPage: one row per page of an album, with the page's place in the album
// (its ordinal, 1 for the first page), its own background, its lock and its orientation.
// The pages of an album keep distinct ordinals: a moving page is parked at 0 first, and the
// index "ByPageInAlbum" (AlbumID, Ordinal) does not itself forbid two equal keys.

#include <vector>

#include "src/db/TableModule.h"

#define TBLPAGE_FIELDS(X)           \
    X(tblPage, AlbumID, int32_t)    \
    X(tblPage, Ordinal, int32_t)    \
    X(tblPage, BgRed, int16_t)      \
    X(tblPage, BgGreen, int16_t)    \
    X(tblPage, BgBlue, int16_t)     \
    X(tblPage, BgTransparent, bool) \
    X(tblPage, Locked, bool)        \
    X(tblPage, IsPortrait, bool)

namespace tblPage {
TY_DECLARE_COMMON(tblPage)
TY_DECLARE_DELETEBYID(tblPage)
TBLPAGE_FIELDS(TY_DECLARE_FIELD)
TY_DECLARE_GET(tblPage, ID, int32_t)

// True with that page current; False, with no current row, when it is missing.
bool tblPageFindByID(int32_t id);
// True with the album's page of that ordinal current; False, with no current row, when the
// album has no such page.
bool tblPageFindByPageInAlbum(int32_t albumID, int32_t ordinal);
// Replaces ids with 0 followed by the IDs of the album's pages in ordinal order, starting at the
// page with the ordinal 1 (none: only the 0), and returns their count. Pages parked at 0 or
// below are not listed; gaps in the ordinals are listed as they stand.
int32_t tblPageFillArray(std::vector<int32_t>& ids, int32_t albumID);
// Adds a page with the background 127, 127, 255, showing the album's default background, of
// the given orientation; Locked is left to the table. The new row is current; returns its ID.
int32_t tblPageCreate(int32_t albumID, int32_t ordinal, bool isPortrait);

// Schema upgrade: appends IsPortrait (before the cursor opens), then sets it True in every row.
void tblPageAddFieldIsPortrait(dao::Database& database);
void tblPageIsPortraitInit();
}  // namespace tblPage
