#pragma once
// The writing side of the image object: picture files on disk or in memory, picture objects,
// byte arrays, icons and cursors. Owned by its ImgX, created and destroyed with it. Writing
// converts the image's own buffer to the depth written (no undo level, no Changed event).

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/isource/ISource.h"
#include "src/imaging/ImgXByteArray.h"

class ImgX;

class ImgX_Export {
public:
    explicit ImgX_Export(ImgX* owner) : owner_(owner) {}
    ImgX* GetImgX() const { return owner_; }

    // Writes the picture file; bitsPerPixel 0 (the image's own depth), 8 or 24. The file appears
    // complete or not at all: an existing file is replaced only by a finished new one, proved
    // whole on the disk. replace false: the file takes its name only while nothing has it (see
    // isource::ISOpenFileDest); WriteErrno() is then EEXIST.
    void ToFile(const QString& imagePath, int32_t imageType, int32_t bitsPerPixel = 0, bool replace = true);
    // Why the last ToFile could not write its file, in words for the user ("the disk is full"),
    // when the system gave a reason; empty otherwise.
    QString WriteFailureReason() const;
    // The same reason as the system's error number (0: none given).
    int WriteErrno() const { return writeErrno_; }
    // The same bytes into a byte array sized to the written file (types 1-6 and 9).
    void ToMemoryFile(std::vector<uint8_t>& buffer, int32_t imageType, int32_t bitsPerPixel = 0);
    gdi::Picture ToPicture();
    // Bounds 0 to 2, 0 to width - 1, 0 to height - 1; the image stays at 24 bits.
    void ToByteArray(ImgXByteArray& buffer);
    gdi::Picture ToIcon(int32_t width = 0, int32_t height = 0, bool grayScale = false);
    gdi::Picture ToCursor(int32_t width = 0, int32_t height = 0, int32_t hotSpotX = 0, int32_t hotSpotY = 0,
                          bool grayScale = false);

private:
    void f_WriteImage(isource::Dest* dest, int32_t imageType, int32_t& bitsPerPixel);

    ImgX* owner_;
    int writeErrno_ = 0;
};
