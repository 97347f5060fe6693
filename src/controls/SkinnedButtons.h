#pragma once
// Puts the skinned-button family into the services that lower layers and the window base call
// through hooks: the dialogs' modal text buttons (controls::NewModalTextButton) become
// clsPushButtonTextModal, and the shut-down's FreeButtonFace step releases the program-wide face
// set. The album program calls it once at entry, after controls::RegisterWindowBase.

namespace controls {

void RegisterSkinnedButtons();

}  // namespace controls
