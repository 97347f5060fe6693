// Imports that do not read a picture file: picture objects, device contexts, DIBs, another
// image, byte arrays, the clipboard, the screen and a new blank image.

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <cstring>
#include <optional>

#include "platform/common/ProgramError.h"
#include "src/imaging/Globals.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Import.h"
#include "src/imaging/ImgX_Support.h"

namespace {

// Turns pictures that already exist in memory or on a device into a new buffer for the owning
// image. An import checks its arguments, gets the pixels into a fresh ImgX_Buffer and hands that
// to f_CommitBuffer as its last step, so a failure before then leaves the current image as it was.
// The clipboard import wraps its image as a picture object and continues in FromPicture; the
// screen import refreshes the screen surface and continues in FromDeviceContext. The code after
// each check relies on f_RaiseError not returning.
QString Source(const char* member) { return QStringLiteral("ImgX.Import.") + QLatin1String(member); }

// An empty text counts as not given. FromClipBoard and FromScreen settle their text here before
// they delegate, so the fallback of the method they call is not used.
QString UndoOr(const QString& undoText, const char* fallback) {
    return undoText.isEmpty() ? QString::fromLatin1(fallback) : undoText;
}

// A memory device context with a colour bitmap of the given size selected into it.
struct MemorySurface {
    std::unique_ptr<gdi::DeviceContext> dc;
    gdi::HBITMAP bitmap;
    std::optional<gdi::SelectedObject> selected;

    // Ends the selection before the device context goes, because the selection was made on that
    // context. The bitmap handle is left alone, as FromPicture still reads the drawing through it.
    // Also works when nothing has been selected yet, as after a failed CreateBitmap.
    void Release() {
        selected.reset();
        if (dc) gdi::DeleteDC(dc);
    }
};

}  // namespace

void ImgX_Import::FromPicture(const gdi::Picture* newPicture, const QString& undoText) {
    ImgX& img = *GetImgX();
    const QString source = Source("FromPicture");
    if (!newPicture) return;
    const int type = newPicture->Type();
    // Types 0 and -1 stand for a picture without content and get a message of their own; other
    // values outside 1 to 4 are reported with their number.
    if (type == 0 || type == -1)
        img.f_RaiseError(ErrNo::InvalidCall, source,
                         QStringLiteral("The Picture object contains no image data."));
    if (type < 1 || type > 4)
        img.f_RaiseError(ErrNo::InvalidCall, source,
                         QStringLiteral("The Picture object contains unknown image data. (") +
                             QString::number(type) + QStringLiteral(")"));
    // The attributes give the size at which a metafile is drawn. An icon replaces both values with
    // the size of its colour bitmap, and a bitmap gets its own size from ISHBITMAPToRGB.
    int32_t w = img.Attrib(ixaWMFDefWidth).toInt(), h = img.Attrib(ixaWMFDefHeight).toInt();
    isource::Block pixels;
    if (type == gdi::Picture::Bitmap) {
        pixels = isource::ISHBITMAPToRGB(newPicture->BitmapHandle(), w, h, img.Support().ScreenDC(), nullptr);
    } else {
        gdi::HICON icon;
        if (type == gdi::Picture::Icon) {
            icon = newPicture->IconHandle();
            gdi::ICONINFO info;
            gdi::BITMAP bm;
            // The tests stop at the first failure, so bm is read only after GetObject has filled
            // it. A zero side is refused here, before it can reach CreateBitmap.
            if (!icon || !gdi::GetIconInfo(icon, info) || !gdi::GetObject(info.hbmColor, bm) ||
                bm.bmWidth == 0 || bm.bmHeight == 0)
                img.f_RaiseError(ErrNo::InvalidCall, source,
                                 QStringLiteral("Picture Object Contains an Invalid Icon"));
            w = bm.bmWidth;
            h = bm.bmHeight;
        }
        MemorySurface surface;
        surface.dc = gdi::CreateCompatibleDC(nullptr);
        if (!surface.dc)
            img.f_RaiseError(ImgXErr::DeviceContext, source + QStringLiteral(".CreateCompatibleDC"),
                             ImgXGlobals::ISErrorText(ImgXErr::DeviceContext));
        // The depth is given outright, because a bitmap made compatible with a fresh memory device
        // context would have only two colours.
        surface.bitmap = gdi::CreateBitmap(w, h, 1, 32);
        if (!surface.bitmap) {
            surface.Release();
            img.f_RaiseError(ImgXErr::OutOfMemory, source + QStringLiteral(".CreateBitmap"),
                             QStringLiteral("Out Of Memory"));
        }
        surface.selected.emplace(surface.dc.get(), surface.bitmap);
        if (icon) {
            // The background goes down first and shows wherever the icon does not paint.
            gdi::HBRUSH brush = gdi::CreateSolidBrush(img.Attrib(ixaIconBackColor).toUInt());
            if (!brush) {
                surface.Release();
                img.f_RaiseError(ImgXErr::DeviceContext, source + QStringLiteral(".CreateSolidBrush"),
                                 ImgXGlobals::ISErrorText(ImgXErr::DeviceContext));
            }
            gdi::FillRect(surface.dc.get(), gdi::RECT{0, 0, w, h}, brush);
            // The brush was only passed to FillRect and never selected, so it can be deleted at
            // once.
            gdi::DeleteObject(brush);
            gdi::DrawIcon(surface.dc.get(), 0, 0, icon);
        } else {
            // Played two pixels wider than the bitmap, as the picture has always been drawn.
            gdi::PlayEnhMetaFile(surface.dc.get(), newPicture->MetafileHandle(), gdi::RECT{0, 0, w + 2, h});
        }
        // Drawing is finished, so the selection and the context end here; the bitmap handle stays
        // in surface and the pixels are read from it next.
        surface.Release();
        pixels = isource::ISHBITMAPToRGB(surface.bitmap, w, h, img.Support().ScreenDC(), nullptr);
    }
    // Serves both branches: an empty block means that the conversion failed, and nothing has been
    // committed yet.
    if (pixels.empty()) img.f_RaiseLibraryError(source + QStringLiteral(".ISHBITMAPToRGB"));
    auto buffer = std::make_unique<ImgX_Buffer>();
    buffer->SetBuffer(std::move(pixels), w, h, 24);
    img.f_CommitBuffer(std::move(buffer), UndoOr(undoText, "Import Picture Object"));
}

