// Registration of the skinned-button family.

#include "src/controls/SkinnedButtons.h"

#include "src/controls/clsButtonFace.h"
#include "src/controls/clsPushButtonText.h"
#include "src/core/modMain.h"

namespace controls {

// Installs a factory for clsPushButtonTextModal in the modal button seat and hooks the release of
// the button faces into its modMain step.
void RegisterSkinnedButtons() {
    class SkinnedTextButtons final : public ModalTextButtonFactory {
    public:
        std::shared_ptr<ModalTextButton> NewButton() override {
            return std::make_shared<clsPushButtonTextModal>();
        }
    };
    // Static, so that the pointer given to the seat stays valid after this function returns.
    static SkinnedTextButtons skinned;
    ModalTextButtonSeat().Install(&skinned);
    modMain::InstallStep<modUtilities::FreeButtonFace>(modMain::FreeButtonFaceStep());
}

}  // namespace controls
