#pragma once
// Table module of tblPageElement: one row per element of a page, naming the page it is on, its
// place in the page's stacking order (z-order 1 is the bottom) and its type (1 picture clip,
// 2 caption; plus 100 for a background element). The element's content lives in its picture
// clip or caption row, which points back to it.
//
// The elements of a page keep distinct z-orders: a moving element is parked at 0, whole-page
// restacks pass through temporary z-orders below 0, and the index "ByPageID" (PageID, ZOrder)
// does not itself forbid two equal keys.

#include <vector>

#include "src/db/TableModule.h"

#define TBLPAGEELEMENT_FIELDS(X)       \
    X(tblPageElement, PageID, int32_t) \
    X(tblPageElement, ZOrder, int32_t) \
    X(tblPageElement, ElType, int32_t)

namespace tblPageElement {
TY_DECLARE_COMMON(tblPageElement)
TY_DECLARE_DELETEBYID(tblPageElement)
TBLPAGEELEMENT_FIELDS(TY_DECLARE_FIELD)

// The element types as ElType stores them: a picture clip or a caption, and the same plus
// kBackgroundMark for an element marked as background. The values are those of the database files.
enum ElementType : int32_t {
    etPicture = 1,
    etCaption = 2,
    etBackgroundPicture = 101,
    etBackgroundCaption = 102,
};
constexpr int32_t kBackgroundMark = 100;
// Whether a stored type is a picture element or a caption element, background or not.
constexpr bool IsPictureType(int64_t stored) { return stored == etPicture || stored == etBackgroundPicture; }
constexpr bool IsCaptionType(int64_t stored) { return stored == etCaption || stored == etBackgroundCaption; }

// True with that element current; False, with no current row, when it is missing.
bool tblPageElementFindByID(int32_t id);
// Replaces ids with 0 followed by the IDs of the page's elements, bottom first, starting at the
// element with the z-order 1 (none: only the 0), and returns their count. The first element
// left parked at the z-order 0 is taken back: it is listed last and given the top z-order.
// Elements below 0 are not listed.
int32_t tblPageElementFillArray(std::vector<int32_t>& ids, int32_t pageID);
// Adds an element row with the three values; the new row is current. Returns its ID.
int32_t tblPageElementCreate(int32_t pageID, int32_t zOrder, int32_t elType);
}  // namespace tblPageElement