void ImgX_Import::FromClipBoard(const QString& undoText) {
    ImgX& img = *GetImgX();
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // A missing clipboard object is treated as a null image, so both cases end in the same error.
    const QImage image = clipboard ? clipboard->image() : QImage();
    if (image.isNull())
        img.f_RaiseError(ImgXErr::NoClipboardBitmap, Source("FromClipBoard"),
                         ImgXGlobals::ISErrorText(ImgXErr::NoClipboardBitmap));
    // The picture lives until this method returns, which covers the whole call of FromPicture.
    // Being a bitmap, it takes the branch that needs no drawing surface.
    const gdi::Picture picture = gdi::Picture::FromBitmap(gdi::BitmapFromImage(image));
    FromPicture(&picture, UndoOr(undoText, "Paste from ClipBoard"));
}

void ImgX_Import::FromDeviceContext(gdi::HDC hdc, int32_t L, int32_t T, int32_t W, int32_t H,
                                    const QString& undoText) {
    ImgX& img = *GetImgX();
    const QString source = Source("FromDeviceContext");
    if (!hdc) img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid hDC Parameter"));
    // A negative corner moves to 0 without shrinking the size: L = -10 with W = 50 asks for
    // columns 0 to 49.
    if (L < 0) L = 0;
    if (T < 0) T = 0;
    // A size below 1 means up to the edge of the device. It is worked out after L and T are
    // corrected: on a device 1920 pixels wide, L = 100 and W = 0 give 1820.
    if (W < 1) W = gdi::GetDeviceCaps(hdc, gdi::HORZRES) - L;
    if (H < 1) H = gdi::GetDeviceCaps(hdc, gdi::VERTRES) - T;
    auto buffer = std::make_unique<ImgX_Buffer>();
    buffer->SetBuffer(isource::ISDCToRGB(hdc, L, T, W, H), W, H, 24);
    // A failed copy shows as an empty buffer, which is dropped here instead of being committed.
    if (buffer->IsEmpty()) img.f_RaiseLibraryError(source + QStringLiteral(".ISDCToRGB"));
    img.f_CommitBuffer(std::move(buffer), UndoOr(undoText, "Import From Device Context"));
}

void ImgX_Import::FromScreen(const QString& undoText) {
    ImgX& img = *GetImgX();
    gdi::HDC screen = img.Support().ScreenDC();
    // The screen device context shows what the screen shows at the moment of the capture.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        // The screen context draws on a QImage, and the copy at the end reads only from that
        // image, so a new shot has to be painted into it first. Without a screen, a surface or a
        // shot the copy still runs and takes what the surface holds.
        if (QImage* surface = screen && screen->target() ? screen->target()->Image() : nullptr) {
            const QPixmap shot = s->grabWindow(0);
            if (!shot.isNull()) {
                // The painter ends with this block, so the drawing is complete before
                // FromDeviceContext reads the surface.
                QPainter painter(surface);
                painter.drawPixmap(0, 0, shot);
            }
        }
    }
    FromDeviceContext(screen, 0, 0, gdi::GetDeviceCaps(screen, gdi::HORZRES),
                      gdi::GetDeviceCaps(screen, gdi::VERTRES), UndoOr(undoText, "Screen Capture"));
}

// In a packed DIB the header, the colours and the pixels lie in one block, so a single pointer is
// enough; FromDIB takes the three parts separately.
void ImgX_Import::FromPackedDIB(const void* pDIB, const QString& undoText) {
    ImgX& img = *GetImgX();
    const QString source = Source("FromPackedDIB");
    if (!pDIB) img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid pDIB Parameter"));
    int32_t w = 0, h = 0;
    auto buffer = std::make_unique<ImgX_Buffer>();
    buffer->SetBuffer(isource::ISDIBToRGB(pDIB, w, h), w, h, 24);
    if (buffer->IsEmpty()) img.f_RaiseLibraryError(source + QStringLiteral(".ISDIBToRGB"));
    img.f_CommitBuffer(std::move(buffer), UndoOr(undoText, "Import From Packed DIB"));
}

