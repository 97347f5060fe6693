#pragma once
// Text drawing of the image object: draws text into the picture or onto a device context and
// measures it, with one font description (face, weight, italic, underline, strike-through,
// angle) and an antialias switch; the size is given per call in points. Drawing into the picture
// renders the text as a grey coverage mask (enlarged and reduced when antialiased), weights it by
// an opacity, blends the text colour through it into a 24-bit copy and installs the copy with an
// undo text. Owned by its ImgX, made on first use and destroyed with it; each call builds and
// releases its own font, device context and bitmap.

#include <QString>
#include <cstdint>

#include "platform/gdi/Gdi.h"

class ImgX;

// Alignment codes of DrawBound and RenderBound; any other value draws left-aligned.
enum ImgXTextAlignment : int32_t {
    ixtaLeft = 0,
    ixtaCenter = 1,
    ixtaRight = 2,
    ixtaJustify = 3,
};

class ImgX_Text {
public:
    explicit ImgX_Text(ImgX* owner);
    ImgX_Text(const ImgX_Text&) = delete;
    ImgX_Text& operator=(const ImgX_Text&) = delete;

    // The owning image (the answer to GetImgX).
    ImgX* GetImgX() const { return owner_; }

    // Enlarged rendering of text drawn into the picture (on when created).
    bool Antialias() const { return antialias_; }
    void LetAntialias(bool on) { antialias_ = on; }

    // Text wrapped in the rectangle (X, Y, W, H) of the picture; a height of 0 or less sizes the
    // box to the wrapped text. Opacity is a percentage (clamped to 0..100); Color an OLE colour.
    void DrawBound(int32_t X, int32_t Y, int32_t W, int32_t H, const QString& Text, float Points,
                   uint32_t Color, int32_t Alignment = ixtaLeft, int32_t Opacity = 100,
                   const QString& UndoText = {});
    // One line of text, turned by Angle, whose bounding box has its top-left corner at (X, Y).
    void Draw(int32_t X, int32_t Y, const QString& Text, float Points, uint32_t Color, int32_t Opacity = 100,
              const QString& UndoText = {});
    // The same two onto a device context, in the text colour, without touching the picture
    // (which must still hold one).
    void RenderBound(gdi::HDC hdc, int32_t X, int32_t Y, int32_t W, int32_t H, const QString& Text,
                     float Points, uint32_t Color, int32_t Alignment = ixtaLeft);
    void Render(gdi::HDC hdc, int32_t X, int32_t Y, const QString& Text, float Points, uint32_t Color);
    // Size of the text with the current font; W in: the width to wrap at (0 = no wrapping), out:
    // the measured width. With W 0 and an angle, the size of the turned text's bounding box.
    void CalcTextSize(const QString& Text, float Points, int32_t& W, int32_t& H);

    // Degrees counter-clockwise, kept to a tenth in 0 .. 359.9.
    float Angle() const { return float(logFont_.lfEscapement) / 10.0f; }
    void LetAngle(float Degrees);
    // 0 .. 9, hundreds of the font weight (0 the face's normal weight).
    int32_t Weight() const;
    void LetWeight(int32_t NewWeight);
    // Empty for the system's default face; a longer name keeps its first 31 characters.
    QString Face() const { return logFont_.lfFaceName; }
    void LetFace(const QString& NewFace);
    bool Italic() const { return logFont_.lfItalic != 0; }
    void LetItalic(bool NewItalicValue) { logFont_.lfItalic = NewItalicValue ? 1 : 0; }
    bool Underline() const { return logFont_.lfUnderline != 0; }
    void LetUnderline(bool NewUnderlineValue) { logFont_.lfUnderline = NewUnderlineValue ? 1 : 0; }
    bool StrikeThru() const { return logFont_.lfStrikeOut != 0; }
    void LetStrikeThru(bool NewStrikeThruValue) { logFont_.lfStrikeOut = NewStrikeThruValue ? 1 : 0; }

    // A copy of the font description (its height is set per call).
    gdi::LogFont f_GetLogFont() const { return logFont_; }

private:
    ImgX& Owner(const QString& source) const;
    // The font description with the cell height for `points` on the device context.
    gdi::LogFont FontFor(gdi::HDC hdc, double points) const;
    // The unrotated size of the text (enlarged, measured and reduced when antialiased).
    void MeasuredSize(const QString& text, float points, int32_t width, int32_t& w, int32_t& h);
    void f_DrawBoundText(gdi::HDC hdc, const QString& text, gdi::RECT rect, float points, int32_t alignment,
                         uint32_t color, int32_t opacity, const QString& undoText);
    void f_DrawText(gdi::HDC hdc, const QString& text, int32_t x, int32_t y, float points, uint32_t color,
                    int32_t opacity, const QString& undoText, int32_t xOffset, int32_t yOffset,
                    int32_t boxWidth, int32_t boxHeight);
    void f_JustifyLines(gdi::HDC hdc, const QString& text, const gdi::RECT& rect);
    void f_MeasureText(const QString& text, float points, gdi::RECT& rect);

    ImgX* owner_;
    bool antialias_ = true;
    gdi::LogFont logFont_;
};
