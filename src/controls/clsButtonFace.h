#pragma once
// A face set: the Ready (up, enabled), Depressed (held down) and Grey (disabled) faces of one
// skinned-button look, loaded once from one face root (root + "Ready.png", "Depressed.png",
// "Grey.png") and shared by reference among the buttons of that look; each button asks it for a
// fresh face image whenever it paints. Its holder owns it: the program-wide set "Button88X25"
// lives from the start-up to the shut-down, the panels' sets live with their panels.

#include <QString>
#include <cstdint>
#include <memory>

#include "src/controls/clsByteArrayImage.h"

class ImgX;

class clsButtonFace {
public:
    clsButtonFace();
    ~clsButtonFace();

    std::unique_ptr<ImgX> ImageGrey() const;
    std::unique_ptr<ImgX> ImageDepressed() const;
    // The size of the Ready face: the size of every button that uses the set.
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // Loads the three faces of the root, in the order Ready, Depressed, Grey.
    void Load(const QString& strFileRoot);
    std::unique_ptr<ImgX> ImageReady() const;

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::unique_ptr<clsByteArrayImage> ready_;
    std::unique_ptr<clsByteArrayImage> depressed_;
    std::unique_ptr<clsByteArrayImage> grey_;
};

namespace modUtilities {

// The program-wide face set, loaded from the root "Button88X25" at start-up.
void LoadButtonFace();
// Releases it at the shut-down.
void FreeButtonFace();
// The program-wide face set; nullptr before LoadButtonFace and after FreeButtonFace.
clsButtonFace* ButtonFace();

}  // namespace modUtilities
