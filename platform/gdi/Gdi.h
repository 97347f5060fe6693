#pragma once
// Device contexts and drawing, shaped like the Windows drawing calls the program makes.
//
// A DeviceContext holds what the program selects into it (pen, brush, font, bitmap, text and
// background colours, background mode, stretch mode, map mode, polygon fill mode) over a target:
// an image (QImage, Format_RGB32) for canvases and memory bitmaps, or a recording context for
// tests that logs every call with its arguments before drawing on its own image. Handles the
// program passes around are references to our objects: HDC is a DeviceContext*, the GDI objects
// (pens, brushes, fonts, bitmaps, icons, metafiles) are shared objects that live while anyone
// holds them; DeleteObject releases the caller's hold.
//
// Drawing is aliased, with GDI's pixel rules: rectangles exclude their right and bottom edges,
// lines leave out their last pixel, flood fill is 4-connected with exact colour comparison.
// Colours are Windows colour values: red in the lowest byte, then green, then blue.

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class QPainter;
class QPaintDevice;

namespace gdi {

// ---- Colours ----------------------------------------------------------------------------------
using COLORREF = uint32_t;
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
constexpr COLORREF RGB(int r, int g, int b) {
    return COLORREF(uint8_t(r)) | COLORREF(uint8_t(g)) << 8 | COLORREF(uint8_t(b)) << 16;
}
constexpr int GetRValue(COLORREF c) { return int(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return int((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return int((c >> 16) & 0xFF); }
QColor ToQColor(COLORREF c);
COLORREF FromQColor(const QColor& c);
COLORREF FromRgb32(QRgb pixel);

// The fixed system-colour table (indexes COLOR_SCROLLBAR 0 .. COLOR_MENUBAR 30).
inline constexpr int COLOR_WINDOW = 5, COLOR_WINDOWTEXT = 8, COLOR_BTNFACE = 15, COLOR_HIGHLIGHT = 13,
                     COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNTEXT = 18;
COLORREF GetSysColor(int index);  // 0 for an index outside the table
// OLE colour -> colour value: plain values (high byte 0) and PALETTERGB values (0x02) keep their
// low 24 bits; 0x80000000 | index is a system colour. False for anything else.
bool OleTranslateColor(uint32_t oleColor, COLORREF& out);

// ---- Small records ----------------------------------------------------------------------------
struct POINT {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const POINT&) const = default;
};
struct SIZE {
    int32_t cx = 0;
    int32_t cy = 0;
};
struct RECT {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const RECT&) const = default;
};

// ---- Objects ----------------------------------------------------------------------------------
inline constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_NULL = 5, PS_INSIDEFRAME = 6;
inline constexpr int BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1;

// A LOGFONT-like record. Height: negative = character height in pixels, positive = cell height,
// 0 = default. Escapement in tenths of a degree, counter-clockwise. Weight 0..1000 (0 = normal).
struct LogFont {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 1;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    QString lfFaceName;  // at most 31 characters; longer names are cut when the font is made
};
inline constexpr int FW_NORMAL = 400, FW_BOLD = 700;

// The font of ours with the very same metrics as the face (arial, helvetica, times new roman,
// times, courier new, courier: the Liberation families); empty for any other face.
QString MetricTwin(const QString& face);
// The face our fonts use for a Windows face name ("Arial" -> "Liberation Sans", ...).
QString MapFaceName(const QString& face);
// The QFont a LogFont stands for (pixel sizes, aliased rendering).
QFont MakeQFont(const LogFont& lf);

enum class ObjectType { Pen = 1, Brush = 2, Font = 6, Bitmap = 7 };  // OBJ_* numbers

// Base of every selectable object; shared so that a DC can keep what is selected into it alive.
class GdiObject {
public:
    virtual ~GdiObject() = default;
    virtual ObjectType Type() const = 0;
    int selectedCount = 0;  // how many DCs hold it selected (a bitmap is in at most one)
    bool stock = false;     // stock objects are never deleted
};
using HGDIOBJ = std::shared_ptr<GdiObject>;

class PenObject final : public GdiObject {
public:
    PenObject(int s, int w, COLORREF c) : style(s), width(w), color(c) {}
    ObjectType Type() const override { return ObjectType::Pen; }
    int style;
    int width;
    COLORREF color;
};
class BrushObject final : public GdiObject {
public:
    BrushObject(int s, COLORREF c) : style(s), color(c) {}
    ObjectType Type() const override { return ObjectType::Brush; }
    int style;
    COLORREF color;
};
class FontObject final : public GdiObject {
public:
    explicit FontObject(const LogFont& l);
    ObjectType Type() const override { return ObjectType::Font; }
    LogFont logFont;
    QFont font;
};
// A bitmap: pixels in a QImage (Format_RGB32). A monochrome bitmap (what a memory DC holds at
// first, and what a bitmap compatible with it is) stores only black and white.
class BitmapObject final : public GdiObject {
public:
    BitmapObject(int w, int h, bool mono);
    explicit BitmapObject(QImage img);
    ObjectType Type() const override { return ObjectType::Bitmap; }
    QImage image;
    bool monochrome = false;
};
using HPEN = std::shared_ptr<PenObject>;
using HBRUSH = std::shared_ptr<BrushObject>;
using HFONT = std::shared_ptr<FontObject>;
using HBITMAP = std::shared_ptr<BitmapObject>;

HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HFONT CreateFontIndirect(const LogFont& lf);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, bool italic,
                 bool underline, bool strikeOut, const QString& face);
inline constexpr int WHITE_BRUSH = 0, BLACK_BRUSH = 4, NULL_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7,
                     NULL_PEN = 8, SYSTEM_FONT = 13;
HGDIOBJ GetStockObject(int index);
// Releases the caller's hold. False for a null handle and for an object still selected into a
// device context (as GDI refuses to delete it).
bool DeleteObject(const HGDIOBJ& obj);

// Bitmaps. CreateBitmap with 1 bit per pixel makes a monochrome bitmap, else a colour one; all
// start black. CreateDIBSection makes a 24-bit colour bitmap (stored at 32 bits), black.
HBITMAP CreateBitmap(int width, int height, int planes, int bitsPerPixel);
struct DeviceContext;
using HDC = DeviceContext*;
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
HBITMAP CreateDIBSection(HDC hdc, int width, int height);
HBITMAP BitmapFromImage(const QImage& image);  // a colour bitmap holding a copy of the picture

// GetObject on a bitmap.
struct BITMAP {
    int32_t bmType = 0;
    int32_t bmWidth = 0;
    int32_t bmHeight = 0;
    int32_t bmWidthBytes = 0;
    uint16_t bmPlanes = 1;
    uint16_t bmBitsPixel = 0;
};
bool GetObject(const HBITMAP& bitmap, BITMAP& out);
// GetObject on a font.
bool GetObject(const HFONT& font, LogFont& out);

// GetDIBits-like: the bitmap's rows as 24-bit bottom-up DIB rows (blue, green, red), each padded
// to 4 bytes. Returns the number of rows copied; 0 when the range is outside the bitmap.
int GetDIBits24(const HBITMAP& bitmap, int startScan, int scanLines, std::vector<uint8_t>& bits);
// The bitmap's pixels as the imaging library's layout: rows of red, green, blue from the top.
std::vector<uint8_t> BitmapToRGB(const HBITMAP& bitmap);

// ---- Icons, metafiles and pictures ----------------------------------------------------------
// An icon or cursor: a colour image and a monochrome mask (white = transparent).
class IconObject {
public:
    bool isIcon = true;
    int hotspotX = 0;
    int hotspotY = 0;
    HBITMAP mask;
    HBITMAP color;
};
using HICON = std::shared_ptr<IconObject>;
struct ICONINFO {
    bool fIcon = true;
    int32_t xHotspot = 0;
    int32_t yHotspot = 0;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};
HICON CreateIconIndirect(const ICONINFO& info);
bool GetIconInfo(const HICON& icon, ICONINFO& out);
// Draws the icon at its own size: mask AND, then colour XOR, as GDI does.
bool DrawIcon(HDC hdc, int x, int y, const HICON& icon);
inline constexpr int LR_MONOCHROME = 1, LR_COPYDELETEORG = 8;
// CopyImage of a bitmap: a copy at width x height (0 = same), monochrome with LR_MONOCHROME
// (each pixel white when its brightness is at least half, else black).
HBITMAP CopyImage(const HBITMAP& bitmap, int width, int height, int flags);

// A metafile held as its bytes (WMF or EMF); played through the player the imaging library
// registers (the library owns the record parser).
class MetafileObject {
public:
    QByteArray bytes;
    bool enhanced = true;
};
using HENHMETAFILE = std::shared_ptr<MetafileObject>;
using MetafilePlayer =
    std::function<bool(std::span<const uint8_t> bytes, QPainter& painter, const QRectF& target)>;
void SetMetafilePlayer(MetafilePlayer player);
// Plays the metafile stretched into the rectangle (right and bottom exclusive).
bool PlayEnhMetaFile(HDC hdc, const HENHMETAFILE& metafile, const RECT& rect);

// A picture value: what an OLE picture object is to the program. Type 0 none, 1 bitmap,
// 2 metafile, 3 icon, 4 enhanced metafile. Copies share the same handle.
class Picture {
public:
    enum Kind { None = 0, Bitmap = 1, Metafile = 2, Icon = 3, EnhMetafile = 4 };
    Picture() = default;
    static Picture FromBitmap(HBITMAP bitmap);
    static Picture FromIcon(HICON icon);
    static Picture FromMetafile(HENHMETAFILE metafile);  // Metafile or EnhMetafile by its kind

