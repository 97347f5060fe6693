/*
 * Implements a GDI-style drawing interface on top of Qt. Pens, brushes, fonts and bitmaps are
 * shared objects, and a device context holds the selected ones together with a target to draw on.
 * A drawing call checks the context, logs itself, and then either writes 32-bit pixels straight
 * into the target's image or goes through a painter, which is also the way for devices that have
 * no pixels. Monochrome bitmaps are stored as 32-bit images too, so drawing on one ends by forcing
 * its pixels back to black or white. Block transfers all meet in StretchFrom, which prepares the
 * source, and mostly end in Composite, which applies the raster operation.
 */
#include "platform/gdi/Gdi.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/common/WholeCharacters.h"
#include "platform/gdi/GdiPainter.h"
#include "platform/gdi/PixelImage.h"
#include "platform/tuning/PixelMemory.h"

namespace gdi {

// Turns a 32-bit image into pure black and white, in place. The weights add up to 100, so white
// stays at 255; pure green gives 255 * 59 / 100 = 150 and turns white, pure red gives 76 and turns
// black. Pixels that are already black or white keep their value, so running it again after each
// drawing call changes nothing else. The image must have 32 bits per pixel because rows are read
// as QRgb.
void internal::Threshold(QImage& img) {
    for (int y = 0; y < img.height(); ++y) {
        QRgb* p = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int lum = (qRed(p[x]) * 30 + qGreen(p[x]) * 59 + qBlue(p[x]) * 11) / 100;
            p[x] = lum >= 128 ? 0xFFFFFFFF : 0xFF000000;
        }
    }
}

// ---- Colours ----------------------------------------------------------------------------------

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
// A COLORREF has no alpha, so the alpha of the QColor is dropped.
COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
COLORREF FromRgb32(QRgb p) { return RGB(qRed(p), qGreen(p), qBlue(p)); }
// COLORREF keeps red in the low byte while QRgb keeps it in the third, so the channels must be
// taken apart: 0x0000FF (red) becomes 0xFFFF0000. The result is always opaque.
static QRgb ToRgb32(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

namespace {
// The classic Windows colour scheme, fixed so that drawing never depends on the desktop.
constexpr COLORREF kSysColors[] = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240), RGB(192, 192, 192), RGB(49, 106, 197),
    RGB(212, 208, 200)};
constexpr int kSysColorCount = int(sizeof(kSysColors) / sizeof(kSysColors[0]));
}  // namespace

// An index outside the table gives 0, which is also the value of black, so a caller can't tell the
// two apart. OleTranslateColor checks the range itself for that reason and reports failure.
COLORREF GetSysColor(int index) {
    if (index < 0 || index >= kSysColorCount) return 0;
    return kSysColors[index];
}

// The top byte says how to read the value: 0x00 and 0x02 carry a colour in the low 24 bits, 0x80
// carries an index into the system colours. For example 0x80000005 gives entry 5, RGB(255, 255,
// 255). On failure out is left untouched.
bool OleTranslateColor(uint32_t ole, COLORREF& out) {
    switch (ole >> 24) {
        case 0x00:
        case 0x02:
            out = ole & 0xFFFFFF;
            return true;
        case 0x80: {
            uint32_t index = ole & 0xFFFFFF;
            if (index >= uint32_t(kSysColorCount)) return false;
            out = kSysColors[index];
            return true;
        }
        default:
            return false;
    }
}

// ---- Fonts ----------------------------------------------------------------------------------------

QString MetricTwin(const QString& face) {
    static const struct {
        const char* face;
        const char* twin;
    } twins[] = {{"arial", "Liberation Sans"},
                 {"helvetica", "Liberation Sans"},
                 {"times new roman", "Liberation Serif"},
                 {"times", "Liberation Serif"},
                 {"courier new", "Liberation Mono"},
                 {"courier", "Liberation Mono"}};
    // The whole name must match, apart from case and outer spaces: " Arial " finds its twin,
    // "Arial Narrow" does not. An empty result means there is no twin.
    const QString l = face.trimmed().toLower();
    for (const auto& t : twins)
        if (l == QLatin1String(t.face)) return QLatin1String(t.twin);
    return QString();
}

QString MapFaceName(const QString& face) {
    // The name is cut before it is trimmed, so a space left at the end by the cut goes too and
    // can't spoil the lookups below.
    const QString f = common::LeftWhole(face, 31).trimmed();
    const QString twin = MetricTwin(f);
    if (!twin.isEmpty()) return twin;
    // Stand-ins with other metrics.
    const QString l = f.toLower();
    if (l.isEmpty() || l == "ms sans serif" || l == "system") return QStringLiteral("Liberation Sans");
    if (l == "fixedsys") return QStringLiteral("Liberation Mono");
    // Any other name is handed to Qt as given, which then looks for the closest font itself.
    return f;
}

// Builds the Qt font in a fixed order: face and style first, then the size, then the width,
// because each later step measures the font as set up so far. Escapement and orientation are not
// applied to the QFont.
QFont MakeQFont(const LogFont& lf) {
    QFont font(MapFaceName(lf.lfFaceName));
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
    font.setHintingPreference(QFont::PreferFullHinting);
    // Zero or less stands for "no preference" and becomes normal weight; everything else is held
    // to 1 to 1000, the range Qt accepts.
    int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp(lf.lfWeight, 1, 1000);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    // A negative height is the em size itself, so -12 simply becomes 12 pixels. Only zero and
    // positive heights need measuring.
    if (lf.lfHeight < 0) {
        font.setPixelSize(std::max(1, -lf.lfHeight));
    } else {
        // A positive height is the cell height (ascent + descent): scale the em size to it.
        const int cell = lf.lfHeight == 0 ? 16 : lf.lfHeight;
        // The font is first set to the cell height as a trial size and measured. If a 16 pixel
        // font measures 18, the em size becomes 16 * 16 / 18 = 14.2, rounded to 14. Height 0 is
        // treated as a cell of 16.
        font.setPixelSize(cell);
        const int measured = QFontMetrics(font).height();
        if (measured > 0 && measured != cell)
            font.setPixelSize(std::max(1, int(std::lrint(double(cell) * cell / measured))));
    }
    // The stretch is a percentage of the natural average width at the final size: a wanted width
    // of 8 against a natural 7 gives 114. Zero or a negative width keeps the font's own
    // proportions.
    if (lf.lfWidth > 0) {
        const int natural = QFontMetrics(font).averageCharWidth();
        if (natural > 0) font.setStretch(std::clamp(lf.lfWidth * 100 / natural, 1, 4000));
    }
    return font;
}

// The stored description keeps the requested face, cut to 31, and not the substitute chosen by
// MapFaceName, so GetObject hands back what was asked for.
FontObject::FontObject(const LogFont& l) : logFont(l) {
    logFont.lfFaceName = common::LeftWhole(logFont.lfFaceName, 31);
    font = MakeQFont(logFont);
}

// Makes a 32-bit image on memory from pixel_memory. QImage doesn't own such a buffer, so the
// cleanup function passed along releases it when the last image sharing it goes away. Sizes below
// 1 are raised to 1, and a failed allocation gives a null image.
QImage NewRgb32Image(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    const qsizetype rowBytes = qsizetype(width) * 4;
    void* memory = pixel_memory::Allocate(size_t(rowBytes) * size_t(height), false);
    if (!memory) return QImage();
    return QImage(
        static_cast<uchar*>(memory), width, height, rowBytes, QImage::Format_RGB32,
        [](void* p) { pixel_memory::Release(p); }, memory);
}

