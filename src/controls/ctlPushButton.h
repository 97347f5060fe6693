#pragma once
// A windowed push button with its own three faces ("Ready", "Depressed", "Grey" pictures of one
// face root): the title-bar buttons of the main and the tool window (Help, Minimize, Close) and
// a few panel buttons (save page, add pictures, printer settings). Raises Click at once. Owned
// by its host window; set up once by the host's load.

#include "src/controls/WindowedButton.h"

class ctlPushButton : public controls::WindowedButton {
public:
    explicit ctlPushButton(QWidget* parent = nullptr);
    ~ctlPushButton() override;  // UserControl_Terminate

    // Loads the faces root + "Ready." / "Depressed." / "Grey." + extension from the program
    // pictures, sizes the button to the Ready face, places it at lngLeft, lngTop of its host
    // (pixels), gives the catcher the tooltip the host set, and ends enabled with the Ready face.
    void ButtonSetup(int32_t lngTop, int32_t lngLeft, const QString& strFileRoot,
                     const QString& strExtension);

protected:
    void Compose(QImage& surface) override;

private:
    controls::OwnFaces faces_;
};
