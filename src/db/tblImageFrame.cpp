#include "src/db/tblImageFrame.h"

#include "src/db/AlbumSchema.h"

namespace tblImageFrame {
TY_TABLE_MODULE(tblImageFrame)
TY_DEFINE_INIT(tblImageFrame)
TY_DEFINE_GOTOID(tblImageFrame)
TY_DEFINE_DELETEBYID(tblImageFrame)
TY_DEFINE_GET(tblImageFrame, ID, int32_t)
TBLIMAGEFRAME_FIELDS(TY_DEFINE_FIELD)

void tblImageFrameCreateTable(dao::Database& database) {
    // The table's fields and indexes come from the one description of the album database:
    // ID auto-number, the clip, the three colour components and the thickness; "ByID" primary
    // and "ByImageClipID" unique.
    Traced(TY_TRACE(tblImageFrame, tblImageFrameCreateTable),
           [&] { AlbumSchema::CreateTable(database, QStringLiteral("tblImageFrame")); });
}

bool tblImageFrameFindByImageClipID(int32_t imageClipID) {
    return Traced(TY_TRACE(tblImageFrame, tblImageFrameFindByImageClipID),
                  [&] { return db::Seek(cur(), "ByImageClipID", dao::Value(int(imageClipID))); });
}

void tblImageFrameCreate(int32_t imageClipID) {
    Traced(TY_TRACE(tblImageFrame, tblImageFrameCreate), [&] {
        db::Create(cur(), {{"ImageClipID", dao::Value(int(imageClipID))},
                           {"Blue", dao::Value(128)},
                           {"Green", dao::Value(128)},
                           {"Red", dao::Value(128)},
                           {"Thickness", dao::Value(0.0)}});
    });
}

void tblImageFrameDuplicate(int32_t newImageClipID, const db::FrameSource& sourceClip) {
    Traced(TY_TRACE(tblImageFrame, tblImageFrameDuplicate), [&] {
        // The values come from the clip object, which writes every change through, so the
        // cursor need not visit the source frame row.
        db::Create(cur(), {{"ImageClipID", dao::Value(int(newImageClipID))},
                           {"Blue", dao::Value(int(sourceClip.FrameBlue()))},
                           {"Green", dao::Value(int(sourceClip.FrameGreen()))},
                           {"Red", dao::Value(int(sourceClip.FrameRed()))},
                           {"Thickness", dao::Value(sourceClip.FrameThickness())}});
    });
}
}  // namespace tblImageFrame