    int Type() const { return kind_; }
    bool IsNothing() const { return kind_ == None; }
    const HBITMAP& BitmapHandle() const { return bitmap_; }
    const HICON& IconHandle() const { return icon_; }
    const HENHMETAFILE& MetafileHandle() const { return metafile_; }
    // Size in pixels (bitmap, icon); 0 x 0 for metafiles and nothing.
    SIZE PixelSize() const;

private:
    Kind kind_ = None;
    HBITMAP bitmap_;
    HICON icon_;
    HENHMETAFILE metafile_;
};

// ---- Device contexts ------------------------------------------------------------------------
inline constexpr int TRANSPARENT = 1, OPAQUE = 2;
inline constexpr int ALTERNATE = 1, WINDING = 2;
inline constexpr int BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4;
inline constexpr int MM_TEXT = 1;
inline constexpr int HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, PLANES = 14, LOGPIXELSX = 88, LOGPIXELSY = 90,
                     PHYSICALWIDTH = 110, PHYSICALHEIGHT = 111, PHYSICALOFFSETX = 112, PHYSICALOFFSETY = 113;

// Where a device context draws. The image target draws on a QImage (an outside canvas, or the
// bitmap selected into a memory DC); a printer target (later) gives a paint device without an
// image, on which raster operations and flood fill are unavailable.
class Target {
public:
    virtual ~Target() = default;
    virtual QImage* Image() = 0;  // nullptr where there are no pixels to reach
    virtual QPaintDevice* Device() = 0;
    virtual bool Monochrome() const { return false; }
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Painting on targets that keep one painter open (a printer): return it; otherwise nullptr
    // and the DC opens a painter on Device() per call.
    virtual QPainter* OpenPainter() { return nullptr; }
    // Device queries the target answers itself (a printer's paper and offsets); false for the
    // rest, which GetDeviceCaps answers from the size and the DC.
    virtual bool DeviceCaps(int index, int& value) const {
        (void)index;
        (void)value;
        return false;
    }
};

// One device context. Owned by whoever made it: CreateCompatibleDC hands out a unique_ptr that
// DeleteDC (or its end of scope) releases; a canvas owns the DC on its own image.
struct DeviceContext {
    DeviceContext();
    virtual ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // A DC drawing on an image owned by someone else (a canvas). The image must outlive the DC
    // and stay Format_RGB32.
    static std::unique_ptr<DeviceContext> ForImage(QImage* image, int dpi = 96);

