// Text drawing of the image object.
//
// Into the picture: the text is drawn white on black into a two-colour bitmap only as large as
// its box (5 times larger for single lines, 4 times for bounded text when antialiased), read back
// as pixels, reduced by area averaging (which turns the enlarged hard edges into grey levels),
// turned into a grey mask weighted by the opacity, and the text colour is blended through that
// mask into a 24-bit copy of the picture, which is then installed with an undo text.
// Onto a device context: the Windows-style text calls draw directly in the text colour.

#include "src/imaging/ImgX_Text.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/common/ProgramError.h"
#include "platform/common/WholeCharacters.h"
#include "platform/isource/ISPixelOps.h"
#include "src/imaging/Globals.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Buffer.h"
#include "src/imaging/ImgX_Support.h"

// Measures text and draws it into a picture or onto a device context, from one font description
// that the Let methods change and FontFor turns into a font of a given size. Draw and Render lead
// to f_DrawText, DrawBound and RenderBound to f_DrawBoundText, and both of these branch on whether
// a context was given. Without one, the text goes onto a bitmap, MaskAndBlend makes a new buffer
// from it and f_CommitBuffer installs that. The drawer is created on the first call here and kept
// in pText, so font settings last from call to call.
ImgX_Text& ImgX::Text() {
    if (!pText) pText = std::make_shared<ImgX_Text>(this);
    return *pText;
}

