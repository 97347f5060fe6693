#pragma once
// The image object: one picture held as an ImgX_Buffer, 24 numbered attributes, three events
// and the sub-objects through which the picture is read, written and drawn. Whoever creates an
// ImgX owns it (source images, clips, panels, buttons); it frees its pixel memory when it ends.
//
// Besides its public members it gives the classes of its family the operation frame that every
// import, export and effect follows (the f_ members): check for a picture, start a progress run,
// work on a new buffer, raise errors through the image so that the run is closed first, end the
// run and install the new buffer with an undo text.

#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/gdi/Gdi.h"
#include "src/imaging/ImgXByteArray.h"
#include "src/imaging/ImgX_Buffer.h"
#include "src/imaging/ImgX_TextBlocks.h"

class ImgX_Effects;
class ImgX_Import;
class ImgX_Export;
class ImgX_Support;
class ImgX_Text;

// Attribute numbers of Attrib.
enum ImgXAttribute : int32_t {
    ixaBitsPerPixel = 1,
    ixaBMPOption = 2,
    ixaDotsPerInchX = 3,
    ixaDotsPerInchY = 4,
    ixaChangedEvents = 5,
    ixaProgressEvents = 6,
    ixaMemoryStatusEvents = 7,
    ixaHBITMAPType = 8,
    ixaIconBackColor = 9,
    ixaJPGCommentKeys = 10,
    ixaJPGDCT = 11,
    ixaJPGOption = 12,
    ixaJPGQuality = 13,
    ixaLastFileName = 14,
    ixaLastFilePath = 15,
    ixaLastFileType = 16,
    ixaPNGValue = 17,
    ixaWMFBackColor = 18,
    ixaWMFDefHeight = 19,
    ixaWMFDefWidth = 20,
    ixaWMFOption = 21,
    ixaPNGOption = 22,
    ixaProgressText = 23,
    ixaTIFCompression = 24,
};

// Engine image type codes (reading, writing, ixaLastFileType, GetImageInfo).
enum ImgXType : int32_t {
    ixtNone = 0,
    ixtJPG = 1,
    ixtPNG = 2,
    ixtTIF = 3,
    ixtPCX = 4,
    ixtTGA = 5,
    ixtBMP = 6,
    ixtWMF = 7,
    ixtEMF = 8,
    ixtPSD = 9,
    ixtWBMP = 10,
};

// Engine error numbers besides 5 (bad argument).
namespace ImgXErr {
constexpr int32_t OutOfMemory = int32_t(0x8004028D);
constexpr int32_t DeviceContext = int32_t(0x80040296);
constexpr int32_t Aborted = int32_t(0x8004029A);
constexpr int32_t UnknownFormat = int32_t(0x8004038C);
constexpr int32_t NoClipboardBitmap = int32_t(0x8004038D);
}  // namespace ImgXErr

class ImgX {
public:
    ImgX();
    ~ImgX();
    ImgX(const ImgX&) = delete;
    ImgX& operator=(const ImgX&) = delete;

    // ---- Events, raised synchronously to the holder ----
    std::function<void(int32_t& Percent, bool& Cancel)> Progress;
    std::function<void()> Changed;
    std::function<void(int32_t PercentUsed, double Physical, double PhysicalUsed, double SwapFile,
                       double SwapFileUsed, double Virtual, double VirtualUsed)>
        MemoryStatus;

    // ---- Public members ----
    bool IsEmpty() const { return pBuffer->IsEmpty(); }
    void LetIsChanged(bool v) { isChanged_ = v; }
    bool IsChanged() const { return isChanged_; }
    ImgX_Effects& Effects();  // made on first use; defined with ImgX_Effects
    ImgX_Export& Export() { return *pExport; }
    ImgX_Import& Import() { return *pImport; }
    ImgX_Support& Support() { return *pSupport; }
    ImgX_TextBlocks& TextBlocks() { return *textBlocks_; }
    ImgX_Text& Text();  // made on first use; defined with ImgX_Text
    int32_t Colors() { return pBuffer->Colors(); }
    int32_t Height() const { return pBuffer->Height(); }
    int32_t Width() const { return pBuffer->Width(); }
    // Draws the From rectangle (image pixels) stretched into the To rectangle of the device
    // context. Sizes of 0 mean the whole extent; nothing is drawn for an empty image.
    void Render(gdi::HDC hdc, int32_t FromX, int32_t FromY, int32_t FromW, int32_t FromH, int32_t ToX,
                int32_t ToY, int32_t ToW, int32_t ToH, uint32_t RasterOp = gdi::SRCCOPY);
    // Empty QVariant for an attribute number outside 1..24.
    QVariant Attrib(int32_t attr) const;
    void LetAttrib(int32_t attr, const QVariant& newValue);

