#pragma once
// The selection button group: four painted buttons stacked one under the other that select
// everything, nothing, only the pictures or only the captions of the main window's current page.
// The page, align and picture panels each hold one (cMuM), placed at (318, 76) and built by the
// host's own build; the group is the painting host of its buttons and holds no selection state.

#include <memory>

#include "platform/ui/PictureBox.h"
#include "src/controls/SkinnedPushButton.h"

class clsPushButton;
namespace ui {
class ClickLabel;
}

namespace tools {

class ctlMarkUnMark : public ui::PictureBox, public controls::ButtonHost {
public:
    explicit ctlMarkUnMark(QWidget* parent = nullptr);
    ~ctlMarkUnMark() override;

    gdi::HDC Get_hDC() override { return hDC(); }
    void RefreshMe() override { Refresh(); }

    void pbuAll_Click();
    void pbuCaptions_Click();
    void pbuNone_Click();
    void pbuPictures_Click();
    // Builds the four buttons and sizes the group to them.
    void PseudoFormLoad();
    bool Enabled() const { return enabled_; }
    // Sets all four buttons, also when the value does not change.
    void LetEnabled(bool blnNewValue);

private:
    ui::ClickLabel* lblAllClick = nullptr;
    ui::ClickLabel* lblNoneClick = nullptr;
    ui::ClickLabel* lblPicturesClick = nullptr;
    ui::ClickLabel* lblCaptionsClick = nullptr;

    std::shared_ptr<clsPushButton> pbuAll_, pbuNone_, pbuPictures_, pbuCaptions_;
    bool enabled_ = true;
};

}  // namespace tools
