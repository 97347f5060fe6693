/*
 * Finds, adds and copies caption rows through one cursor that every function here shares. A
 * successful lookup, a create or a duplicate leaves that cursor on the row concerned, and the
 * field members generated by the macros then read or write that row. Any later call may move the
 * cursor, so callers should use the row before calling again.
 */
#include "src/db/tblCaption.h"

namespace tblCaption {
TY_TABLE_MODULE(tblCaption)
TY_DEFINE_COMMON(tblCaption)
TY_DEFINE_GET(tblCaption, ID, int32_t)
TBLCAPTION_FIELDS(TY_DEFINE_FIELD)
TY_DEFINE_DELETEBYID(tblCaption)

namespace {
// How far a duplicated caption lands from its source, lower and further right.
constexpr double DuplicateOffset = 300.0;
}  // namespace

bool tblCaptionFindByPageElementID(int32_t pageElementID) {
    return Traced(TY_TRACE(tblCaption, tblCaptionFindByPageElementID),
                  [&] { return db::Seek(cur(), "ByPageElementID", dao::Value(int(pageElementID))); });
}

int32_t tblCaptionCreate(int32_t pageElementID) {
    return Traced(TY_TRACE(tblCaption, tblCaptionCreate), [&] {
        // The style, top and left stay Null: the caption object gives them values when it loads.
        return db::Create(cur(), {{"PageElementID", db::ToValue<int32_t>(pageElementID)},
                                  {"Text", dao::Value(QStringLiteral(" "))}});
    });
}

int32_t tblCaptionIDFromPageElementID(int32_t pageElementID) {
    return Traced(TY_TRACE(tblCaption, tblCaptionIDFromPageElementID), [&] {
        // The seek has to come first, because the ID is read from whatever row it made current.
        if (!db::Seek(cur(), "ByPageElementID", dao::Value(int(pageElementID))))
            throw db::RecordNotFound(pageElementID, "tblCaptionIDFromPageElementID");
        return db::CurrentID(cur());
    });
}

int32_t tblCaptionDuplicate(int32_t sourceID, int32_t newPageElementID, bool keepPosition) {
    return Traced(TY_TRACE(tblCaption, tblCaptionDuplicate), [&] {
        tblCaptionGoToID(sourceID);
        // All four values are read before the create, which moves the cursor off the source. Each
        // must be non-Null, so a caption fresh from tblCaptionCreate cannot be copied until its
        // style, top and left have been filled in.
        const int32_t styleID = db::GetRequired<int32_t>(cur(), "CaptionStyleID");
        const double top = db::GetRequired<double>(cur(), "Top");
        const double left = db::GetRequired<double>(cur(), "Left");
        const QString text = db::GetRequired<QString>(cur(), "Text");
        // A source at top 1200, left 500 gives a copy at 1500, 800, or at 1200, 500 when the
        // position is kept.
        const double offset = keepPosition ? 0.0 : DuplicateOffset;
        return db::Create(cur(), {{"PageElementID", db::ToValue<int32_t>(newPageElementID)},
                                  {"Top", db::ToValue<double>(top + offset)},
                                  {"Left", db::ToValue<double>(left + offset)},
                                  {"CaptionStyleID", db::ToValue<int32_t>(styleID)},
                                  {"Text", db::ToValue<QString>(text)}});
    });
}

}  // namespace tblCaption