// The monochrome flag is only a mark on the bitmap; the pixels have 32 bits either way. A width or
// height of 0 still yields a one-pixel side.
BitmapObject::BitmapObject(int w, int h, bool mono) : image(NewRgb32Image(w, h)), monochrome(mono) {
    image.fill(Qt::black);
}
// Every bitmap ends up in Format_RGB32, since the pixel loops here cast scan lines to QRgb. The
// monochrome flag is not set by this constructor, so callers that need it set it afterwards.
BitmapObject::BitmapObject(QImage img) : image(std::move(img)) {
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
}

// ---- Objects --------------------------------------------------------------------------------------

HPEN CreatePen(int style, int width, COLORREF color) {
    // Styles outside the known range give no pen. A negative width becomes 0, which draws one
    // pixel wide like width 1. The top byte of the colour is cleared so that only red, green and
    // blue are stored.
    if (style < 0 || style > PS_INSIDEFRAME) return nullptr;
    return std::make_shared<PenObject>(style, std::max(width, 0), color & 0xFFFFFF);
}
HBRUSH CreateSolidBrush(COLORREF color) { return std::make_shared<BrushObject>(BS_SOLID, color & 0xFFFFFF); }
HFONT CreateFontIndirect(const LogFont& lf) { return std::make_shared<FontObject>(lf); }
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, bool italic,
                 bool underline, bool strikeOut, const QString& face) {
    LogFont lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfFaceName = face;
    return CreateFontIndirect(lf);
}

// The table is built on the first call and kept, so each index returns the same shared object
// every time. Indexes that were never filled in return null, as do those out of range.
HGDIOBJ GetStockObject(int index) {
    static std::vector<HGDIOBJ> stock = [] {
        // The table ends at SYSTEM_FONT, so every index assigned below must not exceed it.
        std::vector<HGDIOBJ> v(SYSTEM_FONT + 1);
        v[WHITE_BRUSH] = std::make_shared<BrushObject>(BS_SOLID, RGB(255, 255, 255));
        v[1] = std::make_shared<BrushObject>(BS_SOLID, RGB(192, 192, 192));
        v[2] = std::make_shared<BrushObject>(BS_SOLID, RGB(128, 128, 128));
        v[3] = std::make_shared<BrushObject>(BS_SOLID, RGB(64, 64, 64));
        v[BLACK_BRUSH] = std::make_shared<BrushObject>(BS_SOLID, 0);
        v[NULL_BRUSH] = std::make_shared<BrushObject>(BS_NULL, 0);
        v[WHITE_PEN] = std::make_shared<PenObject>(PS_SOLID, 0, RGB(255, 255, 255));
        v[BLACK_PEN] = std::make_shared<PenObject>(PS_SOLID, 0, 0);
        v[NULL_PEN] = std::make_shared<PenObject>(PS_NULL, 0, 0);
        LogFont lf;
        lf.lfHeight = 16;
        lf.lfWeight = FW_BOLD;
        v[SYSTEM_FONT] = std::make_shared<FontObject>(lf);
        // The stock mark makes DeleteObject report success for these objects whether or not they
        // are selected. Empty slots are passed over.
        for (auto& o : v)
            if (o) o->stock = true;
        return v;
    }();
    if (index < 0 || index >= int(stock.size())) return nullptr;
    return stock[size_t(index)];
}

// Frees nothing itself: the memory goes with the last shared pointer, and the caller's handle
// stays as it was. The result only tells whether deletion is allowed, which is refused for null
// and for an object still selected in a device context.
bool DeleteObject(const HGDIOBJ& obj) {
    if (!obj) return false;
    if (obj->stock) return true;
    return obj->selectedCount == 0;
}

HBITMAP CreateBitmap(int width, int height, int planes, int bitsPerPixel) {
    // The product is taken in 64 bits so that it can't overflow before the comparison. The limit
    // of 2^28 pixels is met exactly by 16384 x 16384, which is 1 GB at four bytes a pixel.
    if (width < 0 || height < 0 || int64_t(width) * height > (int64_t(1) << 28)) return nullptr;
    // Only one plane of one bit makes a monochrome bitmap; any other combination gets full 32-bit
    // colour.
    const bool mono = planes * bitsPerPixel == 1;
    return std::make_shared<BitmapObject>(width, height, mono);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    if (!hdc || width < 0 || height < 0 || int64_t(width) * height > (int64_t(1) << 28)) return nullptr;
    // A new memory DC holds a monochrome bitmap, so a bitmap compatible with it has two colours.
    const bool mono = hdc->isMemoryDC && hdc->bitmap && hdc->bitmap->monochrome;
    return std::make_shared<BitmapObject>(width, height, mono);
}

HBITMAP CreateDIBSection(HDC, int width, int height) {
    // Unlike CreateBitmap, an empty size is refused here rather than raised to one pixel.
    if (width <= 0 || height <= 0 || int64_t(width) * height > (int64_t(1) << 28)) return nullptr;
    return std::make_shared<BitmapObject>(width, height, false);
}

HBITMAP BitmapFromImage(const QImage& image) {
    if (image.isNull()) return nullptr;
    // If the image already has the right format, the bitmap shares its pixels until one side is
    // written to; Qt then makes the copy.
    return std::make_shared<BitmapObject>(image.convertToFormat(QImage::Format_RGB32));
}

bool GetObject(const HBITMAP& bitmap, BITMAP& out) {
    if (!bitmap) return false;
    out.bmType = 0;
    out.bmWidth = bitmap->image.width();
    out.bmHeight = bitmap->image.height();
    out.bmPlanes = 1;
    out.bmBitsPixel = bitmap->monochrome ? 1 : 32;
    // The row size is reported as if monochrome pixels were packed into 16-bit words: a width of
    // 17 gives (32 / 16) * 2 = 4 bytes. It does not describe the image in memory, which uses four
    // bytes a pixel.
    out.bmWidthBytes = bitmap->monochrome ? ((out.bmWidth + 15) / 16) * 2 : out.bmWidth * 4;
    return true;
}

bool GetObject(const HFONT& font, LogFont& out) {
    if (!font) return false;
    out = font->logFont;
    return true;
}

// Copies scan lines as 24-bit blue, green, red and returns how many were copied. A request that
// runs past the top of the picture is shortened, and when the result is 0 the vector has not been
// touched.
int GetDIBits24(const HBITMAP& bitmap, int startScan, int scanLines, std::vector<uint8_t>& bits) {
    if (!bitmap || startScan < 0 || scanLines <= 0) return 0;
    const QImage& img = bitmap->image;
    const int h = img.height(), w = img.width();
    if (startScan >= h) return 0;
    const int lines = std::min(scanLines, h - startScan);
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes (15 + 3)
    // & ~3 = 16. The padding stays zero from the assign below.
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    bits.assign(stride * size_t(lines), 0);
    for (int i = 0; i < lines; ++i) {
        // DIB rows run from the bottom: scan line n is image row h - 1 - n.
        const QRgb* src = reinterpret_cast<const QRgb*>(img.constScanLine(h - 1 - (startScan + i)));
        uint8_t* dst = bits.data() + stride * size_t(i);
        for (int x = 0; x < w; ++x) {
            dst[3 * x] = uint8_t(qBlue(src[x]));
            dst[3 * x + 1] = uint8_t(qGreen(src[x]));
            dst[3 * x + 2] = uint8_t(qRed(src[x]));
        }
    }
    return lines;
}

// Unlike GetDIBits24, the rows run from the top, in red, green, blue order and without padding,
// which is the layout StretchRGB takes. A null bitmap gives an empty vector.
std::vector<uint8_t> BitmapToRGB(const HBITMAP& bitmap) {
    std::vector<uint8_t> out;
    if (!bitmap) return out;
    const QImage& img = bitmap->image;
    out.resize(size_t(img.width()) * size_t(img.height()) * 3);
    uint8_t* d = out.data();
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            *d++ = uint8_t(qRed(s[x]));
            *d++ = uint8_t(qGreen(s[x]));
            *d++ = uint8_t(qBlue(s[x]));
        }
    }
    return out;
}

