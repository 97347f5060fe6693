// The confirmation dialog, the progress box and the shape picker in the dialog gallery.

#include "DialogGallery.h"
#include "src/controls/SkinnedButtons.h"
#include "src/controls/clsButtonFace.h"
#include "src/controls/clsByteArrayImage.h"
#include "src/controls/frmConfirm.h"
#include "src/controls/frmPickShape.h"
#include "src/controls/frmProgress.h"

namespace {

gallery::GalleryRegistrar confirm(QStringLiteral("confirm"), [] {
    controls::RegisterSkinnedButtons();
    auto* dialog = new controls::frmConfirm();
    dialog->Prepare(controls::frmConfirm::DeleteAlbumQuestion(
        dialog->ShortenName(QStringLiteral("Grandma's 80th birthday party at the lake house"))));
    return dialog;
});

gallery::GalleryRegistrar progress(QStringLiteral("progress"), [] {
    controls::RegisterSkinnedButtons();
    auto* box = new controls::frmProgress();
    box->SetMessage(QStringLiteral("Printing Page 2 of 5\r\nRendering Page Element 3 of 4"));
    box->AllowCancel();
    return box;
});

gallery::GalleryRegistrar pickShape(QStringLiteral("pick-shape"), [] {
    // The picture panel keeps these for its lifetime; here they live as long as the gallery.
    static clsByteArrayImage background;
    static clsButtonFace large;
    if (!modUtilities::ButtonFace()) modUtilities::LoadButtonFace();
    background.Load(QStringLiteral("ShapesDialog.jpg"));
    large.Load(QStringLiteral("ShapeLarge"));
    auto* picker = new controls::frmPickShape();
    picker->PickShape(&background, &large);
    return picker;
});

}  // namespace
