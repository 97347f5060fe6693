// The filter and colour-matrix effects: convolution kernels, 3 x 3 colour matrices, emboss and
// colourising.

#include <algorithm>
#include <cmath>

#include "platform/common/ProgramError.h"
#include "platform/isource/ISource.h"
#include "src/imaging/Globals.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Effects.h"
#include "src/imaging/ImgX_EffectsWalk.h"
#include "src/imaging/ImgX_Support.h"

using namespace effects_walk;

namespace {

// Elements along index `i` of a two-dimensional array (upper - lower + 1); 0 when the array has
// no such index or its elements do not fill its bounds (nothing may be read past them).
int64_t Count(const ImgX_Effects::DoubleArray& a, size_t i) {
    if (a.Bounds.size() != 2) return 0;
    // Widened before the subtraction, so bounds far apart do not overflow 32 bits. Both ends
    // count: bounds of -1 and 1 give 3 elements.
    const int64_t n0 = int64_t(a.Bounds[0].second) - a.Bounds[0].first + 1;
    const int64_t n1 = int64_t(a.Bounds[1].second) - a.Bounds[1].first + 1;
    // The lower limits are tested first because a reversed pair of bounds gives zero or less,
    // which the unsigned product would turn into a huge number. Bounds of -1 to 1 and 0 to 2 need
    // exactly nine values.
    if (n0 < 1 || n1 < 1 || uint64_t(n0) * uint64_t(n1) != a.Values.size()) return 0;
    return i == 0 ? n0 : n1;
}

}  // namespace

// Checks the shape of the kernel, then lets the library convolve the picture into a separate
// buffer. The separate buffer matters because a filtered pixel depends on its neighbours, which
// must still hold their old values when they are read.
void ImgX_Effects::ApplyFilter(const DoubleArray& Filter, double k, const QString& UndoText) {
    const QString source = QStringLiteral("ImgX.Effects.ApplyFilter");
    ImgX& img = OwnerWithPicture(GetImgX(), source);
    const int64_t countX = Count(Filter, 0), countY = Count(Filter, 1);
    // An odd count gives the kernel a middle element to lie on the pixel being computed, so 3 by 3
    // and 5 by 1 pass while 4 by 3 does not. The limit of INT32_MAX is there because both counts
    // are narrowed to 32 bits for the library.
    if (countX == 0 || countY == 0 || countX % 2 == 0 || countY % 2 == 0 || countX > INT32_MAX ||
        countY > INT32_MAX)
        img.f_RaiseError(
            5, source,
            QStringLiteral("Filter must contain a 2 dimensional array of Doubles where each dimension "
                           "has an odd number of elements."));
    img.f_StartProgress(source, QStringLiteral("Applying Filter"));
    auto result = BlankResult(img, source);
    ImgX_Buffer& current = img.f_Buffer();
    if (!isource::ISApplyConvolutionFilterToRGB(current.Pointer(), current.Width(), current.Height(),
                                                result->Pointer(), int32_t(countX), int32_t(countY),
                                                Filter.Values.data(), k))
        img.f_RaiseLibraryError(source);
    img.f_EndProgress();
    img.f_CommitBuffer(std::move(result), UndoOr(UndoText, QStringLiteral("Apply Filter")));
}

// Checks the arguments and leaves the arithmetic to the library, which gets k, ZeroOtherChannels
// and Feedback just as the caller passed them.
void ImgX_Effects::ApplyMatrix(const DoubleArray& Matrix, double k, int32_t Channels, bool ZeroOtherChannels,
                               bool Feedback, const QString& UndoText) {
    const QString source = QStringLiteral("ImgX.Effects.ApplyMatrix");
    ImgX& img = OwnerWithPicture(GetImgX(), source);
    // Channels is a set of three bits, so 1 to 7 are the sets that are not empty. Emboss is more
    // lenient: it drops higher bits and returns quietly on an empty set.
    if (Channels < 1 || Channels > 7)
        img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid Value for Channels Parameter."));
    // The library receives a bare pointer without a size, so the nine values must be known to
    // exist before the call.
    if (Count(Matrix, 0) != 3 || Count(Matrix, 1) != 3)
        img.f_RaiseError(ErrNo::InvalidCall, source,
                         QStringLiteral("Matrix must contain a 3 by 3 array of Doubles."));
    img.f_StartProgress(source, QStringLiteral("Applying Matrix"));
    auto result = BlankResult(img, source);
    ImgX_Buffer& current = img.f_Buffer();
    if (!isource::ISApplyMatrixToRGB(current.Pointer(), current.Width(), current.Height(), result->Pointer(),
                                     Channels, ZeroOtherChannels, Feedback, k, Matrix.Values.data()))
        img.f_RaiseLibraryError(source);
    img.f_EndProgress();
    img.f_CommitBuffer(std::move(result), UndoOr(UndoText, QStringLiteral("Apply Matrix")));
}

