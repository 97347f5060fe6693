// Registration of the skinned-button family.

#include "src/controls/SkinnedButtons.h"

#include "src/controls/clsButtonFace.h"
#include "src/controls/clsPushButtonText.h"
#include "src/core/modMain.h"

namespace controls {

void RegisterSkinnedButtons() {
    SetModalTextButtonFactory([] { return std::make_shared<clsPushButtonTextModal>(); });
    modMain::InstallStep<modUtilities::FreeButtonFace>(modMain::FreeButtonFaceStep());
}

}  // namespace controls