namespace {

const QString kDrawSource = QStringLiteral("ImgX.Text.Draw");
const QString kDrawBoundSource = QStringLiteral("ImgX.Text.DrawBound");
const QString kCalcSource = QStringLiteral("ImgX.Text.CalcTextSize");
const QString kNoImageData = QStringLiteral("No Image Data");
const QString kOutOfMemory = QStringLiteral("Out Of Memory");

constexpr int32_t kErrCreateBitmap = int32_t(0x800402A3);
constexpr int32_t kErrCreateFont = int32_t(0x8004029E);
constexpr int kLineScale = 5;   // enlargement of antialiased single lines
constexpr int kBoundScale = 4;  // enlargement of antialiased bounded text

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t Nearest(double v) { return int32_t(std::nearbyint(v)); }

// The shortened pi is accurate enough for pixels: over a line of 1000 pixels turned by 90 degrees
// the error is about a thousandth of a pixel, which Nearest removes.
double Radians(double degrees) { return degrees * 3.14159 / 180.0; }

// Where the reference point (top-left of the text cell) of a w x h line turned counter-clockwise
// by `tenths` lies inside the turned line's bounding box, and the size of that box.
struct Placement {
    int32_t xOffset = 0, yOffset = 0, width = 0, height = 0;
};

Placement Turned(double w, double h, int32_t tenths) {
    const double a = Radians(tenths / 10.0);
    const double c = std::cos(a), s = std::sin(a);
    // Corners of the cell, y growing downwards: along the baseline (cos, -sin), down the cell
    // (sin, cos).
    const double xs[4] = {0, w * c, h * s, w * c + h * s};
    const double ys[4] = {0, -w * s, h * c, -w * s + h * c};
    Placement p;
    // The reference corner is the origin, so the smallest x and y of the four corners, negated,
    // are its distances from the left and top of the box. A cell of 100 by 20 turned by 900 tenths
    // spans x from 0 to 20 and y from -100 to 0, which gives the offsets 0 and 100 and a box of 20
    // by 100.
    p.xOffset = Nearest(-*std::min_element(xs, xs + 4));
    p.yOffset = Nearest(-*std::min_element(ys, ys + 4));
    p.width = Nearest(std::abs(w * c) + std::abs(h * s));
    p.height = Nearest(std::abs(w * s) + std::abs(h * c));
    return p;
}

// Creates a GDI object or raises the engine error for its failure.
template <class T>
T Made(ImgX& img, T obj, int32_t number, const QString& source) {
    // An empty handle is the sign of failure. The object is passed through, so a creation call can
    // be wrapped where it stands.
    if (!obj) img.f_RaiseError(number, source, ImgXGlobals::ISErrorText(number));
    return obj;
}

// Selects nothing itself: it is given the object that the selection replaced, and null there means
// that the selection failed.
void Selected(ImgX& img, gdi::HGDIOBJ previous, const QString& source) {
    if (!previous)
        img.f_RaiseError(ImgXErr::DeviceContext, source, ImgXGlobals::ISErrorText(ImgXErr::DeviceContext));
}

// A memory device context compatible with the screen, or the engine's device-context error.
std::unique_ptr<gdi::DeviceContext> MemoryDC(ImgX& img, const QString& source) {
    auto dc = gdi::CreateCompatibleDC(img.Support().ScreenDC());
    if (!dc)
        img.f_RaiseError(ImgXErr::DeviceContext, source + QStringLiteral(".CreateCompatibleDC"),
                         ImgXGlobals::ISErrorText(ImgXErr::DeviceContext));
    return dc;
}

// A two-colour bitmap of w x h selected into the memory DC, filled black, black background.
gdi::HBITMAP BlackBitmap(ImgX& img, gdi::HDC dc, int32_t w, int32_t h, const QString& source) {
    // Compatible with the memory context and not with the screen: a new memory context holds a
    // two-colour bitmap, and this one takes over that format. It therefore has to be made before
    // any other bitmap is selected into dc.
    gdi::HBITMAP bitmap = Made(img, gdi::CreateCompatibleBitmap(dc, w, h), kErrCreateBitmap,
                               source + QStringLiteral(".CreateCompatibleBitmap"));
    Selected(img, gdi::SelectObject(dc, bitmap), source + QStringLiteral(".SelectObject(hBitmap)"));
    gdi::HBRUSH black = Made(img, gdi::CreateSolidBrush(0), ImgXErr::DeviceContext,
                             source + QStringLiteral(".CreateSolidBrush"));
    gdi::FillRect(dc, gdi::RECT{0, 0, w, h}, black);
    // FillRect takes the brush as an argument, so it was never selected and can go right away.
    gdi::DeleteObject(black);
    // A new context has a white background colour, and text paints its cells with it. Left white,
    // the cells would count as text in the mask.
    gdi::SetBkColor(dc, 0);
    return bitmap;
}

// Blends `color` through the text bitmap's grey levels (reduced to boxW x boxH when enlarged),
// weighted by the opacity, into a 24-bit copy of the picture at (x, y); returns the copy.
std::unique_ptr<ImgX_Buffer> MaskAndBlend(ImgX& img, const gdi::HBITMAP& textBitmap, bool reduce,
                                          int32_t boxW, int32_t boxH, int32_t x, int32_t y, int32_t opacity,
                                          uint32_t color, const QString& source) {
    // All work goes into this copy, so an error further down leaves the picture as it was; the
    // caller installs the result.
    auto target = img.f_Buffer().Copy(true, 24);
    if (!target || target->IsEmpty()) img.f_RaiseError(ImgXErr::OutOfMemory, source, kOutOfMemory);
    if (boxW < 1 || boxH < 1) return target;  // nothing to draw: the copy stays as it was

    int32_t w = 0, h = 0;
    // w and h come back as the size of the bitmap, which is the enlarged size when the text is
    // antialiased.
    isource::Block rgb = isource::ISHBITMAPToRGB(textBitmap, w, h, img.Support().ScreenDC(), nullptr);
    if (!rgb) img.f_RaiseLibraryError(source + QStringLiteral(".ISHBITMAPToRGB"));
    auto text = std::make_unique<ImgX_Buffer>();
    // Brings the enlarged bitmap down to the box: at five times, 1000 by 150 pixels become 200 by
    // 30, and a pixel half covered by text becomes a middle grey.
    if (reduce) {
        if (!text->Allocate(boxW, boxH, 24))
            img.f_RaiseError(ImgXErr::OutOfMemory, QStringLiteral("ImgX.Text.Draw.GlobalAlloc"),
                             kOutOfMemory);
        if (!isource::ISDecimateRGB(rgb.data(), w, h, text->Pointer(), boxW, boxH))
            img.f_RaiseLibraryError(source + QStringLiteral(".ISDecimateRGB"));
        // The enlarged pixels are done with, 450000 bytes for 1000 by 150, and are freed before
        // the mask is allocated.
        rgb.reset();
    } else {
        text->SetBuffer(std::move(rgb), w, h, 24);
    }
    const int32_t tw = text->Width(), th = text->Height();
    // One byte per pixel, rows without gaps. White text ends up as 255, the background as 0 and
    // averaged edges in between.
    std::vector<uint8_t> mask(size_t(tw) * size_t(th));
    if (!isource::ISRGBToGrayScale8Bit(text->Pointer(), tw, th, mask.data()))
        img.f_RaiseLibraryError(source + QStringLiteral(".ISRGBToGrayScale8Bit"));
    const float weight = float(opacity) / 100.0f;
    // The callers have limited the opacity to 0 to 100, so the product stays within a byte. At 50
    // percent 255 becomes 127.5, rounded to 128; at 0 the whole mask is zero and the text does not
    // show.
    for (uint8_t& m : mask) m = uint8_t(std::nearbyint(float(m) * weight));
    // The shape now lives in the mask, so the same buffer is reused as a plain area of the text
    // colour. Filling it before the grey conversion would lose the text.
    text->Fill(color);

    img.f_StartProgress(kDrawSource, QStringLiteral("Drawing text."));
    if (!isource::ISAlphaBlendRGB(target->Pointer(), target->Width(), target->Height(), text->Pointer(), tw,
                                  th, mask.data(), x, y))
        img.f_RaiseLibraryError(source + QStringLiteral(".ISAlphaBlendRGB"));
    img.f_EndProgress();
    return target;
}

}  // namespace

