#pragma once
// A windowed push button that draws one outline shape of the shape catalogue over its face: the
// picture panel's shape buttons and the shape picker's grid. Its faces come from a shared face
// set whose holder outlives the button. A disabled button shows the grey face without a shape.
// Raises Click at once. Owned by its container; set up once with ButtonSetup.

#include "src/controls/WindowedButton.h"

class clsButtonFace;

class ctlPushButtonShape : public controls::WindowedButton {
public:
    explicit ctlPushButtonShape(QWidget* parent = nullptr);

    int32_t ShapeNumber() const { return shapeNumber_; }
    // A new number repaints at once; the same number does nothing.
    void LetShapeNumber(int32_t value);
    // Takes the face set's size, places the button (container pixels), keeps the shape
    // lngPassedBorderWidth pixels inside the face; shape 0 in black; ends enabled, up.
    void ButtonSetup(int32_t lngPassedTop, int32_t lngPassedLeft, int32_t lngPassedBorderWidth,
                     const clsButtonFace* objPassedButtonFace);
    // A colour value (red in the lowest byte); a new colour repaints at once.
    int32_t ShapeColor() const { return shapeColor_; }
    void LetShapeColor(int32_t value);

protected:
    void Compose(QImage& surface) override;

private:
    const clsButtonFace* face_ = nullptr;
    int32_t shapeNumber_ = 0;
    int32_t shapeColor_ = 0;
    int32_t shapeLeft_ = 0, shapeTop_ = 0, shapeWidth_ = 0, shapeHeight_ = 0;
    int32_t borderWidth_ = 0;
};
