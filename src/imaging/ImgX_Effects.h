#pragma once
// The effects side of the image object: each member changes the owning image's picture by
// building a new 24-bit buffer (usually through one entry of the imaging library) and installing
// it with an undo text, inside the image's operation frame. Owned by its ImgX, created with it on
// first use and destroyed with it; it keeps no state between calls. Errors are raised to the
// caller as ProgramError; the image keeps its picture when a member fails (a conversion of the
// current buffer to 24 bits that already happened stays).

#include <QString>
#include <cstdint>

// ---- For the geometry, colour, filter and channel effects (their block below) ----
#include <QVariant>
#include <utility>
#include <variant>
#include <vector>

#include "platform/gdi/Gdi.h"

class ImgX;

class ImgX_Effects {
public:
    explicit ImgX_Effects(ImgX* owner) : owner_(owner) {}
    ImgX_Effects(const ImgX_Effects&) = delete;
    ImgX_Effects& operator=(const ImgX_Effects&) = delete;

    // The owning image (the answer to GetImgX).
    ImgX* GetImgX() const { return owner_; }

    // ---- The effects of picture clips -------------------------------------------------------
    // Percent below 1 changes nothing; above 100 counts as 100.
    void Blur(int32_t Percent, const QString& UndoText = {});
    // Brightness and contrast -100..100; the two members differ only in their texts.
    void Brightness(int32_t Brightness, int32_t Contrast = 0, const QString& UndoText = {});
    void Contrast(int32_t Contrast, int32_t Brightness = 0, const QString& UndoText = {});
    // Direction 0 mirrors left to right, 1 top to bottom.
    void Flip(int32_t Direction, const QString& UndoText = {});
    void GrayScale(const QString& UndoText = {});
    // NewHeight below 1 keeps the proportions with NewWidth as the longer side. MaskColor is an
    // OLE colour left out of the averages, -1 for none.
    void Resize(int32_t NewWidth, int32_t NewHeight = 0, bool Decimate = true, int32_t MaskColor = -1,
                const QString& UndoText = {});
    // Turns clockwise by Degrees (to a tenth); 90, 180 and 270 are exact quarter turns, any other
    // angle grows the picture to hold the turned one, with BackColor (OLE) in the corners.
    void Rotate(float Degrees, int32_t BackColor = 0, const QString& UndoText = {});
    // Percent below 1 changes nothing (not even an empty image is refused); above 100 counts as 100.
    void Sharpen(int32_t Percent, const QString& UndoText = {});

    // ---- Geometry, colour, filter, channel and scramble effects -------------------------------
    // (ImgX_EffectsGeometry.cpp, ImgX_EffectsColor.cpp, ImgX_EffectsFilter.cpp,
    // ImgX_EffectsChannel.cpp.) Colours are OLE colours; channel masks are 1 red, 2 green, 4 blue.

    // What Overlay draws: another image, or a picture object. Anything else (nothing, a null
    // image) is refused.
    using TopImageObject = std::variant<std::monostate, ImgX*, gdi::Picture>;
    // A two-dimensional array of 64-bit floats (a kernel or a colour matrix): its (lower, upper)
    // bounds per index and its elements in storage order, the first index varying fastest. No
    // bounds stand for an array never allocated.
    struct DoubleArray {
        std::vector<std::pair<int32_t, int32_t>> Bounds;
        std::vector<double> Values;
    };

