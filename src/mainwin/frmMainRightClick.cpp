// The right clicks on the page: the canvas menu and the element menus. The window has no popup
// menus, so a right click selects (on an element) and shows nothing.

#include "src/mainwin/frmMain.h"

namespace mainwin {

void frmMain::CanvasRightClick() {}
void frmMain::CaptionRightClick() {}
void frmMain::PictureRightClick() {}

}  // namespace mainwin
