// Faces kept as pixel arrays.

#include "src/controls/OwnFaces.h"

#include "platform/gdi/Gdi.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Export.h"
#include "src/imaging/ImgX_Import.h"

namespace controls {

// Loads a button's three state pictures into pixel arrays, from which ForState then picks one. A
// root of "X" with extension "png" reads XReady.png, XDepressed.png and XGrey.png.
void OwnFaces::Load(const QString& strFileRoot, const QString& strExtension) {
    const auto load = [&](const QString& state, ImgXByteArray& pixels, bool takeSize) {
        const gdi::Picture picture = modUtilities::LoadProgramPicture(strFileRoot + state + strExtension);
        ImgX image;
        image.Import().FromPicture(&picture);
        // True for the Ready picture only; the other two do not change the size, even if theirs
        // differs.
        if (takeSize) {
            Width = image.Width();
            Height = image.Height();
        }
        image.Export().ToByteArray(pixels);
    };
    load(QStringLiteral("Ready."), Up, true);
    load(QStringLiteral("Depressed."), Down, false);
    load(QStringLiteral("Grey."), Grey, false);
}

const ImgXByteArray& OwnFaces::ForState(int32_t state) const {
    switch (state) {
        case bfsDown:
            return Down;
        case bfsGrey:
            return Grey;
        // bfsNone, bfsUp and unknown values all get the Up face.
        default:
            return Up;
    }
}

// Width and Height keep their values.
void OwnFaces::Release() { Up = Down = Grey = ImgXByteArray{}; }

}  // namespace controls
