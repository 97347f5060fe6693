#pragma once
// A windowed push button that shows a colour swatch over its face: the colour choosers of the
// album, page, caption, effects and printing panels. It loads its own three faces. Raises Click
// at once. Owned by its panel; set up once by the panel's build.

#include <QColor>

#include "src/controls/WindowedButton.h"

class ctlPushButtonColor : public controls::WindowedButton {
public:
    explicit ctlPushButtonColor(QWidget* parent = nullptr);
    ~ctlPushButtonColor() override;

    // Loads the faces of the root and extension, sizes and places the button (container
    // pixels), puts the swatch at its rectangle inside the face in lngSwatchRGB (a colour value,
    // red in the lowest byte) and shows or hides it; ends enabled, up.
    void ButtonSetup(int32_t lngTop, int32_t lngLeft, const QString& strFileRoot, const QString& strExtension,
                     int32_t lngSwatchRGB, int32_t lngSwatchLeft, int32_t lngSwatchTop,
                     int32_t lngSwatchWidth, int32_t lngSwatchHeight, bool blnSwatchVisible);

    // Whether the swatch is opaque (shown). Disabling hides the swatch without changing this.
    bool SwatchVisible() const { return swatchVisible_; }
    void LetSwatchVisible(bool value);
    // The swatch colour; a colour set while the swatch is hidden shows when it is shown again.
    int32_t SwatchColor() const { return swatchColor_; }
    void LetSwatchColor(int32_t value);

    QWidget* lblColorSwatch() const { return lblColorSwatch_; }

protected:
    void EnabledChanged(bool enabled) override;
    void Compose(QImage& surface) override;

private:
    void ApplySwatch();

    controls::OwnFaces faces_;
    QWidget* lblColorSwatch_ = nullptr;
    bool swatchVisible_ = true;
    int32_t swatchColor_ = 0x0000FF;  // red
};