// Makes a relief: the brightness difference between a pixel and its neighbour in the given
// direction is added to BaseColor. Flat areas therefore take the base colour and edges come out
// lighter or darker.
void ImgX_Effects::Emboss(int32_t OffsetX, int32_t OffsetY, int32_t BaseColor, int32_t Channels,
                          int32_t OtherChannelsValue, const QString& UndoText) {
    const QString source = QStringLiteral("ImgX.Effects.Emboss");
    ImgX& img = OwnerWithPicture(GetImgX(), source);
    const int mask = Channels & 7;
    // With no channel selected the call ends without a commit or an undo step, and before the
    // colour and the offsets are checked.
    if (mask == 0) return;
    const int32_t base = img.Support().TranslateColor(uint32_t(BaseColor), 0);
    if (base == -1) img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Bad BaseColor Parameter"));
    if (OffsetX < -1 || OffsetX > 1 || OffsetY < -1 || OffsetY > 1)
        img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Valid Offsets are -1, 0, and +1"));
    // Without an offset a pixel would be compared with itself and every difference would be 0, so
    // the picture is left as it is.
    if (OffsetX == 0 && OffsetY == 0) return;
    // Values outside 0 to 255 all become -1, which tells `put` to keep the picture's own byte in
    // the channels that are not selected.
    const int32_t other = OtherChannelsValue < 0 || OtherChannelsValue > 255 ? -1 : OtherChannelsValue;
    const int baseC[3] = {base & 0xFF, (base >> 8) & 0xFF, (base >> 16) & 0xFF};

    ImgX_Buffer& current = img.f_Buffer();
    // Must come before the pointers and copies below: the grey conversion and `put` both read this
    // buffer as three bytes per pixel.
    current.ChangeColorDepth(24, true);
    const int64_t W = current.Width(), H = current.Height();
    // Neither copy takes the pixels over; both get the picture's size and are written in full
    // further down.
    auto result = current.Copy(false, 24);
    auto grey = current.Copy(false, 8);
    if (!result || result->IsEmpty() || !grey || grey->IsEmpty())
        img.f_RaiseError(ImgXErr::OutOfMemory, source, kOutOfMemory);
    // It fails only on arguments that cannot occur here; a grey buffer left unwritten would give
    // a relief of whatever the memory held, so a failure is still an error.
    if (!isource::ISRGBToGrayScale8Bit(current.Pointer(), int32_t(W), int32_t(H), grey->Pointer()))
        img.f_RaiseLibraryError(source);

    const uint8_t* src = current.Pointer();
    const uint8_t* g = grey->Pointer();
    uint8_t* out = result->Pointer();
    const bool selected[3] = {(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0};
    // One output pixel: the selected channels from `value(c)`, the others by the other-channel rule.
    auto put = [&](int64_t x, int64_t y, auto value) {
        const int64_t o = (y * W + x) * 3;
        for (int c = 0; c < 3; ++c) {
            if (selected[c])
                out[o + c] = uint8_t(value(c));
            else
                out[o + c] = other >= 0 ? uint8_t(other) : src[o + c];
        }
    };
    // The ranges drop the row or column whose neighbour would lie outside the picture. An OffsetY
    // of -1 looks at the row above, so row 0 is left out; an OffsetY of 1 leaves out row H - 1.
    const int64_t y0 = OffsetY == -1 ? 1 : 0, y1 = OffsetY == 1 ? H - 1 : H;
    const int64_t x0 = OffsetX == -1 ? 1 : 0, x1 = OffsetX == 1 ? W - 1 : W;
    // The distance to the neighbour in the grey buffer, which has one byte per pixel. With W 100
    // and both offsets -1 it is -101, one row up and one pixel to the left.
    const int64_t neighbour = int64_t(OffsetY) * W + OffsetX;
    WalkRows(img, source, QStringLiteral("Embossing image."), y0, y1, H, W * 7, OnCancel::ReportHundred,
             [&](int64_t first, int64_t end) {
                 for (int64_t y = first; y < end; ++y) {
                     // Columns left out below are the border, set after the walk.
                     for (int64_t x = x0; x < x1; ++x) {
                         const int64_t i = y * W + x;
                         // Taken as int because the difference runs from -255 to 255. With a base
                         // of 128, a grey of 200 beside a neighbour of 150 gives 178; the clamp
                         // holds sums outside the byte range at 0 or 255.
                         const int d = int(g[i]) - int(g[i + neighbour]);
                         put(x, y, [&](int c) { return std::clamp(baseC[c] + d, 0, 255); });
                     }
                 }
             });
    // The row and column the differences leave out: the base colour 64 steps lighter.
    auto border = [&](int c) { return std::min(baseC[c] + 64, 255); };
    if (OffsetY != 0) {
        const int64_t y = OffsetY == -1 ? 0 : H - 1;
        for (int64_t x = 0; x < W; ++x) put(x, y, border);
    }
    // With a diagonal offset the shared corner is written twice, both times with the same values.
    if (OffsetX != 0) {
        const int64_t x = OffsetX == -1 ? 0 : W - 1;
        for (int64_t y = 0; y < H; ++y) put(x, y, border);
    }
    // The last read of the grey pixels is behind, so their memory is released before the commit
    // and not held through it.
    grey.reset();
    img.f_CommitBuffer(std::move(result), UndoOr(UndoText, QStringLiteral("Emboss")));
}

// Takes each pixel apart into hue, saturation and lightness, puts the target's value in place of
// the chosen ones and builds the colour again. If none is chosen the call returns without an undo
// step.
void ImgX_Effects::Colorize(int32_t Color, bool ApplyHue, bool ApplySaturation, bool ApplyLuminance,
                            const QString& UndoText) {
    const QString source = QStringLiteral("ImgX.Effects.Colorize");
    ImgX& img = OwnerWithPicture(GetImgX(), source);
    if (!ApplyHue && !ApplySaturation && !ApplyLuminance) return;
    const int32_t c = img.Support().TranslateColor(uint32_t(Color), 0);
    if (c == -1) img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Bad Color Parameter"));
    // A grey target has neither hue nor saturation: both count as 0.
    float tH = 0, tS = 0, tL = 0;
    // The target's hue goes through the same branches as the hues computed in the walk, so both
    // have to be on one scale: there red is 0, green 2 and blue 4, with values from -1 up to 5.
    ImgXGlobals::RGBtoHSLValues(uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF), tH,
                                tS, tL);

    auto result = CopyResult(img, source);
    const int64_t W = result->Width();
    uint8_t* pixels = result->Pointer();
    // Rounds before narrowing, since a plain cast would cut 254.9 down to 254. The clamp catches
    // float results slightly outside 0 to 1.
    auto toByte = [](float v) { return uint8_t(std::clamp(std::nearbyint(v * 255.0f), 0.0f, 255.0f)); };
    WalkRows(img, source, QStringLiteral("Colorizing image."), result->Height(), W * 3 * 8,
             OnCancel::ReportHundred, [&](int64_t first, int64_t end) {
                 uint8_t* p = pixels + first * W * 3;
                 uint8_t* const stop = pixels + end * W * 3;
                 for (; p < stop; p += 3) {
                     const float r = p[0] / 255.0f, g = p[1] / 255.0f, b = p[2] / 255.0f;
                     const float mn = std::min({r, g, b}), mx = std::max({r, g, b});
                     float L = (mx + mn) / 2;
                     float S, H;
                     // Unequal extremes also keep the divisions below from zero: mx + mn is above
                     // 0, 2 - mx - mn is above 0 in its branch, and d is not 0.
                     if (mx != mn) {
                         if (ApplySaturation)
                             S = tS;
                         else
                             S = L <= 0.5f ? (mx - mn) / (mx + mn) : (mx - mn) / (2 - mx - mn);
                         if (ApplyHue) {
                             H = tH;
                         } else {
                             const float d = mx - mn;
                             // Exact comparison of floats works here because mx is a copy of one
                             // of the three values. On a tie red is taken before green and green
                             // before blue.
                             if (mx == r)
                                 H = (g - b) / d;
                             else if (mx == g)
                                 H = (b - r) / d + 2;
                             else
                                 H = (r - g) / d + 4;
                         }
                     } else {
                         // A grey pixel has no hue of its own: it takes the target's, and stays
                         // grey unless the target's saturation is asked for.
                         H = tH;
                         S = ApplySaturation ? tS : 0.0f;
                     }
                     // Comes after the saturation has been worked out, because that formula needs
                     // the pixel's own lightness and not the target's.
                     if (ApplyLuminance) L = tL;
                     float R, G, B;
                     if (S == 0) {
                         R = G = B = L;
                     } else {
                         // m1 is the smallest and m2 the largest channel of the new colour, with L
                         // halfway between. L 0.4 and S 0.5 give m1 0.2 and m2 0.6. At L 0 or 1
                         // both are equal, so black and white pixels stay as they are unless the
                         // luminance is replaced too.
                         const float m1 = L <= 0.5f ? L * (1 - S) : L - (1 - L) * S;
                         const float m2 = 2 * L - m1;
                         const float d = m2 - m1;
                         // Undoes the hue formula above, one branch per unit of hue: one channel
                         // gets m2, one m1 and the third lies between. With m1 0.2, m2 0.6 and H
                         // 1.5, green is 0.6, blue 0.2 and red 0.2 + 0.4 * 0.5 = 0.4, stored as
                         // 102, 153, 51.
                         if (H < 0)
                             R = m2, G = m1, B = m1 - d * H;
                         else if (H < 1)
                             R = m2, G = m1 + d * H, B = m1;
                         else if (H < 2)
                             R = m1 - d * (H - 2), G = m2, B = m1;
                         else if (H < 3)
                             R = m1, G = m2, B = m1 + d * (H - 2);
                         else if (H < 4)
                             R = m1, G = m1 - d * (H - 4), B = m2;
                         else
                             R = m1 + d * (H - 4), G = m1, B = m2;
                     }
                     // Writing over the source is possible because a pixel's result depends on its
                     // own three bytes alone.
                     p[0] = toByte(R), p[1] = toByte(G), p[2] = toByte(B);
                 }
             });
    img.f_CommitBuffer(std::move(result), UndoOr(UndoText, QStringLiteral("Colorize")));
}
