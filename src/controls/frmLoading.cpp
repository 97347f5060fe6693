#include "src/controls/frmLoading.h"

#include "src/controls/modUtilitiesPictures.h"

namespace frmLoading {

void SetProgressMsg(const QString& text) { modUtilities::DebugLog(text); }

}  // namespace frmLoading