void ImgX_Import::FromDIB(const void* pDIBData, const isource::BitmapInfoHeader* pBitmapInfoHeader,
                          const uint32_t* pPalette, const QString& undoText) {
    ImgX& img = *GetImgX();
    const QString source = Source("FromDIB");
    // Pixels and header are required; the palette is passed on as it comes, null included.
    if (!pDIBData) img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid pDIBData Parameter"));
    if (!pBitmapInfoHeader)
        img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid pBitmapInfoHeader Parameter"));
    int32_t w = 0, h = 0;
    // This is a statement of its own so that w and h are filled in before SetBuffer is given them.
    isource::Block pixels = isource::ISDIBPartsToRGB(pDIBData, pBitmapInfoHeader, pPalette, w, h);
    if (pixels.empty()) img.f_RaiseLibraryError(source + QStringLiteral(".ISDIBPartsToRGB"));
    auto buffer = std::make_unique<ImgX_Buffer>();
    buffer->SetBuffer(std::move(pixels), w, h, 24);
    img.f_CommitBuffer(std::move(buffer), UndoOr(undoText, "Import From Unpacked DIB"));
}

void ImgX_Import::FromImgX(ImgX* otherImgX, const QString& undoText) {
    ImgX& img = *GetImgX();
    const QString source = Source("FromImgX");
    // The order of the checks matters: null is ruled out before IsEmpty is called on the other
    // image, and an empty image before its buffer is copied.
    if (!otherImgX)
        img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("ImgX parameter cannot be Nothing."));
    if (otherImgX == &img)
        img.f_RaiseError(ErrNo::InvalidCall, source,
                         QStringLiteral("ImgX passed in cannot be the same ImgX object."));
    if (otherImgX->IsEmpty())
        img.f_RaiseError(ErrNo::InvalidCall, source,
                         QStringLiteral("ImgX passed in does not contain a valid image."));
    // Only the copy is handed over, so the other image keeps its own buffer.
    auto copy = otherImgX->f_Buffer().Copy(true, 0);
    if (!copy)
        img.f_RaiseError(ImgXErr::OutOfMemory, source + QStringLiteral(".GlobalAlloc"),
                         QStringLiteral("Out Of Memory"));
    img.f_CommitBuffer(std::move(copy), UndoOr(undoText, "Copy of Another ImgX object"));
}

void ImgX_Import::FromNew(int32_t width, int32_t height, uint32_t backColor, const QString& undoText) {
    ImgX& img = *GetImgX();
    const QString source = Source("FromNew");
    if (width <= 0 || height <= 0)
        img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid Width and Height Parameters."));
    gdi::COLORREF color = 0;
    // Turns an OLE colour, which may name a system colour, into a plain RGB value. Doing so before
    // the allocation means that a bad colour costs no memory.
    if (!gdi::OleTranslateColor(backColor, color))
        img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Bad Color Parameter"));
    auto buffer = std::make_unique<ImgX_Buffer>();
    if (!buffer->Allocate(width, height, 24))
        img.f_RaiseError(ImgXErr::OutOfMemory, source + QStringLiteral(".GlobalAlloc"),
                         QStringLiteral("Out Of Memory"));
    buffer->Fill(color);
    // The default text carries the size: 640 by 480 gives "New 640X480 Image".
    const QString undo = undoText.isEmpty()
                             ? QStringLiteral("New ") + QString::number(width) + QStringLiteral("X") +
                                   QString::number(height) + QStringLiteral(" Image")
                             : undoText;
    img.f_CommitBuffer(std::move(buffer), undo);
}

void ImgX_Import::FromByteArray(const ImgXByteArray& bytes, const QString& undoText) {
    ImgX& img = *GetImgX();
    const QString source = Source("FromByteArray");
    int64_t w = 0, h = 0;
    // PictureSize checks the shape and yields the size together. The copy below depends on that
    // shape: three bytes per pixel, then the columns, then the rows.
    if (!bytes.PictureSize(w, h))
        img.f_RaiseError(
            5, source,
            QStringLiteral("The byte array must contain exactly three dimensions where the first has "
                           "bounds 0 to 2, the second has bounds 0 to Width -1 and the third has bounds "
                           "0 to Height -1."));
    auto buffer = std::make_unique<ImgX_Buffer>();
    if (!buffer->Allocate(int32_t(w), int32_t(h), 24))
        img.f_RaiseError(ImgXErr::OutOfMemory, source, QStringLiteral("Out Of Memory"));
    // One copy is enough because array and buffer both hold three bytes per pixel with no gaps
    // between rows: 100 by 50 pixels are 15000 bytes. The product is formed in 64 bits, as w and h
    // are int64_t.
    std::memcpy(buffer->Pointer(), bytes.Data.data(), size_t(w * h * 3));
    img.f_CommitBuffer(std::move(buffer), UndoOr(undoText, "Import From Byte Array"));
}
