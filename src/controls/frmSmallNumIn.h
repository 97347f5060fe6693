#pragma once
// The whole-number entry dialog: the small modal dialog through which the tool panels ask for one
// whole number (print range, page to go or move to, effect strengths, cropping step). Each
// question has its entry member, which places the dialog beside the tool window, writes the
// two-line prompt, fills the box, shows the dialog modally and returns True on OK or Enter. The
// caller reads LongEntered and then deletes the dialog; it checks no range (the callers clamp).

#include "src/controls/SkinnedDialog.h"

class QLabel;
class QLineEdit;

namespace controls {

class frmSmallNumIn : public NumberEntryDialog {
public:
    frmSmallNumIn();  // Form_Load

    bool EnterToPage(int32_t lngOldToPage);
    bool EnterFromPage(int32_t lngOldFromPage);
    bool EnterSharpen(int32_t lngOldSharpen);
    bool EnterPixIncrement(int32_t lngOldIncrement);
    bool EnterGoToPage();
    // The number in the box, rounded half to even; a number past the 32-bit range gives its
    // nearest end of the range.
    int32_t LongEntered() const;
    bool EnterMoveToPage();
    bool EnterBrightness(int32_t lngOldBrightness);
    bool EnterContrast(int32_t lngOldContrast);
    bool EnterBlur(int32_t lngOldBlur);

private:
    bool Ask(const QString& line1, const QString& line2, int promptLeft, int dx, int dy,
             const std::optional<int32_t>& value, bool allowMinus);

    bool allowMinus_ = false;
};

}  // namespace controls
