#pragma once
// The about box: a borderless window centred on the screen that shows the program's title, its
// version text and the folder it is installed in, with one OK button, its only way to close.
// The printing panel opens it modally (ShowAboutBox) from its About button.

#include "src/controls/SkinnedDialog.h"

class QLabel;

namespace controls {

class frmAbout : public SkinnedDialog {
public:
    frmAbout();  // Form_Load

    // The 340 by 280 pixel background kept with the window itself.
    static QImage Background();

    void ShowModal() { SkinnedDialog::ShowModal(); }

private:
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblInstallPath = nullptr;
};

// Loads the about box, shows it modally until OK, and unloads it.
void ShowAboutBox();

}  // namespace controls
