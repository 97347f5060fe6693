// Picture files dropped on the page: the window has no picture adding, so a drop is refused and
// nothing is added.

#include "src/mainwin/frmMain.h"

namespace mainwin {

void frmMain::DragDropAddPictures(const QStringList&, int32_t, int32_t) {}

}  // namespace mainwin