ImgX_Text::ImgX_Text(ImgX* owner) : owner_(owner) {
    logFont_.lfWeight = 0;
    logFont_.lfCharSet = 1;
}

ImgX& ImgX_Text::Owner(const QString& source) const {
    // Thrown directly, because f_RaiseError belongs to the image that is absent here.
    if (!owner_) throw ProgramError(ErrNo::InvalidCall, kNoImageData, source);
    return *owner_;
}

// ---- Font description ------------------------------------------------------------------------------

void ImgX_Text::LetAngle(float Degrees) {
    // Rounds to tenths of a degree first and then removes full turns, so 359.96 becomes 3600 and
    // then 0. fmod keeps the sign of its argument, hence the correction below: -90 gives -900 and
    // then 2700. The stored value is always from 0 to 3599.
    int32_t tenths = int32_t(std::fmod(std::nearbyint(double(Degrees) * 10.0), 3600.0));
    if (tenths < 0) tenths += 3600;
    logFont_.lfEscapement = logFont_.lfOrientation = tenths;
}

// Weights are stored a hundred times larger than callers see them: 700 reads back as 7.
int32_t ImgX_Text::Weight() const { return Nearest(logFont_.lfWeight / 100.0); }

void ImgX_Text::LetWeight(int32_t NewWeight) {
    // Refused before anything is stored, so a bad value leaves the earlier weight in place.
    if (NewWeight < 0 || NewWeight > 9)
        throw ProgramError(ErrNo::InvalidCall, QStringLiteral("Invalid value for Weight"),
                           QStringLiteral("ImgX_Font.Weight"));
    logFont_.lfWeight = NewWeight * 100;
}

// A LOGFONT face name has room for 32 characters including the closing zero, which leaves 31.
void ImgX_Text::LetFace(const QString& NewFace) { logFont_.lfFaceName = common::LeftWhole(NewFace, 31); }

