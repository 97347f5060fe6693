#include "src/db/tblAlbum.h"

namespace tblAlbum {
TY_TABLE_MODULE(tblAlbum)
TY_DEFINE_COMMON(tblAlbum)
TBLALBUM_FIELDS(TY_DEFINE_FIELD)

#define TBLALBUM_DEFINE_RENAMED(Table, Member, Field, Type)                                        \
    Type Table##Get##Member(bool& isNull) {                                                        \
        return Traced(TY_TRACE(Table, Table##Get##Member),                                         \
                      [&] { return db::Get<Type>(cur(), #Field, isNull); });                       \
    }                                                                                              \
    void Table##Put##Member(db::Param<Type> value) {                                               \
        Traced(TY_TRACE(Table, Table##Put##Member), [&] { db::Put<Type>(cur(), #Field, value); }); \
    }
TBLALBUM_RENAMED_FIELDS(TBLALBUM_DEFINE_RENAMED)
#undef TBLALBUM_DEFINE_RENAMED

bool tblAlbumFindByName(const QString& name) {
    return Traced(TY_TRACE(tblAlbum, tblAlbumFindByName),
                  [&] { return db::Seek(cur(), "ByName", dao::Value(name)); });
}

bool tblAlbumFindByID(int32_t id) {
    return Traced(TY_TRACE(tblAlbum, tblAlbumFindByID),
                  [&] { return db::Seek(cur(), "ByID", dao::Value(int(id))); });
}

int32_t tblAlbumCreate(const QString& name) {
    return Traced(TY_TRACE(tblAlbum, tblAlbumCreate), [&] {
        // The two times are read from the clock one after the other, so the second is never
        // earlier than the first. The annotation options and the deleted mark are left to the
        // table's defaults; the album loader repairs any it finds Null.
        return db::Create(cur(), {{"Name", dao::Value(name)},
                                  {"WhenCreated", dao::Value(QDateTime::currentDateTime())},
                                  {"WhenModified", dao::Value(QDateTime::currentDateTime())},
                                  {"Notes", dao::Value(QStringLiteral(""))},
                                  {"DefBgTransparent", dao::Value(false)},
                                  {"DefBgRed", dao::Value(255)},
                                  {"DefBgGreen", dao::Value(255)},
                                  {"DefBgBlue", dao::Value(255)},
                                  {"DefCaptionStyleID", dao::Value(-1)},
                                  {"DefPageNumber", dao::Value(1)}});
    });
}

void tblAlbumFillList(ui::ListSink& list) {
    Traced(TY_TRACE(tblAlbum, tblAlbumFillList), [&] {
        // Only a mark that is stored and False lists the album; a Null mark leaves it out.
        db::FillList(cur(), "ByID", list, "Name", [](dao::Recordset& rs) {
            const dao::Value deleted = rs.Field(QStringLiteral("IsDeleted"));
            return !deleted.isNull() && !db::FromValue<bool>(deleted);
        });
    });
}

void tblAlbumAddFieldIsDeleted(dao::Database& database) {
    Traced(TY_TRACE(tblAlbum, tblAlbumAddFieldIsDeleted), [&] {
        db::AddField(database, "tblAlbum", "IsDeleted", dao::FieldType::Boolean, dao::Value(false));
    });
}

void tblAlbumIsDeletedInit() {
    Traced(TY_TRACE(tblAlbum, tblAlbumIsDeletedInit),
           [&] { db::FillField(cur(), "IsDeleted", dao::Value(false)); });
}
}  // namespace tblAlbum
