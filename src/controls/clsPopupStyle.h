#pragma once
// The look of the skinned popup menus: the item font, the margins and row geometry, four colours
// and the ten skin pictures the menu frames are composed from. Its owner (the page window) makes
// one, sets it up, loads the pictures, lays out every menu that shares it and then lets the
// pictures go; the menus keep only a reference to it, and it lives as long as they do.

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "src/printer/clsTYFont.h"

class ImgX;

class clsPopupStyle {
public:
    clsPopupStyle();
    ~clsPopupStyle();
    clsPopupStyle(const clsPopupStyle&) = delete;
    clsPopupStyle& operator=(const clsPopupStyle&) = delete;

    // The pictures (null until SetGraphics and after ClearGraphics).
    ImgX* BottomImage() const { return pictures_[Bottom].get(); }
    ImgX* TopImage() const { return pictures_[Top].get(); }
    ImgX* RightImage() const { return pictures_[Right].get(); }
    ImgX* LeftImage() const { return pictures_[Left].get(); }
    ImgX* BottomRightImage() const { return pictures_[BottomRight].get(); }
    ImgX* BottomLeftImage() const { return pictures_[BottomLeft].get(); }
    ImgX* TopRightImage() const { return pictures_[TopRight].get(); }
    ImgX* TopLeftImage() const { return pictures_[TopLeft].get(); }
    ImgX* HilightImage() const { return pictures_[Hilight].get(); }
    ImgX* BackgroundImage() const { return pictures_[Background].get(); }

    // Stored and returned; no menu reads it.
    int32_t FlyoutSpace() const { return m_FlyoutSpace; }
    void LetFlyoutSpace(int32_t v) { m_FlyoutSpace = v; }
    // Pixels between two item rows.
    int32_t ItemSpace() const { return m_ItemSpace; }
    void LetItemSpace(int32_t v) { m_ItemSpace = v; }
    int32_t LeftMargin() const { return m_LeftMargin; }
    void LetLeftMargin(int32_t v) { m_LeftMargin = v; }
    int32_t RightMargin() const { return m_RightMargin; }
    void LetRightMargin(int32_t v) { m_RightMargin = v; }
    int32_t TopMargin() const { return m_TopMargin; }
    void LetTopMargin(int32_t v) { m_TopMargin = v; }
    int32_t BottomMargin() const { return m_BottomMargin; }
    void LetBottomMargin(int32_t v) { m_BottomMargin = v; }
    // Colours as red + 256 x green + 65536 x blue.
    int32_t ReversedBackColor() const { return m_ReversedBackColor; }
    void LetReversedBackColor(int32_t v) { m_ReversedBackColor = v; }
    int32_t ReversedTextColor() const { return m_ReversedTextColor; }
    void LetReversedTextColor(int32_t v) { m_ReversedTextColor = v; }
    int32_t NormalTextColor() const { return m_NormalTextColor; }
    void LetNormalTextColor(int32_t v) { m_NormalTextColor = v; }
    // The item font; its owner sets its fields through this getter.
    clsTYFont& ItemFont() { return m_ItemFont; }
    const clsTYFont& ItemFont() const { return m_ItemFont; }
    int32_t NormalBackColor() const { return m_NormalBackColor; }
    void LetNormalBackColor(int32_t v) { m_NormalBackColor = v; }
    // Height of every item row, its label and its highlight strip.
    int32_t ItemHeight() const { return m_ItemHeight; }
    void LetItemHeight(int32_t v) { m_ItemHeight = v; }

    // Loads the ten skin pictures from the program pictures and sets the use-graphics flag; a
    // missing file ends the program after its message.
    void SetGraphics();
    bool UseGraphics() const { return m_UseGraphics; }
    // Lets the pictures go; the use-graphics flag stays as it is.
    void ClearGraphics();

    // The skin files, in loading order.
    static const std::array<QString, 10>& GraphicFiles();

private:
    enum Picture {
        Background,
        Hilight,
        TopLeft,
        TopRight,
        BottomLeft,
        BottomRight,
        Left,
        Right,
        Top,
        Bottom,
    };
    void LoadProgramGraphic(const QString& fileName, std::unique_ptr<ImgX>& picture);

    clsTYFont m_ItemFont;
    int32_t m_ItemHeight = 0;
    int32_t m_ItemSpace = 0;
    int32_t m_FlyoutSpace = 0;
    int32_t m_NormalBackColor = 0;
    int32_t m_NormalTextColor = 0;
    int32_t m_ReversedBackColor = 0;
    int32_t m_ReversedTextColor = 0;
    int32_t m_LeftMargin = 0;
    int32_t m_RightMargin = 0;
    int32_t m_TopMargin = 0;
    int32_t m_BottomMargin = 0;
    bool m_UseGraphics = false;
    std::array<std::unique_ptr<ImgX>, 10> pictures_;
};