gdi::LogFont ImgX_Text::FontFor(gdi::HDC hdc, double points) const {
    // Works on a copy, so the stored description never takes on the size or resolution of one
    // device.
    gdi::LogFont lf = logFont_;
    lf.lfWidth = 0;
    lf.lfOrientation = lf.lfEscapement;
    // A point is 1/72 inch: 12 points at 96 dots per inch give 16 pixels. The value is positive,
    // which GDI reads as the height of the whole cell and not of the characters alone.
    lf.lfHeight = Nearest(points / 72.0 * gdi::GetDeviceCaps(hdc, gdi::LOGPIXELSY));
    return lf;
}

// ---- Measuring -------------------------------------------------------------------------------------

void ImgX_Text::f_MeasureText(const QString& text, float points, gdi::RECT& rect) {
    ImgX& img = Owner(kCalcSource);
    auto dc = MemoryDC(img, kCalcSource);
    gdi::HFONT font = Made(img, gdi::CreateFontIndirect(FontFor(dc.get(), points)), kErrCreateFont,
                           kCalcSource + QStringLiteral(".CreateFontIndirect"));
    gdi::SelectedObject selectedFont(dc.get(), font);
    Selected(img, selectedFont.Previous(), kCalcSource + QStringLiteral(".SelectObject(hFont)"));
    const int oldMap = gdi::SetMapMode(dc.get(), gdi::MM_TEXT);
    // DT_CALCRECT makes the call compute the rectangle without drawing, and DT_NOPREFIX keeps an
    // ampersand as an ordinary character.
    uint32_t format = gdi::DT_CALCRECT | gdi::DT_NOPREFIX | gdi::DT_NOCLIP;
    if (rect.right > 0) format |= gdi::DT_WORDBREAK;
    gdi::DrawTextEx(dc.get(), text, rect, format);
    gdi::SetMapMode(dc.get(), oldMap);
    // GDI does not delete an object properly while it is selected, so the font is taken out of the
    // context first. The drawing methods keep the same order.
    selectedFont.Restore();
    gdi::DeleteObject(font);
    gdi::DeleteDC(dc);
}

void ImgX_Text::MeasuredSize(const QString& text, float points, int32_t width, int32_t& w, int32_t& h) {
    // Antialiased text is measured at the enlarged size in which single lines are painted, because
    // font sizes are rounded to whole pixels and do not scale exactly. The wrapping width grows by
    // the same factor; a measured width of 503 comes back as 100.6 and so 101.
    const int scale = antialias_ ? kLineScale : 1;
    gdi::RECT rect{0, 0, width * scale, 0};
    f_MeasureText(text, points * float(scale), rect);
    w = rect.right - rect.left;
    h = rect.bottom - rect.top;
    if (antialias_) {
        w = Nearest(w / double(kLineScale));
        h = Nearest(h / double(kLineScale));
    }
}

void ImgX_Text::CalcTextSize(const QString& Text, float Points, int32_t& W, int32_t& H) {
    // W is the wrapping width on entry, with 0 for none, and the measured width on return; H is
    // only written.
    if (W < 0)
        throw ProgramError(ErrNo::InvalidCall, QStringLiteral("Invalid Width Parameter."), kCalcSource);
    if (Points <= 0)
        throw ProgramError(ErrNo::InvalidCall, QStringLiteral("Invalid Points Parameter."), kCalcSource);
    if (Text.isEmpty()) {
        W = H = 0;
        return;
    }
    // The angle counts only for text without a wrapping width. This is settled while W still holds
    // the caller's value, since W is overwritten below.
    const bool rotated = W == 0 && logFont_.lfEscapement != 0;
    int32_t w = 0, h = 0;
    MeasuredSize(Text, Points, W, w, h);
    if (rotated) {
        const Placement p = Turned(w, h, logFont_.lfEscapement);
        W = p.width;
        H = p.height;
    } else {
        W = w;
        H = h;
    }
}