// ---- Device contexts ------------------------------------------------------------------------------

namespace {

// Makes a QImage the surface of a device context. The pointer is borrowed, so the image must
// outlive the target; the size is read from the image each time.
class ImageTarget final : public Target {
public:
    ImageTarget(QImage* img, bool mono) : img_(img), mono_(mono) {}
    QImage* Image() override { return img_; }
    QPaintDevice* Device() override { return img_; }
    bool Monochrome() const override { return mono_; }
    int Width() const override { return img_->width(); }
    int Height() const override { return img_->height(); }

private:
    QImage* img_;
    bool mono_;
};

using internal::Painter;
using internal::Threshold;

// Mark and Unmark keep the count of device contexts an object is selected in. DeleteObject reads
// it for any object that isn't stock, and SelectObject uses it to keep a bitmap out of a second
// context.
void Mark(HDC hdc, const HGDIOBJ& obj) {
    if (obj) ++obj->selectedCount;
    (void)hdc;
}
void Unmark(const HGDIOBJ& obj) {
    // The count stops at zero because the DeviceContext constructor puts in its default objects
    // without marking them, so the first SelectObject may unmark something that was never counted.
    if (obj && obj->selectedCount > 0) --obj->selectedCount;
}

// Writes points for the log as (1,2),(3,4).
QString Pts(const POINT* p, int n) {
    QStringList parts;
    for (int i = 0; i < n; ++i) parts << QStringLiteral("(%1,%2)").arg(p[i].x).arg(p[i].y);
    return parts.join(',');
}

}  // namespace

// A new context starts with usable drawing objects but without a target, and drawing calls fail
// until SetTarget has been called.
DeviceContext::DeviceContext() {
    pen = std::static_pointer_cast<PenObject>(GetStockObject(BLACK_PEN));
    brush = std::static_pointer_cast<BrushObject>(GetStockObject(WHITE_BRUSH));
    font = std::static_pointer_cast<FontObject>(GetStockObject(SYSTEM_FONT));
}

DeviceContext::~DeviceContext() {
    // Without this the bitmap would still count as selected, and SelectObject would refuse it in
    // every other context.
    if (bitmap) Unmark(bitmap);
}

// Draws into the caller's own image, which must outlive the context and is converted in place if
// it has another format. The context isn't a memory DC, so no bitmap can be selected into it.
std::unique_ptr<DeviceContext> DeviceContext::ForImage(QImage* image, int dpi) {
    auto dc = std::make_unique<DeviceContext>();
    if (image->format() != QImage::Format_RGB32) *image = image->convertToFormat(QImage::Format_RGB32);
    dc->SetTarget(std::make_unique<ImageTarget>(image, false));
    dc->dpiX = dc->dpiY = dpi;
    return dc;
}

RecordingDC::RecordingDC(int width, int height)
    : image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32) {
    image.fill(Qt::white);
    // The target points at the image member of this same object, so both share one lifetime.
    SetTarget(std::make_unique<ImageTarget>(&image, false));
    records_ = true;
}

std::unique_ptr<DeviceContext> CreateCompatibleDC(HDC hdc) {
    auto dc = std::make_unique<DeviceContext>();
    dc->isMemoryDC = true;
    // A memory DC begins with a one-pixel monochrome bitmap of its own. It counts as selected
    // once; the first SelectObject of a bitmap returns it with the count back at zero, so it can
    // later be selected again to free the other bitmap.
    dc->bitmap = std::make_shared<BitmapObject>(1, 1, true);
    dc->bitmap->stock = true;
    ++dc->bitmap->selectedCount;
    // The target points into the bitmap object held by dc->bitmap, which keeps the image alive.
    // The two must therefore always be exchanged together, as SelectObject does.
    dc->SetTarget(std::make_unique<ImageTarget>(&dc->bitmap->image, true));
    // Without a reference context the default resolution stays.
    if (hdc) {
        dc->dpiX = hdc->dpiX;
        dc->dpiY = hdc->dpiY;
        hdc->Log([&] { return QStringLiteral("CreateCompatibleDC()"); });
    }
    return dc;
}

bool DeleteDC(std::unique_ptr<DeviceContext>& dc) {
    if (!dc) return false;
    dc.reset();
    return true;
}

// Puts an object into the slot for its type and returns the one that was there, which the caller
// needs to restore it. On null, meaning failure, the context is unchanged.
HGDIOBJ SelectObject(HDC hdc, const HGDIOBJ& obj) {
    if (!hdc || !obj) return nullptr;
    HGDIOBJ old;
    switch (obj->Type()) {
        case ObjectType::Pen: {
            auto p = std::static_pointer_cast<PenObject>(obj);
            hdc->Log([&] {
                return QStringLiteral("SelectObject(Pen %1,%2,%3)").arg(p->style).arg(p->width).arg(p->color);
            });
            old = hdc->pen;
            hdc->pen = p;
            break;
        }
        case ObjectType::Brush: {
            auto b = std::static_pointer_cast<BrushObject>(obj);
            hdc->Log([&] { return QStringLiteral("SelectObject(Brush %1,%2)").arg(b->style).arg(b->color); });
            old = hdc->brush;
            hdc->brush = b;
            break;
        }
        case ObjectType::Font: {
            auto f = std::static_pointer_cast<FontObject>(obj);
            hdc->Log([&] {
                return QStringLiteral("SelectObject(Font %1,%2,%3)")
                    .arg(f->logFont.lfFaceName)
                    .arg(f->logFont.lfHeight)
                    .arg(f->logFont.lfWeight);
            });
            old = hdc->font;
            hdc->font = f;
            break;
        }
        case ObjectType::Bitmap: {
            auto b = std::static_pointer_cast<BitmapObject>(obj);
            if (!hdc->isMemoryDC) return nullptr;
            // Selecting the current bitmap again must succeed, but its own count would fail the
            // test below, so this case is answered first.
            if (b == hdc->bitmap) return hdc->bitmap;
            if (b->selectedCount > 0) return nullptr;  // a bitmap lives in one DC at a time
            hdc->Log([&] {
                return QStringLiteral("SelectObject(Bitmap %1x%2)")
                    .arg(b->image.width())
                    .arg(b->image.height());
            });
            old = hdc->bitmap;
            hdc->bitmap = b;
            // The old target points at the previous bitmap's image, so it is replaced at once. The
            // local variable old keeps that bitmap alive until the end of the call.
            hdc->SetTarget(std::make_unique<ImageTarget>(&b->image, b->monochrome));
            break;
        }
    }
    // Removing one count before adding the other leaves the count unchanged when a pen, brush or
    // font is selected over itself.
    Unmark(old);
    Mark(hdc, obj);
    return old;
}

SelectedObject::~SelectedObject() {
    try {
        Restore();
    } catch (...) {
        // A guard ends quietly: what was selected stays so.
    }
}

HGDIOBJ SelectedObject::Restore() {
    if (!previous_) return nullptr;
    // The saved object is taken out before it is selected, so a second call, or the destructor
    // after an explicit call, finds nothing and does nothing. The return value is the object that
    // was selected until now.
    HGDIOBJ previous = std::move(previous_);
    previous_.reset();
    return SelectObject(hdc_, previous);
}

HGDIOBJ GetCurrentObject(HDC hdc, ObjectType type) {
    if (!hdc) return nullptr;
    switch (type) {
        case ObjectType::Pen:
            return hdc->pen;
        case ObjectType::Brush:
            return hdc->brush;
        case ObjectType::Font:
            return hdc->font;
        case ObjectType::Bitmap:
            return hdc->bitmap;
    }
    return nullptr;
}

