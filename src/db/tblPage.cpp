/*
 * Finds, lists and adds album page rows through one cursor, cur(). A find that succeeds or a
 * create leaves the cursor on the row concerned, which the field accessors built from
 * TBLPAGE_FIELDS then work on, so a call that moves the cursor changes what they reach. The
 * orientation upgrade takes two steps in a fixed order: the column is added to the database first,
 * then filled through the cursor.
 */
#include "src/db/tblPage.h"

namespace tblPage {
TY_TABLE_MODULE(tblPage)
TY_DEFINE_COMMON(tblPage)
TY_DEFINE_DELETEBYID(tblPage)
TBLPAGE_FIELDS(TY_DEFINE_FIELD)
TY_DEFINE_GET(tblPage, ID, int32_t)

bool tblPageFindByID(int32_t id) {
    return Traced(TY_TRACE(tblPage, tblPageFindByID),
                  [&] { return db::Seek(cur(), "ByID", dao::Value(int(id))); });
}

bool tblPageFindByPageInAlbum(int32_t albumID, int32_t ordinal) {
    return Traced(TY_TRACE(tblPage, tblPageFindByPageInAlbum), [&] {
        return db::Seek(cur(), "ByPageInAlbum", dao::Value(int(albumID)), dao::Value(int(ordinal)));
    });
}

int32_t tblPageFillArray(std::vector<int32_t>& ids, int32_t albumID) {
    return Traced(TY_TRACE(tblPage, tblPageFillArray), [&]() -> int32_t {
        // Slot 0 is a filler, so the first page's ID lands at index 1. Ordinals 1, 2 and 4 fill
        // slots 1 to 3 and return 3, so after a gap the slot no longer equals the ordinal.
        ids.assign(1, 0);
        db::Cursor& c = cur();
        // The seek wants the exact key: an album whose pages start at ordinal 2 gives no IDs and
        // the count 0.
        if (!db::Seek(c, "ByPageInAlbum", dao::Value(int(albumID)), dao::Value(1))) return 0;
        dao::Recordset& rs = c.rs();
        const QString albumField = QStringLiteral("AlbumID");
        int32_t count = 0;
        for (;;) {
            ids.push_back(db::CurrentID(c));
            ++count;
            rs.MoveNext();
            if (rs.Eof()) {
                // The album's pages end the table: stand on its first row again.
                rs.MoveFirst();
                break;
            }
            const dao::Value next = rs.Field(albumField);
            // Index order keeps an album's pages together, so the first row of another album ends
            // the list. The cursor stays on that foreign row.
            if (next.isNull() || db::FromValue<int32_t>(next) != albumID) break;
        }
        return count;
    });
}

int32_t tblPageCreate(int32_t albumID, int32_t ordinal, bool isPortrait) {
    return Traced(TY_TRACE(tblPage, tblPageCreate), [&] {
        return db::Create(cur(), {{"AlbumID", dao::Value(int(albumID))},
                                  {"Ordinal", dao::Value(int(ordinal))},
                                  {"BgRed", dao::Value(127)},
                                  {"BgGreen", dao::Value(127)},
                                  {"BgBlue", dao::Value(255)},
                                  {"BgTransparent", dao::Value(true)},
                                  {"IsPortrait", dao::Value(isPortrait)}});
    });
}

void tblPageAddFieldIsPortrait(dao::Database& database) {
    Traced(TY_TRACE(tblPage, tblPageAddFieldIsPortrait), [&] {
        db::AddField(database, "tblPage", "IsPortrait", dao::FieldType::Boolean, dao::Value(true));
    });
}

void tblPageIsPortraitInit() {
    Traced(TY_TRACE(tblPage, tblPageIsPortraitInit),
           [&] { db::FillField(cur(), "IsPortrait", dao::Value(true)); });
}
}  // namespace tblPage