// ---- Single lines -----------------------------------------------------------------------------------

void ImgX_Text::Draw(int32_t X, int32_t Y, const QString& Text, float Points, uint32_t Color, int32_t Opacity,
                     const QString& UndoText) {
    // The line is measured unturned and its turned bounding box computed from that, so that the
    // box holds the whole turned line.
    int32_t w = 0, h = 0;
    if (Points <= 0)
        throw ProgramError(ErrNo::InvalidCall, QStringLiteral("Invalid Points Parameter."), kCalcSource);
    if (!Text.isEmpty()) MeasuredSize(Text, Points, 0, w, h);
    // Without a turn the box is the measured size and the text starts in its corner.
    Placement p{0, 0, w, h};
    if (logFont_.lfEscapement != 0) p = Turned(w, h, logFont_.lfEscapement);
    // X and Y name the top-left of the bounding box, and the offsets place the reference point
    // inside it. The 100 by 20 line turned by 90 degrees and drawn at (50, 50) has its reference
    // point at (50, 150).
    f_DrawText(nullptr, Text, X, Y, Points, Color, Opacity, UndoText, p.xOffset, p.yOffset, p.width,
               p.height);
}

void ImgX_Text::Render(gdi::HDC hdc, int32_t X, int32_t Y, const QString& Text, float Points,
                       uint32_t Color) {
    if (!hdc) {
        // No device context: nothing to draw on (and never the picture).
        ImgX& img = Owner(kDrawSource);
        // An empty picture is reported here just as f_DrawText would report it; otherwise the call
        // ends without effect.
        if (img.f_Buffer().IsEmpty()) img.f_RaiseError(ErrNo::InvalidCall, kDrawSource, kNoImageData);
        return;
    }
    // Moves the point so that the box of the turned line starts at X, Y, as it does in Draw. This
    // has to happen here, because f_DrawText does not use its offsets and box size when it draws
    // on a device context. The zero rectangle asks for a measurement without wrapping.
    if (logFont_.lfEscapement != 0) {
        gdi::RECT rect{0, 0, 0, 0};
        f_MeasureText(Text, Points, rect);
        const Placement p = Turned(rect.right - rect.left, rect.bottom - rect.top, logFont_.lfEscapement);
        X += p.xOffset;
        Y += p.yOffset;
    }
    f_DrawText(hdc, Text, X, Y, Points, Color, 100, QString(), 0, 0, 0, 0);
}