    // Selected objects (never null: stock objects at first).
    HPEN pen;
    HBRUSH brush;
    HFONT font;
    HBITMAP bitmap;  // memory DCs only
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    int mapMode = MM_TEXT;
    int polyFillMode = ALTERNATE;
    int justifyExtra = 0;
    int justifyBreaks = 0;
    int dpiX = 96;
    int dpiY = 96;
    bool isMemoryDC = false;
    POINT currentPosition;

    Target* target() { return target_.get(); }
    // Logs a drawing call on a recording DC: `line` makes the call's text with its arguments and
    // runs there only, so that drawing on any other DC formats nothing.
    template <class Line>
    void Log(Line&& line) {
        if (records_) Record(std::forward<Line>(line)());
    }

    // Replaces the target (memory DCs when a bitmap is selected; printer DCs).
    void SetTarget(std::unique_ptr<Target> t) { target_ = std::move(t); }

protected:
    // Keeps one logged call; called on a recording DC only.
    virtual void Record(const QString& /*call*/) {}
    bool records_ = false;

private:
    std::unique_ptr<Target> target_;
};

// A device context that logs each call with its arguments, in order, and draws on its own image
// (white at first) so that tests can check pixels too.
struct RecordingDC : DeviceContext {
    explicit RecordingDC(int width = 64, int height = 64);
    QImage image;
    QStringList calls;

protected:
    void Record(const QString& call) override { calls.append(call); }
};

// A memory DC compatible with hdc (or with the screen when hdc is null): 1 x 1 monochrome bitmap
// selected, the resolution of hdc.
std::unique_ptr<DeviceContext> CreateCompatibleDC(HDC hdc);
bool DeleteDC(std::unique_ptr<DeviceContext>& dc);

// Returns the previously selected object of that type; null on failure (a bitmap into a DC
// that is not a memory DC, a bitmap already selected elsewhere, a null object).
HGDIOBJ SelectObject(HDC hdc, const HGDIOBJ& obj);

// Selects an object into a device context for the guard's scope: the object selected before goes
// back when the guard ends, also when an error leaves the scope early. Restore puts it back
// sooner (before the selected object is deleted, or where the order of the calls matters). A
// failed selection leaves the guard empty; it then puts nothing back. The device context must
// outlive the guard, or be restored before it goes.
class SelectedObject {
public:
    SelectedObject(HDC hdc, const HGDIOBJ& obj) : hdc_(hdc), previous_(SelectObject(hdc, obj)) {}
    ~SelectedObject();
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

