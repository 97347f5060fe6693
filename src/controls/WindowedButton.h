#pragma once
// What the windowed skinned buttons share: a child window of their own that shows one of three
// faces (up, down, grey), covered by a transparent click-catcher that takes all mouse input.
// A press shows the down face, a release the up face, and a click (press and release over the
// button) raises Click at once, inside the catcher's mouse handling. The buttons work in pixels
// and their container places them by pixel coordinates. Owned by their container widget;
// blank until ButtonSetup.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "src/controls/OwnFaces.h"

class ImgX;
class clsButtonFace;
class QImage;
namespace ui {
class ClickLabel;
}

namespace controls {

// A fresh image of the face set's face for the state.
std::unique_ptr<ImgX> FaceImage(const clsButtonFace& face, int32_t state);

// Draws the image 1:1 at (0, 0) of the surface with a plain copy.
void DrawFace(ImgX& image, QImage& surface);

class WindowedButton : public QWidget {
public:
    bool Enabled() const { return enabled_; }
    // A change enables or disables the catcher and shows the up or the grey face.
    void LetEnabled(bool blnNewValue);
    // Shows the up face now.
    void DisplayImgUp() { Display(bfsUp); }
    // 0 before set-up, then 1 up, 2 down, 3 grey.
    int32_t State() const { return state_; }

    // Raised by a click of the catcher; an empty handler is not called.
    std::function<void()> Click;

    ui::ClickLabel* lblClickCatcher() const { return lblClickCatcher_; }

protected:
    WindowedButton(QWidget* parent, QString traceClass);

    void DisplayImgDown() { Display(bfsDown); }
    void DisplayImgGrey() { Display(bfsGrey); }
    // Stores the state and repaints the button before returning.
    void Display(int32_t state);

    // Set-up steps: size the catcher and the control, place it in its container; the tooltip the
    // container gave the control goes to the catcher; the button ends enabled, up.
    void SizeAndPlace(int32_t top, int32_t left, int32_t width, int32_t height);
    void TakeToolTip();
    void EndSetup();

    // What the button does beyond the catcher and the face when it is enabled or disabled.
    virtual void EnabledChanged(bool) {}
    // Composes the button's picture for the current state into surface (width x height).
    virtual void Compose(QImage& surface) = 0;

    void paintEvent(QPaintEvent* e) override;

    QString traceClass_;
    int32_t state_ = bfsNone;
    bool setUpDone_ = false;
    bool enabled_ = false;
    int32_t width_ = 0;
    int32_t height_ = 0;

private:
    ui::ClickLabel* lblClickCatcher_ = nullptr;
};

}  // namespace controls
