#pragma once
// A windowed push button with a caption over its face: the caption panel's font and alignment
// buttons and the shape picker's Cancel. Its faces come from a face set shared with other
// buttons, which the set's holder keeps alive longer than the button. Raises Click at once.
// Owned by its container; set up once with ButtonSetup.

#include "src/controls/WindowedButton.h"

class QLabel;
class clsButtonFace;

class ctlPushButtonText : public controls::WindowedButton {
public:
    explicit ctlPushButtonText(QWidget* parent = nullptr);

    // Takes the face set's size, places the button (container pixels) and the caption
    // strTextDefault lngTextTop pixels below its top, full width; ends enabled, up.
    void ButtonSetup(int32_t lngTop, int32_t lngLeft, const clsButtonFace* objPassedButtonFace,
                     const QString& strTextDefault, int32_t lngTextTop);

    // The caption, shown as plain text; the face is not repainted.
    QString TextContent() const;
    void LetTextContent(const QString& value);
    // 0 left, 1 right, 2 centred.
    int32_t Alignment() const;
    void LetAlignment(int32_t value);
    // The caption's left edge; setting it keeps the same margin on both sides.
    int32_t TextLeft() const;
    void LetTextLeft(int32_t value);

    QLabel* lblText() const { return lblText_; }

protected:
    void Compose(QImage& surface) override;

private:
    const clsButtonFace* face_ = nullptr;
    QLabel* lblText_ = nullptr;
};
