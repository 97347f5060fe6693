#pragma once
// Table module of tblCaptionStyle: the caption styles, caption formats that the user saves under
// a name and applies again. One row per style: its name, the InUse flag and a caption format.

#include "src/db/CaptionFormat.h"

#define TBLCAPTIONSTYLE_FIELDS(X)     \
    X(tblCaptionStyle, Name, QString) \
    X(tblCaptionStyle, InUse, bool)   \
    CAPTION_FORMAT_FIELDS(X, tblCaptionStyle)

namespace tblCaptionStyle {
TY_DECLARE_COMMON(tblCaptionStyle)
TY_DECLARE_GET(tblCaptionStyle, ID, int32_t)
TBLCAPTIONSTYLE_FIELDS(TY_DECLARE_FIELD)
// Fills the list with every style's name in name order, each entry carrying its row's ID.
void tblCaptionStyleFillList(ui::ListSink& list);
// True when a style has the name; the cursor is then on it.
bool tblCaptionStyleFindByName(const QString& name);
// Adds a style with the default caption format and returns its ID; the cursor stays on it.
// The program-wide unit must exist (its tenth is the margin).
int32_t tblCaptionStyleCreate(const QString& name);
TY_DECLARE_DELETEBYID(tblCaptionStyle)
// Schema upgrade: appends the Long field Alignment.
void CaptionStyleAddFieldAlignment(dao::Database& database);
}  // namespace tblCaptionStyle
