/*
 * Loads the skin pictures that menu frames are composed from and lets them go again. A file name's
 * position decides its slot, so the name list and the Picture enum have to change together. The
 * graphics flag outlives the pictures, so each skinned Layout must run between SetGraphics and
 * ClearGraphics.
 */
#include "src/controls/clsPopupStyle.h"

#include "src/controls/modUtilitiesPictures.h"
#include "src/core/Traced.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Import.h"

clsPopupStyle::clsPopupStyle() = default;
// Defined here because deleting the pictures needs the complete ImgX type, which the header only
// declares.
clsPopupStyle::~clsPopupStyle() = default;

const std::array<QString, 10>& clsPopupStyle::GraphicFiles() {
    // In the order of the Picture slots.
    static const std::array<QString, 10> files = {
        QStringLiteral("MnuBackground.jpg"), QStringLiteral("MnuHilight.jpg"),
        QStringLiteral("MnuTopLeft.png"),    QStringLiteral("MnuTopRight.png"),
        QStringLiteral("MnuBottomLeft.png"), QStringLiteral("MnuBottomRight.png"),
        QStringLiteral("MnuLeft.png"),       QStringLiteral("MnuRight.png"),
        QStringLiteral("MnuTop.png"),        QStringLiteral("MnuBottom.png"),
    };
    return files;
}

void clsPopupStyle::SetGraphics() {
    m_UseGraphics = true;
    for (size_t i = 0; i < pictures_.size(); ++i) LoadProgramGraphic(GraphicFiles()[i], pictures_[i]);
}

void clsPopupStyle::ClearGraphics() {
    for (auto& picture : pictures_) picture.reset();
}

void clsPopupStyle::LoadProgramGraphic(const QString& fileName, std::unique_ptr<ImgX>& picture) {
    Traced(QStringLiteral("clsPopupStyle.LoadProgramGraphic"), [&] {
        const QString path = modUtilities::ProgramPicturePath(fileName);
        modUtilities::RequireProgramFile(path);
        // Read into a local image first, so an exception during the import leaves the slot as it
        // was.
        auto image = std::make_unique<ImgX>();
        image->Import().FromFile(path, 1);
        picture = std::move(image);
    });
}
