#pragma once
// Table module of tblAlbum: one row per album (name, times, notes, default page background,
// opening page, print annotation options, deleted mark). Album rows are never removed: a
// deleted album is only marked, so the module has no DeleteByID.

#include "src/db/TableModule.h"

// Get and Put members named like their fields.
#define TBLALBUM_FIELDS(X)               \
    X(tblAlbum, Name, QString)           \
    X(tblAlbum, WhenCreated, QDateTime)  \
    X(tblAlbum, WhenModified, QDateTime) \
    X(tblAlbum, Notes, QString)          \
    X(tblAlbum, DefBgTransparent, bool)  \
    X(tblAlbum, PageOfPage, bool)        \
    X(tblAlbum, PrinterDetails, bool)    \
    X(tblAlbum, DefBgRed, int16_t)       \
    X(tblAlbum, DefBgGreen, int16_t)     \
    X(tblAlbum, DefBgBlue, int16_t)      \
    X(tblAlbum, DefPageNumber, int32_t)  \
    X(tblAlbum, IsDeleted, bool)

// The two annotation options whose members are named apart from their fields:
// X(Table, Member, Field, Type).
#define TBLALBUM_RENAMED_FIELDS(X)                \
    X(tblAlbum, WithAlbumTitle, AlbumTitle, bool) \
    X(tblAlbum, WithDate, PrintDate, bool)

#define TBLALBUM_DECLARE_RENAMED(Table, Member, Field, Type) TY_DECLARE_FIELD(Table, Member, Type)

namespace tblAlbum {
TY_DECLARE_COMMON(tblAlbum)
TBLALBUM_FIELDS(TY_DECLARE_FIELD)
TBLALBUM_RENAMED_FIELDS(TBLALBUM_DECLARE_RENAMED)

// True with that album current (deleted albums included); False, with no current row, when no
// album has the name. A miss is not reported.
bool tblAlbumFindByName(const QString& name);
// True with that album current; False, with no current row, when it is missing (the utilities'
// lookup where the album program uses GoToID).
bool tblAlbumFindByID(int32_t id);
// Adds an album with an empty note, a white default background and the opening page 1,
// created and modified now; the new row is current. Returns its ID.
int32_t tblAlbumCreate(const QString& name);
// Fills the list with the albums not marked deleted, in ID order, each with its ID as item
// data; ends on the first album.
void tblAlbumFillList(ui::ListSink& list);

// Schema upgrade: appends IsDeleted (before the cursor opens), then sets it False in every row.
void tblAlbumAddFieldIsDeleted(dao::Database& database);
void tblAlbumIsDeletedInit();
}  // namespace tblAlbum