    // ---- The operation frame, for the classes of the family ----
    ImgX_Buffer& f_Buffer() { return *pBuffer; }
    gdi::Picture f_Picture() { return pBuffer->Picture(); }
    void f_StartProgress(const QString& source, const QString& progressText);
    void f_RaiseProgress(int32_t& percent, bool& cancel);
    void f_EndProgress();
    // Raises nothing for 0x8004028C (the library's success code); otherwise closes a progress
    // run first and throws the error.
    void f_RaiseError(int32_t errNumber, const QString& source, const QString& description);
    // The same for a number that is never the success code: closes a progress run and throws.
    [[noreturn]] void f_RaiseFailure(int32_t errNumber, const QString& source, const QString& description);
    // As f_RaiseError with the library's last error, except that a failure for which the library
    // left its success code is raised as "Unexpected Internal Error": no failure reads as success.
    [[noreturn]] void f_RaiseLibraryError(const QString& source);
    void f_CommitBuffer(std::unique_ptr<ImgX_Buffer> newBuffer, const QString& undoText);
    void f_RaiseMemoryStatus();
    void f_SetReadOnlyAttrib(int32_t attr, const QString& newValue);
    // Lays Top over Base at (X, Y) with Opacity 0..100 and TranspColor (-1 none); Top may be
    // replaced by a cropped copy.
    void f_OverlayBuffers(std::unique_ptr<ImgX_Buffer>& top, ImgX_Buffer& base, int32_t x, int32_t y,
                          int32_t opacity, int32_t transpColor);

    // The screen resolution in dots per inch (1440 / twips per pixel, rounded).
    static int32_t ScreenDpiX();
    static int32_t ScreenDpiY();
    // Megabytes with two decimals, as the MemoryStatus event reports an amount of bytes.
    static double MemoryMegabytes(double bytes);

private:
    void StoreAttrib(int32_t attr, const QVariant& newValue);
    struct Attributes {
        bool BMPOption = false;
        int32_t DotsPerInchX = 96;
        int32_t DotsPerInchY = 96;
        bool ChangedEvents = true;
        bool ProgressEvents = false;
        bool MemoryStatusEvents = false;
        int32_t HBITMAPType = 1;
        uint32_t IconBackColor = 0xFFFFFF;
        bool JPGCommentKeys = true;
        int32_t JPGDCT = 0;
        bool JPGOption = false;
        int32_t JPGQuality = 100;
        QString LastFileName;
        QString LastFilePath;
        int32_t LastFileType = 0;
        double PNGValue = 0;
        uint32_t WMFBackColor = 0xFFFFFF;
        int32_t WMFDefHeight = 480;
        int32_t WMFDefWidth = 640;
        bool WMFOption = true;
        bool PNGOption = false;
        QString ProgressText;
        int32_t TIFCompression = 1;  // the TIFF number: 1, 7, 32773 or 32946
    };

    void InstallBuffer(std::unique_ptr<ImgX_Buffer> buffer);

    std::shared_ptr<ImgX_TextBlocks> textBlocks_;
    std::unique_ptr<ImgX_Import> pImport;
    std::unique_ptr<ImgX_Export> pExport;
    std::shared_ptr<ImgX_Effects> pEffects;
    std::unique_ptr<ImgX_Buffer> pBuffer;
    std::shared_ptr<ImgX_Support> pSupport;
    Attributes attr_;
    bool isChanged_ = false;
    bool runActive_ = false;
    // Undo capacity: 0 until the undo ring is given slots; while it is 0 nothing is parked.
    int32_t undoCapacity_ = 0;

    // ---- Undo ring, pixel and palette access (ImgX_Undo.cpp) ----
public:
    // Parks the current picture on the undo ring and goes on with an identical copy.
    void UndoAddLevel(const QString& UndoText = {});
    // Let: the ring's capacity (0 or less drops the ring; a smaller one drops every level; a
    // larger one keeps them). Get: the undo levels held.
    void LetUndoCount(int32_t Count);
    int32_t UndoCount() const { return undoLevels_; }
    int32_t RedoCount() const { return redoLevels_; }
    // 0 is the most recent undo step / the next redo step; empty outside the levels held.
    QString UndoText(int32_t UndoItem) const;
    QString RedoText(int32_t RedoItem) const;
    void Undo();
    void Redo();
    // One pixel as a colour value (red in the lowest byte); the setter takes an OLE colour and
    // leaves an 8-bit picture at 24 bits.
    uint32_t Pixel(int32_t X, int32_t Y);
    void LetPixel(int32_t X, int32_t Y, uint32_t Color);
    // One raw palette entry of an 8-bit picture; the setter takes an OLE colour.
    uint32_t Palette(uint8_t Index);
    void LetPalette(uint8_t Index, uint32_t NewVal);
    // "No Image", or the last file name in capitals, size and colour count on one line.
    QString Info();

private:
    // The parking half of f_CommitBuffer: parks the current buffer under the undo text when the ring takes
    // it (not "No Undo", a picture present, capacity above 0).
    void f_FeedUndoRing(const QString& undoText);
    int32_t undoLevels_ = 0;
    int32_t redoLevels_ = 0;
    std::vector<std::unique_ptr<ImgX_Buffer>> undoBuffers_;
    std::vector<QString> undoTexts_;
    std::shared_ptr<ImgX_Text> pText;
};

// What an image object holding the byte array (FromByteArray) draws with Render and these
// arguments, drawn without making one: a picture of at most 256 colours, which the object renders
// from its exact palette, gives the same pixels. False, with nothing drawn, for an array or
// arguments that the import or Render would refuse (the image object then tells why).
bool RenderByteArray(gdi::HDC hdc, const ImgXByteArray& pixels, int32_t FromX, int32_t FromY, int32_t FromW,
                     int32_t FromH, int32_t ToX, int32_t ToY, int32_t ToW, int32_t ToH,
                     uint32_t RasterOp = gdi::SRCCOPY);