    // The object selected before; null when the selection failed (or after Restore).
    const HGDIOBJ& Previous() const { return previous_; }
    explicit operator bool() const { return previous_ != nullptr; }
    // Selects the previous object again now; returns what that replaced (null when there was
    // nothing to put back, or the selection failed). Later calls do nothing.
    HGDIOBJ Restore();

private:
    HDC hdc_;
    HGDIOBJ previous_;
};
HGDIOBJ GetCurrentObject(HDC hdc, ObjectType type);

COLORREF SetTextColor(HDC hdc, COLORREF color);  // the previous value (CLR_INVALID on failure)
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);  // previous mode, 0 on failure
int GetBkMode(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int GetDeviceCaps(HDC hdc, int index);

// ---- Pixels and drawing -----------------------------------------------------------------------
COLORREF GetPixel(HDC hdc, int x, int y);              // CLR_INVALID outside the target
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF c);  // the colour set, CLR_INVALID outside
bool MoveToEx(HDC hdc, int x, int y, POINT* previous);
bool LineTo(HDC hdc, int x, int y);
bool Polyline(HDC hdc, const POINT* points, int count);
// count = 3n + 1: n cubic segments sharing end points.
bool PolyBezier(HDC hdc, const POINT* points, int count);
bool Polygon(HDC hdc, const POINT* points, int count);
bool Rectangle(HDC hdc, int left, int top, int right, int bottom);
bool Ellipse(HDC hdc, int left, int top, int right, int bottom);
bool FillRect(HDC hdc, const RECT& rect, const HBRUSH& brush);
inline constexpr int FLOODFILLBORDER = 0, FLOODFILLSURFACE = 1;
// 4-connected scanline fill with the selected brush: border mode fills every pixel reached that
// is not `color`, surface mode every pixel reached that is `color`. Fails when the seed lies
// outside the target, when it already is the border colour (border mode) or is not the surface
// colour (surface mode), and on targets without pixels.
bool ExtFloodFill(HDC hdc, int x, int y, COLORREF color, int type);

