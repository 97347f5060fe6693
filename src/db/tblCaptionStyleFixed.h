#pragma once
// Table module of tblCaptionStyleFixed: the fixed default caption formats, stored under names
// the program gives: "Global Default Format" for the whole program and one row per album.
// Rows are made by their owners when missing and are never deleted.

#include "src/db/CaptionFormat.h"

#define TBLCAPTIONSTYLEFIXED_FIELDS(X)     \
    X(tblCaptionStyleFixed, Name, QString) \
    CAPTION_FORMAT_FIELDS(X, tblCaptionStyleFixed)

namespace tblCaptionStyleFixed {
TY_DECLARE_COMMON(tblCaptionStyleFixed)
TY_DECLARE_GET(tblCaptionStyleFixed, ID, int32_t)
TBLCAPTIONSTYLEFIXED_FIELDS(TY_DECLARE_FIELD)
// True when a row has the name; the cursor is then on it.
bool tblCaptionStyleFixedFindByName(const QString& name);
// Adds a row with the default caption format and returns its ID; the cursor stays on it.
int32_t tblCaptionStyleFixedCreate(const QString& name);
// Schema upgrade: appends the Long field Alignment.
void CaptionStyleFixedAddFieldAlignment(dao::Database& database);
}  // namespace tblCaptionStyleFixed
