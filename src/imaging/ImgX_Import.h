#pragma once
// The reading side of the image object: picture files from disk or memory, and the imports from
// picture objects, device contexts, DIBs, another image, a byte array, the clipboard, the screen
// and a new blank image. Owned by its ImgX, created and destroyed with it. Every import commits
// a new buffer with an undo text; the image is unchanged when an import fails.

#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/isource/ISPixelOps.h"
#include "src/imaging/ImgXByteArray.h"

class ImgX;

class ImgX_Import {
public:
    explicit ImgX_Import(ImgX* owner) : owner_(owner) {}
    ImgX* GetImgX() const { return owner_; }

    // Reads a picture file (page 1-based; only TIFF files have more pages). Sets the last-file
    // attributes and clears IsChanged.
    void FromFile(const QString& imagePath, int32_t page = 1, const QString& undoText = {});
    // Reads a complete picture file held in memory (types 1-6 and 9), always at 24 bits.
    void FromMemoryFile(const std::vector<uint8_t>& buffer, int32_t imageType, const QString& undoText = {});

    // A null picture changes nothing.
    void FromPicture(const gdi::Picture* newPicture, const QString& undoText = {});
    void FromClipBoard(const QString& undoText = {});
    void FromDeviceContext(gdi::HDC hdc, int32_t L, int32_t T, int32_t W, int32_t H,
                           const QString& undoText = {});
    void FromPackedDIB(const void* pDIB, const QString& undoText = {});
    void FromDIB(const void* pDIBData, const isource::BitmapInfoHeader* pBitmapInfoHeader,
                 const uint32_t* pPalette, const QString& undoText = {});
    void FromImgX(ImgX* otherImgX, const QString& undoText = {});
    void FromNew(int32_t width, int32_t height, uint32_t backColor, const QString& undoText = {});
    void FromScreen(const QString& undoText = {});
    void FromByteArray(const ImgXByteArray& bytes, const QString& undoText = {});

private:
    void f_ReadImage(isource::Source* source, int32_t page, int32_t imageType, const QString& imagePath,
                     int32_t bitDepth, const QString& undoText);

    ImgX* owner_;
};

// The bitmap that FromFile followed by Export.ToPicture makes of a PNG or JPEG file, read without
// touching anything process-wide (progress, the texts found), so that it may run on any thread.
// False for other types and whenever the read fails: FromFile then tells why.
bool ReadPictureInBackground(const QString& imagePath, QImage& picture);
