// The colour editor over the shared common dialog.

#include "src/controls/clsColorEdit.h"

#include "platform/common/ProgramError.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/CommonDialog.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/core/Traced.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Support.h"

bool clsColorEdit::Edit() {
    return Traced(QStringLiteral("clsColorEdit.Edit"), [&]() -> bool {
        ui::CommonDialog& dlg = modUtilities::SharedCommonDialog();
        dlg.CancelError = true;
        dlg.Color = gdi::RGB(red_, green_, blue_);
        dlg.Flags = ui::cdlCCRGBInit;
        try {
            dlg.ShowColor();
        } catch (const ProgramError& e) {
            if (e.Number == ui::cdlCancel) return false;
            throw;
        }
        uint8_t r = 0, g = 0, b = 0;
        {
            ImgX temp;
            temp.Support().ExtractRGB(dlg.Color, r, g, b);
        }
        // All three are written only once the dialog has given a colour back.
        red_ = r & 0xFF;
        green_ = g & 0xFF;
        blue_ = b & 0xFF;
        return true;
    });
}
