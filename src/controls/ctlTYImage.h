#pragma once
// A control that shows one program picture at its natural size and reports clicks and presses
// on it through a transparent click-catcher that covers it: the tool window's tab icons and the
// panels' title bars. It has a single face: no pressed or greyed look. Owned by its container
// widget; set up once with CtlSetup before the container is shown.

#include <QString>
#include <QWidget>
#include <cstddef>  // before ImgXByteArray.h, which uses size_t without including it
#include <cstdint>
#include <functional>

#include "src/imaging/ImgXByteArray.h"

namespace ui {
class ClickLabel;
}

class ctlTYImage : public QWidget {
public:
    explicit ctlTYImage(QWidget* parent = nullptr);
    ~ctlTYImage() override;

    bool Enabled() const { return enabled_; }
    // Switches only the reaction to the mouse; the picture stays as it is.
    void LetEnabled(bool value);
    // Loads strFileName (a name in the program pictures) and places the control at lngLeft,
    // lngTop of its container (pixels), sized to the picture. The control's tooltip, as its
    // container gave it, goes to the catcher now and only now.
    void CtlSetup(int32_t lngTop, int32_t lngLeft, const QString& strFileName);

    // Events: the catcher reported a click; a mouse button went down on the catcher (button,
    // shift state and position inside the control, as the catcher received them).
    std::function<void()> Click;
    std::function<void(int16_t Button, int16_t Shift, float X, float Y)> MouseDown;

    ui::ClickLabel* lblClickCatcher() const { return lblClickCatcher_; }
    int32_t PictureWidth() const { return width_; }
    int32_t PictureHeight() const { return height_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    ui::ClickLabel* lblClickCatcher_ = nullptr;
    bool setUpDone_ = false;
    ImgXByteArray picture_;
    bool enabled_ = false;
    int32_t width_ = 0;
    int32_t height_ = 0;
};