// Raster operations (ternary codes of the standard 15).
inline constexpr uint32_t BLACKNESS = 0x00000042, NOTSRCERASE = 0x001100A6, NOTSRCCOPY = 0x00330008,
                          SRCERASE = 0x00440328, DSTINVERT = 0x00550009, PATINVERT = 0x005A0049,
                          SRCINVERT = 0x00660046, SRCAND = 0x008800C6, MERGEPAINT = 0x00BB0226,
                          MERGECOPY = 0x00C000CA, SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086,
                          PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09, WHITENESS = 0x00FF0062;
bool IsKnownRop(uint32_t rop);
bool BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, uint32_t rop);
// Negative widths or heights mirror; the source is scaled by the destination's stretch mode
// (HALFTONE smooth, the others by dropping or repeating pixels).
bool StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, uint32_t rop);
// StretchDIBits from the imaging library's pixel layout (rows of red, green, blue from the top;
// sy counted from the top row).
bool StretchRGB(HDC dst, int x, int y, int w, int h, const uint8_t* rgb, int width, int height, int sx,
                int sy, int sw, int sh, uint32_t rop);
// The same with a whole QImage as the source.
bool StretchImage(HDC dst, int x, int y, int w, int h, const QImage& source, int sx, int sy, int sw, int sh,
                  uint32_t rop);

// ---- Text ---------------------------------------------------------------------------------------
// Text is given as the program's text (QString); ANSI callers convert with Windows-1252 first.
bool TextOut(HDC hdc, int x, int y, const QString& text);
inline constexpr int ETO_OPAQUE = 2, ETO_CLIPPED = 4;
bool ExtTextOut(HDC hdc, int x, int y, int options, const RECT* rect, const QString& text);
bool GetTextExtentPoint32(HDC hdc, const QString& text, SIZE& size);
struct TEXTMETRIC {
    int32_t tmHeight = 0, tmAscent = 0, tmDescent = 0, tmInternalLeading = 0, tmExternalLeading = 0,
            tmAveCharWidth = 0, tmMaxCharWidth = 0, tmWeight = 0;
    uint8_t tmItalic = 0, tmUnderlined = 0, tmStruckOut = 0;
};
bool GetTextMetrics(HDC hdc, TEXTMETRIC& tm);
bool SetTextJustification(HDC hdc, int extra, int breaks);
inline constexpr uint32_t DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2, DT_TOP = 0, DT_SINGLELINE = 0x20,
                          DT_WORDBREAK = 0x10, DT_NOCLIP = 0x100, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800;
// Draws (or with DT_CALCRECT measures, widening or narrowing rect to the text) the text in the
// rectangle; returns the height of the text, 0 on failure.
int DrawTextEx(HDC hdc, const QString& text, RECT& rect, uint32_t format);

// ---- System metrics ----------------------------------------------------------------------------
inline constexpr int SM_CXICON = 11, SM_CYICON = 12, SM_CXCURSOR = 13, SM_CYCURSOR = 14;
int GetSystemMetrics(int index);

}  // namespace gdi