// Returns the former colour, or CLR_INVALID without a context. Besides text, this colour is what
// black pixels become when a monochrome bitmap is copied to a colour context.
COLORREF SetTextColor(HDC hdc, COLORREF color) {
    if (!hdc) return CLR_INVALID;
    hdc->Log([&] { return QStringLiteral("SetTextColor(%1)").arg(color); });
    return std::exchange(hdc->textColor, color & 0xFFFFFF);
}
COLORREF GetTextColor(HDC hdc) { return hdc ? hdc->textColor : CLR_INVALID; }
// The background colour has two parts in copies between monochrome and colour: in the destination
// it replaces white pixels, and in a colour source it marks the pixels that turn white.
COLORREF SetBkColor(HDC hdc, COLORREF color) {
    if (!hdc) return CLR_INVALID;
    hdc->Log([&] { return QStringLiteral("SetBkColor(%1)").arg(color); });
    return std::exchange(hdc->bkColor, color & 0xFFFFFF);
}
COLORREF GetBkColor(HDC hdc) { return hdc ? hdc->bkColor : CLR_INVALID; }
int SetBkMode(HDC hdc, int mode) {
    if (!hdc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    hdc->Log([&] { return QStringLiteral("SetBkMode(%1)").arg(mode); });
    return std::exchange(hdc->bkMode, mode);
}
int GetBkMode(HDC hdc) { return hdc ? hdc->bkMode : 0; }
// HALFTONE is the one mode that makes StretchFrom scale smoothly; the others all pick the nearest
// pixels.
int SetStretchBltMode(HDC hdc, int mode) {
    if (!hdc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    hdc->Log([&] { return QStringLiteral("SetStretchBltMode(%1)").arg(mode); });
    return std::exchange(hdc->stretchMode, mode);
}
int GetStretchBltMode(HDC hdc) { return hdc ? hdc->stretchMode : 0; }
int SetMapMode(HDC hdc, int mode) {
    // Only MM_TEXT (one logical unit = one device pixel) is ever used.
    if (!hdc || mode != MM_TEXT) return 0;
    hdc->Log([&] { return QStringLiteral("SetMapMode(%1)").arg(mode); });
    return std::exchange(hdc->mapMode, mode);
}
int GetMapMode(HDC hdc) { return hdc ? hdc->mapMode : 0; }
int SetPolyFillMode(HDC hdc, int mode) {
    if (!hdc || (mode != ALTERNATE && mode != WINDING)) return 0;
    hdc->Log([&] { return QStringLiteral("SetPolyFillMode(%1)").arg(mode); });
    return std::exchange(hdc->polyFillMode, mode);
}

int GetDeviceCaps(HDC hdc, int index) {
    if (!hdc || !hdc->target()) return 0;
    Target* t = hdc->target();
    // The target is asked first and can override any of the values below; they are defaults for
    // targets that don't answer.
    if (int value = 0; t->DeviceCaps(index, value)) return value;
    switch (index) {
        // With no margin the printable area and the physical page are the same size, so both pairs
        // share one answer.
        case HORZRES:
        case PHYSICALWIDTH:
            return t->Width();
        case VERTRES:
        case PHYSICALHEIGHT:
            return t->Height();
        case BITSPIXEL:
            return t->Monochrome() ? 1 : 32;
        case PLANES:
            return 1;
        case LOGPIXELSX:
            return hdc->dpiX;
        case LOGPIXELSY:
            return hdc->dpiY;
        case PHYSICALOFFSETX:  // the device has no unprintable margin
        case PHYSICALOFFSETY:
        default:
            return 0;
    }
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR:
            return 32;
        default:
            return 0;
    }
}

// ---- Pixels and lines -----------------------------------------------------------------------------

COLORREF GetPixel(HDC hdc, int x, int y) {
    // A target without an image has nothing to read, and is answered like a point outside:
    // CLR_INVALID.
    if (!hdc || !hdc->target()) return CLR_INVALID;
    QImage* img = hdc->target()->Image();
    if (!img || x < 0 || y < 0 || x >= img->width() || y >= img->height()) return CLR_INVALID;
    return FromRgb32(img->pixel(x, y));
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF c) {
    if (!hdc || !hdc->target()) return CLR_INVALID;
    hdc->Log([&] { return QStringLiteral("SetPixel(%1,%2,%3)").arg(x).arg(y).arg(c); });
    QImage* img = hdc->target()->Image();
    if (!img || x < 0 || y < 0 || x >= img->width() || y >= img->height()) return CLR_INVALID;
    img->setPixel(x, y, ToRgb32(c));
    // On a monochrome target the new pixel is reduced to black or white here, so the value
    // returned below is the colour really stored and may differ from the one asked for.
    if (hdc->target()->Monochrome()) Threshold(*img);
    return FromRgb32(img->pixel(x, y));
}

namespace {

// Widths 0 and 1 both mean one pixel. StrokePath draws such pens itself on image targets, to get
// exact pixels.
bool ThinPen(HDC hdc) { return hdc->pen->style != PS_NULL && hdc->pen->width <= 1; }

// A one-pixel line as GDI draws it: Bresenham from the first point, the last point left out.
void ThinLine(QImage& img, int x0, int y0, int x1, int y1, QRgb c, int style, int& phase) {
    // dy is kept negative so that one error term serves both axes in every direction. From (0,0)
    // to (3,1), dx = 3, dy = -1 and err starts at 2: the pixels drawn are (0,0), (1,0) and (2,1),
    // and the loop stops on reaching (3,1).
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    const int w = img.width(), h = img.height();
    // The loop ends before the last point is plotted, so two equal points draw nothing at all.
    while (x0 != x1 || y0 != y1) {
        bool on = true;
        // Dots alternate one pixel on and one off; dashes run 18 on and 6 off. Every other style
        // is drawn solid.
        if (style == PS_DOT)
            on = (phase % 2) == 0;
        else if (style == PS_DASH)
            on = (phase % 24) < 18;
        // The phase advances for pixels outside the image and for gaps as well, so clipping never
        // shifts the pattern.
        ++phase;
        if (on && x0 >= 0 && y0 >= 0 && x0 < w && y0 < h) reinterpret_cast<QRgb*>(img.scanLine(y0))[x0] = c;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// The pen for drawing through a painter. Any style other than null, dash and dot becomes a solid
// line, and the width is at least 1.
QPen MakeQPen(const PenObject& p) {
    if (p.style == PS_NULL) return QPen(Qt::NoPen);
    QPen pen(ToQColor(p.color));
    pen.setWidth(std::max(p.width, 1));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    if (p.style == PS_DASH) pen.setStyle(Qt::DashLine);
    if (p.style == PS_DOT) pen.setStyle(Qt::DotLine);
    return pen;
}

// Draws connected segments with the selected pen. The last point is left out with thin pens.
bool StrokePath(HDC hdc, const std::vector<POINT>& pts) {
    // Too few points and a null pen leave nothing to draw, which still counts as success.
    if (pts.size() < 2) return true;
    if (hdc->pen->style == PS_NULL) return true;
    Target* t = hdc->target();
    QImage* img = t->Image();
    if (img && ThinPen(hdc)) {
        // One phase runs through all the segments, so a dotted or dashed line carries on around
        // corners instead of starting afresh. Each segment leaves out its end, which the next one
        // draws as its start, so no corner is drawn twice.
        int phase = 0;
        const QRgb c = ToRgb32(hdc->pen->color);
        for (size_t i = 1; i < pts.size(); ++i)
            ThinLine(*img, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y, c, hdc->pen->style, phase);
        if (t->Monochrome()) Threshold(*img);
        return true;
    }
    // Wide pens, and any pen on a device without pixels, go through the painter.
    Painter p(hdc);
    p->setPen(MakeQPen(*hdc->pen));
    p->setBrush(Qt::NoBrush);
    QPolygon poly;
    for (const POINT& pt : pts) poly << QPoint(pt.x, pt.y);
    p->drawPolyline(poly);
    return true;
}

// Flattens cubic Bézier segments into points on the curve, rounded to pixels.
std::vector<POINT> FlattenBezier(const POINT* p, int count) {
    std::vector<POINT> out;
    out.push_back(p[0]);
    // Neighbouring segments share a point, so the index moves by 3: seven points make two
    // segments, starting at 0 and 3.
    for (int s = 0; s + 3 < count; s += 3) {
        const double x0 = p[s].x, y0 = p[s].y, x1 = p[s + 1].x, y1 = p[s + 1].y, x2 = p[s + 2].x,
                     y2 = p[s + 2].y, x3 = p[s + 3].x, y3 = p[s + 3].y;
        const double len =
            std::hypot(x1 - x0, y1 - y0) + std::hypot(x2 - x1, y2 - y1) + std::hypot(x3 - x2, y3 - y2);
        // The length of the control lines is never less than that of the curve, so half of it
        // gives steps of about two pixels or less on average: a length of 101 gives 51 steps. The
        // cap limits the work for very long curves.
        const int steps = std::clamp(int(std::ceil(len / 2.0)), 1, 4096);
        for (int i = 1; i <= steps; ++i) {
            const double t = double(i) / steps, u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            POINT q{int32_t(std::lrint(a * x0 + b * x1 + c * x2 + d * x3)),
                    int32_t(std::lrint(a * y0 + b * y1 + c * y2 + d * y3))};
            // Points that round to the same pixel as the one before are dropped.
            if (!(q == out.back())) out.push_back(q);
        }
        POINT end = p[s + 3];
        if (!(end == out.back())) out.push_back(end);
    }
    return out;
}

// Checked at the start of the drawing calls; the code after it, StrokePath included, uses the
// target without testing it again.
bool Drawable(HDC hdc) { return hdc && hdc->target() && hdc->target()->Device(); }

}  // namespace

// Moves the pen without drawing or logging, and hands back the old position if the caller wants
// it.
bool MoveToEx(HDC hdc, int x, int y, POINT* previous) {
    if (!hdc) return false;
    if (previous) *previous = hdc->currentPosition;
    hdc->currentPosition = {x, y};
    return true;
}

bool LineTo(HDC hdc, int x, int y) {
    if (!Drawable(hdc)) return false;
    hdc->Log([&] { return QStringLiteral("LineTo(%1,%2)").arg(x).arg(y); });
    // A thin pen leaves out the end point, but the position moves there, so the next LineTo draws
    // that pixel as its start.
    StrokePath(hdc, {hdc->currentPosition, POINT{x, y}});
    hdc->currentPosition = {x, y};
    return true;
}

bool Polyline(HDC hdc, const POINT* points, int count) {
    if (!Drawable(hdc) || !points || count < 2) return false;
    hdc->Log([&] { return QStringLiteral("Polyline(%1)").arg(Pts(points, count)); });
    return StrokePath(hdc, std::vector<POINT>(points, points + count));
}

bool PolyBezier(HDC hdc, const POINT* points, int count) {
    // A curve takes one starting point and three more for each segment, so 4, 7 or 10 points are
    // valid and 5 is not.
    if (!Drawable(hdc) || !points || count < 4 || (count - 1) % 3 != 0) return false;
    hdc->Log([&] { return QStringLiteral("PolyBezier(%1)").arg(Pts(points, count)); });
    return StrokePath(hdc, FlattenBezier(points, count));
}

bool Polygon(HDC hdc, const POINT* points, int count) {
    if (!Drawable(hdc) || !points || count < 2) return false;
    hdc->Log([&] { return QStringLiteral("Polygon(%1,%2)").arg(Pts(points, count)).arg(hdc->polyFillMode); });
    if (hdc->brush->style != BS_NULL) {
        // The block ends the painter before StrokePath runs, which writes to the same pixels or
        // opens a painter of its own; Qt allows only one active painter on an image.
        Painter p(hdc);
        p->setPen(Qt::NoPen);
        p->setBrush(ToQColor(hdc->brush->color));
        QPolygon poly;
        for (int i = 0; i < count; ++i) poly << QPoint(points[i].x, points[i].y);
        p->drawPolygon(poly, hdc->polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    }
    std::vector<POINT> outline(points, points + count);
    // Repeating the first point closes the outline. The thin line leaves out this last point, but
    // the first segment has already drawn it.
    outline.push_back(points[0]);
    return StrokePath(hdc, outline);
}

bool Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    if (!Drawable(hdc)) return false;
    hdc->Log(
        [&] { return QStringLiteral("Rectangle(%1,%2,%3,%4)").arg(left).arg(top).arg(right).arg(bottom); });
    // Corners may come in any order. The right and bottom edges are not part of the rectangle.
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    const bool pen = hdc->pen->style != PS_NULL;
    const bool brush = hdc->brush->style != BS_NULL;
    Painter p(hdc);
    if (!pen) {
        // Without a pen GDI fills one pixel less to the right and below.
        if (brush && right - left > 1 && bottom - top > 1)
            p->fillRect(QRect(left, top, right - left - 1, bottom - top - 1), ToQColor(hdc->brush->color));
        return true;
    }
    if (right - left < 1 || bottom - top < 1) return true;
    const int pw = std::max(hdc->pen->width, 1);
    const QColor pc = ToQColor(hdc->pen->color);
    // A one-pixel outline is built from filled strips for exact pixels. For (0,0,5,4) the brush
    // fills 3 x 2 pixels from (1,1), and the pen takes rows 0 and 3 and columns 0 and 4. With a
    // side of 2 or less there is no interior to fill.
    if (pw == 1) {
        if (brush && right - left > 2 && bottom - top > 2)
            p->fillRect(QRect(left + 1, top + 1, right - left - 2, bottom - top - 2),
                        ToQColor(hdc->brush->color));
        p->fillRect(QRect(left, top, right - left, 1), pc);
        p->fillRect(QRect(left, bottom - 1, right - left, 1), pc);
        p->fillRect(QRect(left, top, 1, bottom - top), pc);
        p->fillRect(QRect(right - 1, top, 1, bottom - top), pc);
        return true;
    }
    // A wide pen is centred on the outline through the first and last pixel columns and rows.
    QPen qp(pc, pw, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p->setPen(qp);
    p->setBrush(brush ? QBrush(ToQColor(hdc->brush->color)) : QBrush(Qt::NoBrush));
    // The half pixel puts the pen's centre in the middle of the first and last pixels. With left =
    // 10, right = 20 and a width of 3, the left side covers columns 9 to 11 and the right side
    // columns 18 to 20.
    p->drawRect(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1));
    return true;
}

bool Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    if (!Drawable(hdc)) return false;
    hdc->Log(
        [&] { return QStringLiteral("Ellipse(%1,%2,%3,%4)").arg(left).arg(top).arg(right).arg(bottom); });
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if (right - left < 2 || bottom - top < 2) return true;
    Painter p(hdc);
    p->setPen(MakeQPen(*hdc->pen));
    p->setBrush(hdc->brush->style != BS_NULL ? QBrush(ToQColor(hdc->brush->color)) : QBrush(Qt::NoBrush));
    // The size is one less than the box because Qt's outline reaches one pixel past the rectangle
    // it is given.
    p->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    return true;
}

bool FillRect(HDC hdc, const RECT& r, const HBRUSH& brush) {
    if (!Drawable(hdc) || !brush) return false;
    hdc->Log([&] {
        return QStringLiteral("FillRect(%1,%2,%3,%4,%5)")
            .arg(r.left)
            .arg(r.top)
            .arg(r.right)
            .arg(r.bottom)
            .arg(brush->color);
    });
    // An inverted rectangle is empty here, whereas Rectangle swaps its corners. The brush is the
    // one passed in; the selected one plays no part.
    if (brush->style == BS_NULL || r.right <= r.left || r.bottom <= r.top) return true;
    Painter p(hdc);
    p->fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), ToQColor(brush->color));
    return true;
}