void ImgX_Text::f_DrawText(gdi::HDC hdc, const QString& text, int32_t x, int32_t y, float points,
                           uint32_t color, int32_t opacity, const QString& undoText, int32_t xOffset,
                           int32_t yOffset, int32_t boxWidth, int32_t boxHeight) {
    const QString& source = kDrawSource;
    ImgX& img = Owner(source);
    // An opacity out of range is pulled to the nearest limit instead of raising an error, and
    // MaskAndBlend counts on that range.
    opacity = std::clamp(opacity, 0, 100);
    // A picture is required even when the text goes to a device context.
    if (img.f_Buffer().IsEmpty()) img.f_RaiseError(ErrNo::InvalidCall, source, kNoImageData);
    const int32_t translated = img.Support().TranslateColor(color, 0);
    if (translated == -1)
        img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid Color Parameter"));

    if (hdc) {
        gdi::HFONT font = Made(img, gdi::CreateFontIndirect(FontFor(hdc, points)), kErrCreateFont,
                               source + QStringLiteral(".CreateFontIndirect"));
        gdi::SelectedObject selectedFont(hdc, font);
        Selected(img, selectedFont.Previous(), source + QStringLiteral(".SelectObject(hFont)"));
        // The context belongs to the caller, so the mapping mode, the text colour and the font are
        // all put back before this branch returns.
        const int oldMap = gdi::SetMapMode(hdc, gdi::MM_TEXT);
        const gdi::COLORREF oldColor = gdi::SetTextColor(hdc, gdi::COLORREF(translated));
        gdi::TextOut(hdc, x, y, text);
        gdi::SetMapMode(hdc, oldMap);
        gdi::SetTextColor(hdc, oldColor);
        selectedFont.Restore();
        gdi::DeleteObject(font);
        return;
    }

    const int scale = antialias_ ? kLineScale : 1;
    auto dc = MemoryDC(img, source);
    // Bitmap, font and text position are enlarged by the same factor, so that the reduction brings
    // them back in step: a box of 200 by 30 is painted as 1000 by 150.
    const gdi::HBITMAP bitmap = BlackBitmap(img, dc.get(), boxWidth * scale, boxHeight * scale, source);
    gdi::HFONT font = Made(img, gdi::CreateFontIndirect(FontFor(dc.get(), double(points) * scale)),
                           kErrCreateFont, source + QStringLiteral(".CreateFontIndirect"));
    gdi::SelectedObject selectedFont(dc.get(), font);
    Selected(img, selectedFont.Previous(), source + QStringLiteral(".SelectObject(hFont)"));
    const int oldMap = gdi::SetMapMode(dc.get(), gdi::MM_TEXT);
    // White whatever colour was asked for, because brightness becomes coverage in the mask; the
    // translated colour enters only in MaskAndBlend.
    const gdi::COLORREF oldColor = gdi::SetTextColor(dc.get(), 0xFFFFFF);
    gdi::TextOut(dc.get(), xOffset * scale, yOffset * scale, text);
    gdi::SetMapMode(dc.get(), oldMap);
    gdi::SetTextColor(dc.get(), oldColor);
    selectedFont.Restore();
    gdi::DeleteObject(font);

    // x, y and the box size are passed unscaled, in pixels of the picture.
    auto result = MaskAndBlend(img, bitmap, antialias_, boxWidth, boxHeight, x, y, opacity,
                               uint32_t(translated), source);
    gdi::DeleteDC(dc);
    // Comes last, so the picture is replaced only by a finished result.
    img.f_CommitBuffer(std::move(result), undoText.isEmpty() ? QStringLiteral("Draw Text") : undoText);
}

// ---- Bounded text ----------------------------------------------------------------------------------

void ImgX_Text::DrawBound(int32_t X, int32_t Y, int32_t W, int32_t H, const QString& Text, float Points,
                          uint32_t Color, int32_t Alignment, int32_t Opacity, const QString& UndoText) {
    // Position and size become edges. An H of 0 or less puts the bottom at or above the top, which
    // f_DrawBoundText takes as an open height.
    f_DrawBoundText(nullptr, Text, gdi::RECT{X, Y, X + W, Y + H}, Points, Alignment, Color, Opacity,
                    UndoText);
}

void ImgX_Text::RenderBound(gdi::HDC hdc, int32_t X, int32_t Y, int32_t W, int32_t H, const QString& Text,
                            float Points, uint32_t Color, int32_t Alignment) {
    if (!hdc) {
        // No device context: nothing to draw on (and never the picture).
        ImgX& img = Owner(kDrawBoundSource);
        if (img.f_Buffer().IsEmpty()) img.f_RaiseError(ErrNo::InvalidCall, kDrawBoundSource, kNoImageData);
        return;
    }
    // Opacity and undo text only fill the parameter list: the device context branch uses neither.
    f_DrawBoundText(hdc, Text, gdi::RECT{X, Y, X + W, Y + H}, Points, Alignment, Color, 100, QString());
}