    // Cuts out a rectangle; a negative left or top edge shortens the rectangle. The part of the
    // rectangle past the right or bottom edge of the picture comes out black.
    void Crop(int32_t CropL, int32_t CropT, int32_t CropW, int32_t CropH, const QString& UndoText = {});
    // Puts the picture at (XOffset, YOffset) on a new canvas of BackColor; works on an empty image
    // too (a plain canvas). All four numbers 0 change nothing.
    void ResizeCanvas(int32_t NewWidth, int32_t NewHeight, int32_t BackColor, int32_t XOffset = 0,
                      int32_t YOffset = 0, const QString& UndoText = {});
    // Shears the picture: Direction 0 moves rows sideways, 1 moves columns up or down; the picture
    // grows by |Offset| with BackColor in the uncovered corners. Offset 0 changes nothing.
    void Skew(int32_t Direction, int32_t Offset, int32_t BackColor, const QString& UndoText = {});
    // Draws another picture onto this one at (L, T) with Opacity 1..100 (clamped), leaving out the
    // top picture's pixels of TranspColor (-1 for none).
    void Overlay(const TopImageObject& TopImage, int32_t L = 0, int32_t T = 0, int32_t Opacity = 100,
                 int32_t TranspColor = -1, const QString& UndoText = {});

    // Inverts the channels that Color has bits in (XOR with its red, green and blue).
    void Negative(int32_t Color = 16777215, const QString& UndoText = {});
    // Pixels within Tolerance (sum of the three channel distances) of OldColor become NewColor.
    void ReplaceColor(int32_t OldColor, int32_t NewColor, int32_t Tolerance = 0,
                      const QString& UndoText = {});
    // Reduces the picture to an 8-bit picture of Colors (2..256) chosen colours, error-diffused.
    void Dither(int32_t Colors, const QString& UndoText = {});
    // Maps the picture onto a palette: PaletteType 0 the given one (Palette holds a QList<int32_t>
    // of OLE colours, at most 256 used), 1 the system's, 2 the 216-colour cube. An 8-bit result.
    void ApplyPalette(int32_t PaletteType, const QVariant& Palette = {}, const QString& UndoText = {});

    // Runs a convolution kernel (odd counts along both indices) over the picture; k divides.
    void ApplyFilter(const DoubleArray& Filter, double k = 1, const QString& UndoText = {});
    // Applies a 3 x 3 colour matrix to the Channels (1..7) asked for.
    void ApplyMatrix(const DoubleArray& Matrix, double k = 1, int32_t Channels = 7,
                     bool ZeroOtherChannels = false, bool Feedback = false, const QString& UndoText = {});
    // A relief of the picture's grey differences towards (OffsetX, OffsetY) (-1, 0, 1 each) laid on
    // BaseColor in the selected channels; the others take OtherChannelsValue (0..255) or keep theirs.
    void Emboss(int32_t OffsetX, int32_t OffsetY, int32_t BaseColor, int32_t Channels = 7,
                int32_t OtherChannelsValue = -1, const QString& UndoText = {});
    // Gives every pixel the hue, saturation and/or lightness of Color. Grey pixels take the target
    // hue with saturation 0 (the target's when ApplySaturation).
    void Colorize(int32_t Color, bool ApplyHue = true, bool ApplySaturation = false,
                  bool ApplyLuminance = false, const QString& UndoText = {});

    // Moves the selected channels by (OffsetX, OffsetY); the uncovered strip gets 0 in them.
    void ShiftChannels(int32_t Channels, int32_t OffsetX, int32_t OffsetY, const QString& UndoText = {});
    // Each output channel from a code 0..7: the mean of the input channels of its bits, 0 BlackValue.
    void SwapChannels(int32_t Red = 1, int32_t Green = 2, int32_t Blue = 4, uint8_t BlackValue = 0,
                      const QString& UndoText = {});
    // Replaces blocks by their mean in the selected channels; the columns and rows that do not
    // fill a whole block are cut off.
    void Mosaic(int32_t BlockSizeX, int32_t BlockSizeY, int32_t Channels = 7, const QString& UndoText = {});
    // Scrambles each row with a key of at least 6 characters (a braced GUID text counts as its 16
    // bytes); Decrypt with the same key restores the picture.
    void Encrypt(const QString& Key, const QString& UndoText = {});
    void Decrypt(const QString& Key, const QString& UndoText = {});
    // ---- End of the geometry, colour, filter, channel and scramble effects --------------------

private:
    ImgX* owner_;
};