// Fills the connected area around a point with the selected brush, working in horizontal runs and
// using a list of starting points in place of recursion, so large areas can't exhaust the call
// stack.
bool ExtFloodFill(HDC hdc, int x, int y, COLORREF color, int type) {
    if (!hdc || !hdc->target()) return false;
    hdc->Log([&] { return QStringLiteral("ExtFloodFill(%1,%2,%3,%4)").arg(x).arg(y).arg(color).arg(type); });
    QImage* img = hdc->target()->Image();
    if (!img) return false;
    const int w = img->width(), h = img->height();
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const QRgb key = ToRgb32(color) & 0xFFFFFF;
    // The alpha byte is masked off so that only the colour is compared.
    auto at = [&](int px, int py) { return reinterpret_cast<QRgb*>(img->scanLine(py))[px] & 0xFFFFFF; };
    // Border mode takes every pixel that is not the border colour, surface mode every pixel that is.
    auto inside = [&](int px, int py) {
        return type == FLOODFILLSURFACE ? at(px, py) == key : at(px, py) != key;
    };
    // A starting point that isn't part of the area is a failure, tested before the null brush,
    // which succeeds without painting.
    if (!inside(x, y)) return false;
    if (hdc->brush->style == BS_NULL) return true;
    const QRgb fill = ToRgb32(hdc->brush->color);
    // Reached pixels are marked first and painted afterwards, so the fill colour never changes
    // what counts as inside.
    std::vector<uint8_t> seen(size_t(w) * size_t(h), 0);
    std::vector<std::pair<int, int>> stack{{x, y}};
    while (!stack.empty()) {
        auto [sx, sy] = stack.back();
        stack.pop_back();
        // A point can be put on the list more than once before it is reached, so it may have been
        // covered by an earlier run in the meantime.
        if (seen[size_t(sy) * w + sx] || !inside(sx, sy)) continue;
        int l = sx, r = sx;
        while (l > 0 && !seen[size_t(sy) * w + l - 1] && inside(l - 1, sy)) --l;
        while (r < w - 1 && !seen[size_t(sy) * w + r + 1] && inside(r + 1, sy)) ++r;
        for (int i = l; i <= r; ++i) seen[size_t(sy) * w + i] = 1;
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= h) continue;
            bool run = false;
            for (int i = l; i <= r; ++i) {
                const bool in = !seen[size_t(ny) * w + i] && inside(i, ny);
                // One starting point is enough for each unbroken stretch in the neighbouring row,
                // since the run is widened when it is taken off the list. With a run from 2 to 9
                // and open pixels at 3 to 5 and 8 below it, only 3 and 8 are added.
                if (in && !run) stack.emplace_back(i, ny);
                run = in;
            }
        }
    }
    for (int py = 0; py < h; ++py) {
        QRgb* row = reinterpret_cast<QRgb*>(img->scanLine(py));
        const uint8_t* s = seen.data() + size_t(py) * w;
        for (int px = 0; px < w; ++px)
            if (s[px]) row[px] = fill;
    }
    if (hdc->target()->Monochrome()) Threshold(*img);
    return true;
}