void ImgX_Text::f_DrawBoundText(gdi::HDC hdc, const QString& text, gdi::RECT rect, float points,
                                int32_t alignment, uint32_t color, int32_t opacity, const QString& undoText) {
    const QString& source = kDrawBoundSource;
    ImgX& img = Owner(source);
    opacity = std::clamp(opacity, 0, 100);
    if (img.f_Buffer().IsEmpty()) img.f_RaiseError(ErrNo::InvalidCall, source, kNoImageData);
    const int32_t translated = img.Support().TranslateColor(color, 0);
    if (translated == -1)
        img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid Color Parameter"));

    // Justified text gets no flag of its own. f_JustifyLines does not see this format, which then
    // serves only to measure an open height.
    uint32_t format = gdi::DT_WORDBREAK | gdi::DT_NOPREFIX;
    if (alignment == ixtaCenter)
        format |= gdi::DT_CENTER;
    else if (alignment == ixtaRight)
        format |= gdi::DT_RIGHT;

    if (hdc) {
        gdi::HFONT font = Made(img, gdi::CreateFontIndirect(FontFor(hdc, points)), kErrCreateFont,
                               source + QStringLiteral(".CreateFontIndirect"));
        gdi::SelectedObject selectedFont(hdc, font);
        Selected(img, selectedFont.Previous(), source + QStringLiteral(".SelectObject(hFont)"));
        // With an open height there is no bottom edge to clip against, so clipping is turned off.
        if (rect.bottom <= rect.top) format |= gdi::DT_NOCLIP;
        const int oldMap = gdi::SetMapMode(hdc, gdi::MM_TEXT);
        const gdi::COLORREF oldColor = gdi::SetTextColor(hdc, gdi::COLORREF(translated));
        if (alignment == ixtaJustify) {
            // f_JustifyLines stops at the bottom edge and would draw nothing with an open height,
            // so the height of the picture serves as the limit.
            if (rect.bottom <= rect.top) rect.bottom = img.Height();
            f_JustifyLines(hdc, text, rect);
        } else {
            // Measured on a copy, because DT_CALCRECT overwrites its rectangle. A word too long
            // for the width widens the result, and the right edge follows so that the word is not
            // cut: with an edge at 100 and a word reaching 130, the text is drawn up to 130.
            gdi::RECT measured = rect;
            gdi::DrawTextEx(hdc, text, measured, format | gdi::DT_CALCRECT);
            if (measured.right > rect.right) rect.right = measured.right;
            gdi::DrawTextEx(hdc, text, rect, format);
        }
        gdi::SetMapMode(hdc, oldMap);
        gdi::SetTextColor(hdc, oldColor);
        selectedFont.Restore();
        gdi::DeleteObject(font);
        return;
    }

    const int scale = antialias_ ? kBoundScale : 1;
    auto dc = MemoryDC(img, source);
    gdi::LogFont lf = FontFor(dc.get(), points);
    // The rounded height is multiplied, not the points, so the enlarged font is an exact multiple
    // of the plain one: 10 points at 96 dots per inch are 13 pixels and give 52, where 40 points
    // would give 53.
    lf.lfHeight *= scale;
    gdi::HFONT font = Made(img, gdi::CreateFontIndirect(lf), kErrCreateFont,
                           source + QStringLiteral(".CreateFontIndirect"));
    gdi::SelectedObject selectedFont(dc.get(), font);
    Selected(img, selectedFont.Previous(), source + QStringLiteral(".SelectObject(hFont)"));
    const int32_t rectW = rect.right - rect.left, rectH = rect.bottom - rect.top;
    gdi::RECT work{0, 0, rectW * scale, rectH * scale};
    // An open height is filled in by measuring, which needs the font already selected in the
    // context.
    if (rectH <= 0) {
        work.bottom = 0;
        gdi::DrawTextEx(dc.get(), text, work, format | gdi::DT_CALCRECT);
    }
    // Made only now, because its size may come from that measurement.
    const gdi::HBITMAP bitmap = BlackBitmap(img, dc.get(), work.right, work.bottom, source);
    const int oldMap = gdi::SetMapMode(dc.get(), gdi::MM_TEXT);
    const gdi::COLORREF oldColor = gdi::SetTextColor(dc.get(), 0xFFFFFF);
    if (alignment == ixtaJustify)
        f_JustifyLines(dc.get(), text, work);
    else
        gdi::DrawTextEx(dc.get(), text, work, format);
    gdi::SetMapMode(dc.get(), oldMap);
    gdi::SetTextColor(dc.get(), oldColor);
    selectedFont.Restore();
    gdi::DeleteObject(font);

    // Back to picture pixels from the rectangle actually used: 800 by 240 at four times gives a
    // box of 200 by 60.
    const int32_t boxW = Nearest(work.right / double(scale)), boxH = Nearest(work.bottom / double(scale));
    auto result = MaskAndBlend(img, bitmap, antialias_, boxW, boxH, rect.left, rect.top, opacity,
                               uint32_t(translated), source);
    gdi::DeleteDC(dc);
    img.f_CommitBuffer(std::move(result), undoText.isEmpty() ? QStringLiteral("Draw Bound Text") : undoText);
}

