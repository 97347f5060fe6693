/*
 * Stores picture clips and works through one cursor shared by all its functions. Lookups, creates
 * and duplicates choose the current row, and the generated field members, CopiedValue and
 * tblImageClipPutSizes act on whatever row that is. A caller must therefore select the clip before
 * it writes sizes. The two ShapeNumber functions upgrade an older table: the column has to be
 * added before the cursor opens, and the fill runs through that cursor afterwards.
 */
#include "src/db/tblImageClip.h"

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tblImageClip {
TY_TABLE_MODULE(tblImageClip)
TY_DEFINE_COMMON(tblImageClip)
TY_DEFINE_DELETEBYID(tblImageClip)
TBLIMAGECLIP_FIELDS(TY_DEFINE_FIELD)

namespace {
// A copied field must hold a value: a Null cannot be converted to the field's type. The clip
// loader repairs every Null it reads, so a loaded clip's row never gets here with one.
template <class T>
dao::Value CopiedValue(const char* field, double add = 0.0) {
    // Only double fields take the added amount; for the other types the argument is ignored, so an
    // offset passed for an integer field would have no effect. T must match the type the field has
    // in TBLIMAGECLIP_FIELDS.
    if constexpr (std::is_same_v<T, double>)
        return dao::Value(db::GetRequired<double>(cur(), field) + add);
    else
        return db::ToValue<T>(db::GetRequired<T>(cur(), field));
}
}  // namespace

bool tblImageClipFindByPageElementID(int32_t pageElementID) {
    return Traced(TY_TRACE(tblImageClip, tblImageClipFindByPageElementID),
                  [&] { return db::Seek(cur(), "ByPageElementID", dao::Value(int(pageElementID))); });
}

int32_t tblImageClipIDFromPageElementID(int32_t pageElementID) {
    return Traced(TY_TRACE(tblImageClip, tblImageClipIDFromPageElementID), [&] {
        // A miss is turned into an error here, unlike in tblImageClipFindByPageElementID, so
        // callers may use the returned ID without checking it.
        if (!db::Seek(cur(), "ByPageElementID", dao::Value(int(pageElementID))))
            throw ProgramError(-1,
                               QStringLiteral("ImageClip Record with PageElementID = ") +
                                   QString::number(pageElementID) + QStringLiteral(" not found."),
                               QStringLiteral("tblImageClipIDFromPageElementID"));
        return db::CurrentID(cur());
    });
}

int32_t tblImageClipCreate(int32_t pageElementID) {
    return Traced(TY_TRACE(tblImageClip, tblImageClipCreate), [&] {
        // SourceImageID, the render position and the processing fields are not written here, so
        // the row is not ready for tblImageClipDuplicate until they hold values.
        return db::Create(cur(), {{"PageElementID", dao::Value(int(pageElementID))},
                                  {"CropHeight", dao::Value(1)},
                                  {"CropWidth", dao::Value(1)},
                                  {"RenderWidth", dao::Value(1.0)},
                                  {"ShapeNumber", dao::Value(0)}});
    });
}

int32_t tblImageClipDuplicate(int32_t sourceClipID, int32_t newPageElementID) {
    return Traced(TY_TRACE(tblImageClip, tblImageClipDuplicate), [&] {
        // CopiedValue reads the current row, so the source must be selected before the list is
        // built. A clip at RenderTop 1000, RenderLeft 400 is copied to 1300, 700, while its crop
        // and width stay the same. A field added to the table has to be added to this list as
        // well, or copies will lose it.
        tblImageClipGoToID(sourceClipID);
        // Every field but ID and PageElementID is copied; the copy lands 300 twips lower and
        // further right, with no clamping to the paper.
        const std::vector<std::pair<QString, dao::Value>> values = {
            {QStringLiteral("PageElementID"), dao::Value(int(newPageElementID))},
            {QStringLiteral("SourceImageID"), CopiedValue<int32_t>("SourceImageID")},
            {QStringLiteral("CropTop"), CopiedValue<int32_t>("CropTop")},
            {QStringLiteral("CropLeft"), CopiedValue<int32_t>("CropLeft")},
            {QStringLiteral("CropHeight"), CopiedValue<int32_t>("CropHeight")},
            {QStringLiteral("CropWidth"), CopiedValue<int32_t>("CropWidth")},
            {QStringLiteral("RenderTop"), CopiedValue<double>("RenderTop", 300.0)},
            {QStringLiteral("RenderLeft"), CopiedValue<double>("RenderLeft", 300.0)},
            {QStringLiteral("RenderWidth"), CopiedValue<double>("RenderWidth")},
            {QStringLiteral("BSEffect"), CopiedValue<int32_t>("BSEffect")},
            {QStringLiteral("BSMagnitude"), CopiedValue<double>("BSMagnitude")},
            {QStringLiteral("Brightness"), CopiedValue<double>("Brightness")},
            {QStringLiteral("Contrast"), CopiedValue<double>("Contrast")},
            {QStringLiteral("Rotate"), CopiedValue<int32_t>("Rotate")},
            {QStringLiteral("FlipV"), CopiedValue<bool>("FlipV")},
            {QStringLiteral("FlipH"), CopiedValue<bool>("FlipH")},
            {QStringLiteral("MakeGray"), CopiedValue<bool>("MakeGray")},
            {QStringLiteral("ShapeNumber"), CopiedValue<int32_t>("ShapeNumber")},
        };
        // By now the list holds every source value, so it no longer matters that the create moves
        // the cursor to the new row.
        return db::Create(cur(), values);
    });
}

int tblImageClipPutSizes(const ClipSizes& sizes) {
    return Traced(TY_TRACE(tblImageClip, tblImageClipPutSizes), [&] {
        std::vector<db::FieldValue> changed;
        auto add = [&](std::optional<db::FieldValue> v) {
            // An empty optional means the row already holds that value, and the field is then left
            // out of the update.
            if (v) changed.push_back(std::move(*v));
        };
        // The comparisons all read the current row, so nothing may move the cursor between here
        // and the update. If only RenderTop and CropLeft differ from the row, the list ends with
        // two entries and the function returns 2; if nothing differs, it returns 0.
        add(db::IfChanged<double>(cur(), "RenderTop", sizes.RenderTop));
        add(db::IfChanged<double>(cur(), "RenderLeft", sizes.RenderLeft));
        add(db::IfChanged<double>(cur(), "RenderWidth", sizes.RenderWidth));
        add(db::IfChanged<int32_t>(cur(), "CropTop", sizes.CropTop));
        add(db::IfChanged<int32_t>(cur(), "CropHeight", sizes.CropHeight));
        add(db::IfChanged<int32_t>(cur(), "CropLeft", sizes.CropLeft));
        add(db::IfChanged<int32_t>(cur(), "CropWidth", sizes.CropWidth));
        db::PutValues(cur(), changed);
        return int(changed.size());
    });
}

void AddFieldShapeNumber(dao::Database& database) {
    // No default is passed for the new column, so existing rows need tblImageClipShapeNumberInit
    // to give them the value 0 that tblImageClipCreate writes for new clips.
    Traced(TY_TRACE(tblImageClip, AddFieldShapeNumber),
           [&] { db::AddField(database, "tblImageClip", "ShapeNumber", dao::FieldType::Long); });
}

void tblImageClipShapeNumberInit() {
    Traced(TY_TRACE(tblImageClip, tblImageClipShapeNumberInit), [&] {
        // A table without rows is left as it is, its index included.
        if (cur().rs().RecordCount() >= 1) db::FillField(cur(), "ShapeNumber", dao::Value(0));
    });
}
}  // namespace tblImageClip