// ---- Blits ----------------------------------------------------------------------------------------

bool IsKnownRop(uint32_t rop) {
    // StretchFrom refuses codes that aren't listed here before it draws anything, although Ternary
    // could work out any truth table.
    switch (rop) {
        case BLACKNESS:
        case NOTSRCERASE:
        case NOTSRCCOPY:
        case SRCERASE:
        case DSTINVERT:
        case PATINVERT:
        case SRCINVERT:
        case SRCAND:
        case MERGEPAINT:
        case MERGECOPY:
        case SRCCOPY:
        case SRCPAINT:
        case PATCOPY:
        case PATPAINT:
        case WHITENESS:
            return true;
        default:
            return false;
    }
}

namespace {

// Applies a ternary raster operation pixel by pixel (pattern P, source S, destination D): the
// operation's truth table is its third byte, indexed by P<<2 | S<<1 | D, bit by bit.
QRgb Ternary(uint32_t rop, QRgb P, QRgb S, QRgb D) {
    const uint32_t table = (rop >> 16) & 0xFF;
    uint32_t out = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(table & (1u << i))) continue;
        // Each set bit of the table adds the pixels where P, S and D have exactly that
        // combination, for all 32 bits at once. SRCCOPY has the table 0xCC, whose bits 2, 3, 6 and
        // 7 are those with S set, so the result is S.
        const uint32_t p = (i & 4) ? P : ~P, s = (i & 2) ? S : ~S, d = (i & 1) ? D : ~D;
        out |= p & s & d;
    }
    // The inverted operands spoil the alpha byte, so it is set again.
    return out | 0xFF000000;
}

// The Qt composition mode of a raster operation, where Qt has one.
std::optional<QPainter::CompositionMode> QtMode(uint32_t rop) {
    switch (rop) {
        case SRCCOPY:
            return QPainter::CompositionMode_Source;
        case SRCAND:
            return QPainter::RasterOp_SourceAndDestination;
        case SRCPAINT:
            return QPainter::RasterOp_SourceOrDestination;
        case SRCINVERT:
            return QPainter::RasterOp_SourceXorDestination;
        case NOTSRCCOPY:
            return QPainter::RasterOp_NotSource;
        case NOTSRCERASE:
            return QPainter::RasterOp_NotSourceAndNotDestination;
        case SRCERASE:
            return QPainter::RasterOp_SourceAndNotDestination;
        case MERGEPAINT:
            return QPainter::RasterOp_NotSourceOrDestination;
        default:
            // Operations that involve the pattern, or no source at all, have no entry and are left
            // to Ternary.
            return std::nullopt;
    }
}

bool UsesSource(uint32_t rop) {
    // Compares the half of the table for S = 1 (bits 2, 3, 6, 7, shifted down by 2) with the half
    // for S = 0 (bits 0, 1, 4, 5). If they agree, the source makes no difference: SRCCOPY, 0xCC,
    // gives 0x33 against 0 and needs one; PATCOPY, 0xF0, gives 0x30 twice and does not.
    const uint32_t t = (rop >> 16) & 0xFF;
    return ((t >> 2) & 0x33) != (t & 0x33);
}

// Composites an already sized source onto the destination at (x, y) with the operation.
bool Composite(HDC dst, int x, int y, const QImage& src, uint32_t rop) {
    Target* t = dst->target();
    QImage* img = t->Image();
    if (!img) {
        // Devices without pixels (printers) cannot combine: the source is drawn as it is.
        Painter p(dst);
        p->drawImage(x, y, src);
        return true;
    }
    // A null brush counts as a black pattern.
    const QRgb pat = ToRgb32(dst->brush->style == BS_NULL ? 0 : dst->brush->color);
    if (auto mode = QtMode(rop)) {
        {
            // The inner block ends the painter before the pixels are read and written directly
            // below.
            QPainter p(img);
            p.setCompositionMode(*mode);
            p.drawImage(x, y, src);
        }
        if (t->Monochrome()) Threshold(*img);
        // Raster modes work on all 32 bits: keep the target opaque.
        const QRect area = QRect(x, y, src.width(), src.height()).intersected(img->rect());
        for (int py = area.top(); py <= area.bottom(); ++py) {
            QRgb* row = reinterpret_cast<QRgb*>(img->scanLine(py));
            for (int px = area.left(); px <= area.right(); ++px) row[px] |= 0xFF000000;
        }
        return true;
    }
    // Clipping to the image keeps both row accesses in range: py - y and px - x then always fall
    // inside the source. If nothing overlaps, the loops don't run.
    const QRect area = QRect(x, y, src.width(), src.height()).intersected(img->rect());
    for (int py = area.top(); py <= area.bottom(); ++py) {
        QRgb* row = reinterpret_cast<QRgb*>(img->scanLine(py));
        const QRgb* srow = reinterpret_cast<const QRgb*>(src.constScanLine(py - y));
        for (int px = area.left(); px <= area.right(); ++px)
            row[px] = Ternary(rop, pat, srow[px - x], row[px]);
    }
    if (t->Monochrome()) Threshold(*img);
    return true;
}