void ImgX_Text::f_JustifyLines(gdi::HDC hdc, const QString& text, const gdi::RECT& rect) {
    // Paragraphs end at carriage returns; a tab counts as two spaces; a line feed stays in the
    // text (so after CR LF the next paragraph begins with it).
    QStringList paragraphs;
    QString current;
    for (QChar ch : text) {
        if (ch.unicode() == 13) {
            paragraphs << current;
            current.clear();
        } else if (ch.unicode() == 9) {
            // The two spaces become breaks between words later, so they can stretch like other
            // spaces.
            current += QStringLiteral("  ");
        } else {
            current += ch;
        }
    }
    // Adds the text after the last carriage return even when it is empty, so the list holds at
    // least one paragraph.
    paragraphs << current;

    const int32_t available = rect.right - rect.left;
    int32_t y = rect.top;
    for (const QString& paragraph : paragraphs) {
        // An empty paragraph is given a single space, so that measuring yields a line height and y
        // moves down. Splitting keeps empty words between neighbouring spaces, and joining with
        // one space restores them: "a", "" and "b" become "a", two spaces and "b" again.
        const QStringList words =
            paragraph.isEmpty() ? QStringList{QStringLiteral(" ")} : paragraph.split(QLatin1Char(' '));
        qsizetype next = 0;
        while (next < words.size()) {
            // No line starts below the rectangle.
            if (y >= rect.bottom) return;
            QString line = words[next];
            gdi::SIZE size;
            gdi::GetTextExtentPoint32(hdc, line, size);
            // The first word is taken without a width test. A word wider than the rectangle thus
            // gets a line of its own, and next moves on by at least one each time, which ends the
            // loop.
            int32_t count = 1;
            while (next + count < words.size()) {
                const QString candidate = line + QLatin1Char(' ') + words[next + count];
                gdi::SIZE candidateSize;
                gdi::GetTextExtentPoint32(hdc, candidate, candidateSize);
                // Adds words as long as the joined line fits. The whole candidate is measured each
                // time, and line and size keep the last one that fitted.
                if (candidateSize.cx > available) break;
                line = candidate;
                size = candidateSize;
                ++count;
            }
            // The spare width is shared among the count - 1 spaces of the line: with 300 pixels
            // available, a line of four words 270 wide spreads 30 pixels over three spaces, 10
            // each.
            next += count;
            // The last line of a paragraph and a line of one word stay left-aligned.
            if (next < words.size() && count > 1)
                gdi::SetTextJustification(hdc, std::max(0, available - size.cx), count - 1);
            // Clipped to the rectangle, as a line that starts above the bottom edge may reach
            // beyond it.
            gdi::ExtTextOut(hdc, rect.left, y, gdi::ETO_CLIPPED, &rect, line);
            y += size.cy;
            // The extra space has to be taken back after each line: it stays set in the context
            // and would otherwise enter the measuring of the next line, and the caller's later
            // text as well.
            gdi::SetTextJustification(hdc, 0, count);
        }
    }
}