// Takes the source rectangle (mirrored by negative sizes), converts between monochrome and colour
// as GDI does, and scales it to the destination size by the stretch mode.
bool StretchFrom(HDC dst, int x, int y, int w, int h, const QImage& source, bool srcMono, COLORREF srcBk,
                 int sx, int sy, int sw, int sh, uint32_t rop) {
    if (!Drawable(dst) || !IsKnownRop(rop)) return false;
    if (w == 0 || h == 0) return true;
    // The picture is mirrored only if the signs differ; two negative sizes cancel each other. The
    // flags must be worked out before the sizes are made positive.
    const bool flipX = (w < 0) != (sw < 0), flipY = (h < 0) != (sh < 0);
    if (w < 0) {
        // With a negative size the given point is the last pixel and the rectangle extends back
        // from it: x = 20 and w = -10 become x = 11 and w = 10, covering columns 11 to 20.
        x += w + 1;
        w = -w;
    }
    if (h < 0) {
        y += h + 1;
        h = -h;
    }
    if (sw < 0) {
        sx += sw + 1;
        sw = -sw;
    }
    if (sh < 0) {
        sy += sh + 1;
        sh = -sh;
    }
    // A device without pixels (a printer) scales the source itself: the picture goes to it at
    // its own size, however large the printed area.
    const bool devicePixels = dst->target()->Image() != nullptr;
    // The limit applies to the scaled picture, which would have to be held in memory; a device
    // without pixels never needs one.
    if (devicePixels && int64_t(w) * h > (int64_t(1) << 28)) return false;
    QImage part;
    if (UsesSource(rop)) {
        if (sw == 0 || sh == 0 || source.isNull()) return false;
        const bool dstMono = dst->target()->Monochrome();
        // A colour picture taken as it is, from inside the source: drawn straight from the
        // source's pixels, never copied first (a photo on a 1200 dpi printer is 50 MB a copy).
        const QRect area(sx, sy, sw, sh);
        const bool asItIs = srcMono == dstMono && !flipX && !flipY &&
                            source.format() == QImage::Format_RGB32 && source.rect().contains(area);
        if (asItIs && !devicePixels) {
            Painter p(dst);
            p->setRenderHint(QPainter::SmoothPixmapTransform, dst->stretchMode == HALFTONE);
            p->drawImage(QRect(x, y, w, h), source, area);
            return true;
        }
        // An unscaled plain copy to a colour image needs no intermediate picture. Monochrome
        // targets are left out because they need the threshold pass in Composite.
        if (asItIs && rop == SRCCOPY && w == sw && h == sh && !dstMono) {
            QPainter p(dst->target()->Image());
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(QPoint(x, y), source, area);
            return true;
        }
        // The whole source can be shared without copying. Otherwise the rectangle is cut out, and
        // where it reaches beyond the source, Qt fills in black.
        part = asItIs && area == source.rect() ? source
                                               : source.copy(area).convertToFormat(QImage::Format_RGB32);
        if (srcMono && !dstMono) {
            // Monochrome to colour: black pixels take the text colour, white the background.
            const QRgb fg = ToRgb32(dst->textColor), bg = ToRgb32(dst->bkColor);
            for (int py = 0; py < part.height(); ++py) {
                QRgb* r = reinterpret_cast<QRgb*>(part.scanLine(py));
                for (int px = 0; px < part.width(); ++px) r[px] = (r[px] & 0xFFFFFF) ? bg : fg;
            }
        } else if (!srcMono && dstMono) {
            // Colour to monochrome: the source DC's background colour becomes white, all else black.
            const QRgb bk = ToRgb32(srcBk) & 0xFFFFFF;
            for (int py = 0; py < part.height(); ++py) {
                QRgb* r = reinterpret_cast<QRgb*>(part.scanLine(py));
                for (int px = 0; px < part.width(); ++px)
                    r[px] = (r[px] & 0xFFFFFF) == bk ? 0xFFFFFFFF : 0xFF000000;
            }
        }
        if (flipX || flipY) part = part.mirrored(flipX, flipY);
        if (!devicePixels) {
            Painter p(dst);
            p->setRenderHint(QPainter::SmoothPixmapTransform, dst->stretchMode == HALFTONE);
            p->drawImage(QRect(x, y, w, h), part);
            return true;
        }
        if (part.width() != w || part.height() != h)
            part =
                part.scaled(w, h, Qt::IgnoreAspectRatio,
                            dst->stretchMode == HALFTONE ? Qt::SmoothTransformation : Qt::FastTransformation);
    } else {
        // The operation ignores the source, so the black picture only tells Composite how large
        // the area is.
        part = QImage(w, h, QImage::Format_RGB32);
        part.fill(Qt::black);
    }
    return Composite(dst, x, y, part, rop);
}

QString RopName(uint32_t rop) {
    // Gives eight upper-case digits, so 0xCC0020 is written 0x00CC0020. toUpper also changes the x
    // of the prefix, which the replacement turns back.
    return QStringLiteral("0x%1").arg(rop, 8, 16, QLatin1Char('0')).toUpper().replace("0X", "0x");
}

// The log line of a stretching copy: the call's name, the destination and source rectangles, the
// raster operation.
QString StretchCall(const char* name, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                    uint32_t rop) {
    return QStringLiteral("%1(%2,%3,%4,%5,%6,%7,%8,%9,%10)")
        .arg(QLatin1String(name))
        .arg(x)
        .arg(y)
        .arg(w)
        .arg(h)
        .arg(sx)
        .arg(sy)
        .arg(sw)
        .arg(sh)
        .arg(RopName(rop));
}

}  // namespace

bool StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, uint32_t rop) {
    if (!Drawable(dst)) return false;
    dst->Log([&] { return StretchCall("StretchBlt", x, y, w, h, sx, sy, sw, sh, rop); });
    // A source with pixels is required only if the operation reads it, so PATCOPY works with a
    // null source context.
    if (UsesSource(rop) && (!src || !src->target() || !src->target()->Image())) return false;
    // An empty image that lasts lets s be a plain reference in both cases, without copying the
    // source's pixels.
    static const QImage none;
    const QImage& s = src && src->target() && src->target()->Image() ? *src->target()->Image() : none;
    const bool mono = src && src->target() && src->target()->Monochrome();
    // Copying within one image needs a snapshot of the source first.
    if (src == dst) {
        const QImage copy = s.copy();
        return StretchFrom(dst, x, y, w, h, copy, mono, src->bkColor, sx, sy, sw, sh, rop);
    }
    return StretchFrom(dst, x, y, w, h, s, mono, src ? src->bkColor : 0, sx, sy, sw, sh, rop);
}

bool BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, uint32_t rop) {
    // The same size on both sides means there is no scaling, and a negative size never mirrors.
    // The log shows such a copy as StretchBlt.
    return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

bool StretchImage(HDC dst, int x, int y, int w, int h, const QImage& source, int sx, int sy, int sw, int sh,
                  uint32_t rop) {
    if (!Drawable(dst)) return false;
    dst->Log([&] { return StretchCall("StretchDIBits", x, y, w, h, sx, sy, sw, sh, rop); });
    // The picture has no device context of its own, so it is passed as a colour source with
    // background colour 0.
    return StretchFrom(dst, x, y, w, h, source, false, 0, sx, sy, sw, sh, rop);
}

bool StretchRGB(HDC dst, int x, int y, int w, int h, const uint8_t* rgb, int width, int height, int sx,
                int sy, int sw, int sh, uint32_t rop) {
    if (!rgb || width <= 0 || height <= 0) return false;
    // The row length is given explicitly because the rows are packed, while QImage would otherwise
    // expect them aligned to four bytes. The bytes are wrapped and not copied, so the buffer must
    // stay valid for the length of the call.
    const QImage wrap(rgb, width, height, width * 3, QImage::Format_RGB888);
    return StretchImage(dst, x, y, w, h, wrap, sx, sy, sw, sh, rop);
}

// ---- Icons and pictures ------------------------------------------------------------------------

HICON CreateIconIndirect(const ICONINFO& info) {
    // The mask is required; without a colour bitmap it has to hold both halves of the icon, one
    // above the other.
    if (!info.hbmMask) return nullptr;
    auto icon = std::make_shared<IconObject>();
    icon->isIcon = info.fIcon;
    icon->hotspotX = info.xHotspot;
    icon->hotspotY = info.yHotspot;
    // The icon keeps its own copies, as GDI does.
    icon->mask = std::make_shared<BitmapObject>(info.hbmMask->image.copy());
    icon->mask->monochrome = true;
    if (info.hbmColor) icon->color = std::make_shared<BitmapObject>(info.hbmColor->image.copy());
    return icon;
}

bool GetIconInfo(const HICON& icon, ICONINFO& out) {
    if (!icon || !icon->mask) return false;
    out.fIcon = icon->isIcon;
    out.xHotspot = icon->hotspotX;
    out.yHotspot = icon->hotspotY;
    // The caller gets the icon's own bitmaps, not copies, so drawing on them changes the icon.
    out.hbmMask = icon->mask;
    out.hbmColor = icon->color;
    return true;
}

bool DrawIcon(HDC hdc, int x, int y, const HICON& icon) {
    if (!Drawable(hdc) || !icon || !icon->mask) return false;
    hdc->Log([&] { return QStringLiteral("DrawIcon(%1,%2)").arg(x).arg(y); });
    QImage* img = hdc->target()->Image();
    const QImage& mask = icon->mask->image;
    const int w = mask.width();
    // A mask without a colour bitmap is twice as high as the icon: 32 x 64 makes an icon of 32 x
    // 32. With a colour bitmap the smaller height counts, so neither image is read past its end.
    const int h = icon->color ? std::min(mask.height(), icon->color->image.height()) : mask.height() / 2;
    // With no pixels to combine with, the colour bitmap is drawn as a plain picture.
    if (!img) {
        Painter p(hdc);
        if (icon->color) p->drawImage(x, y, icon->color->image.copy(0, 0, w, h));
        return true;
    }
    for (int py = 0; py < h; ++py) {
        if (y + py < 0 || y + py >= img->height()) continue;
        QRgb* row = reinterpret_cast<QRgb*>(img->scanLine(y + py));
        const QRgb* m = reinterpret_cast<const QRgb*>(mask.constScanLine(py));
        // Without a colour bitmap the mask's lower half is the XOR image.
        const QRgb* c = icon->color ? reinterpret_cast<const QRgb*>(icon->color->image.constScanLine(py))
                                    : reinterpret_cast<const QRgb*>(mask.constScanLine(py + h));
        for (int px = 0; px < w && px < (icon->color ? icon->color->image.width() : w); ++px) {
            if (x + px < 0 || x + px >= img->width()) continue;
            // The mask is ANDed in first, then the colour is XORed. A white mask with black colour
            // leaves the target as it is, a black mask replaces it with the colour, and a white
            // mask with white colour inverts it.
            row[x + px] = ((row[x + px] & m[px]) ^ (c[px] & 0xFFFFFF)) | 0xFF000000;
        }
    }
    if (hdc->target()->Monochrome()) Threshold(*img);
    return true;
}

HBITMAP CopyImage(const HBITMAP& bitmap, int width, int height, int flags) {
    if (!bitmap) return nullptr;
    QImage img = bitmap->image;
    // A size of zero or less on either side keeps that side of the original.
    const int w = width > 0 ? width : img.width(), h = height > 0 ? height : img.height();
    if (w != img.width() || h != img.height())
        img = img.scaled(w, h);
    else
        img = img.copy();
    auto out = std::make_shared<BitmapObject>(img);
    // With the flag the pixels are really reduced to two colours; without it the copy takes over
    // the mark of the original.
    if (flags & LR_MONOCHROME) {
        Threshold(out->image);
        out->monochrome = true;
    } else {
        out->monochrome = bitmap->monochrome;
    }
    return out;
}

namespace {
// Holds the one player for the whole program. Being a static inside a function, it exists from its
// first use, whatever the order in which other static objects are set up.
MetafilePlayer& Player() {
    static MetafilePlayer player;
    return player;
}
}  // namespace

void SetMetafilePlayer(MetafilePlayer player) { Player() = std::move(player); }

bool PlayEnhMetaFile(HDC hdc, const HENHMETAFILE& metafile, const RECT& rect) {
    if (!Drawable(hdc) || !metafile) return false;
    hdc->Log([&] {
        return QStringLiteral("PlayEnhMetaFile(%1,%2,%3,%4)")
            .arg(rect.left)
            .arg(rect.top)
            .arg(rect.right)
            .arg(rect.bottom);
    });
    // Until SetMetafilePlayer has supplied a player nothing can be drawn, and the call fails after
    // it has been logged.
    if (!Player()) return false;
    Painter p(hdc);
    const auto* data = reinterpret_cast<const uint8_t*>(metafile->bytes.constData());
    // The player gets a view of the metafile's own bytes, not a copy, along with the open painter
    // and the rectangle to fill.
    return Player()(std::span<const uint8_t>(data, size_t(metafile->bytes.size())), *p,
                    QRectF(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
}

// The three factories take over the handle given to them. A null handle gives a default Picture
// instead of one whose kind promises an object that isn't there.
Picture Picture::FromBitmap(HBITMAP bitmap) {
    Picture p;
    if (bitmap) {
        p.kind_ = Bitmap;
        p.bitmap_ = std::move(bitmap);
    }
    return p;
}
Picture Picture::FromIcon(HICON icon) {
    Picture p;
    if (icon) {
        p.kind_ = Icon;
        p.icon_ = std::move(icon);
    }
    return p;
}
Picture Picture::FromMetafile(HENHMETAFILE metafile) {
    Picture p;
    if (metafile) {
        // The kind must be read before the handle is moved away on the next line.
        p.kind_ = metafile->enhanced ? EnhMetafile : Metafile;
        p.metafile_ = std::move(metafile);
    }
    return p;
}
// An icon without a colour bitmap counts half its mask's height, as in DrawIcon. Metafiles and
// default pictures have no pixel size and give zeros.
SIZE Picture::PixelSize() const {
    if (kind_ == Bitmap) return {bitmap_->image.width(), bitmap_->image.height()};
    if (kind_ == Icon && icon_->color) return {icon_->color->image.width(), icon_->color->image.height()};
    if (kind_ == Icon) return {icon_->mask->image.width(), icon_->mask->image.height() / 2};
    return {};
}

}  // namespace gdi
