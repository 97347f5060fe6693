#pragma once
// One program graphic held in memory as decoded pixels (24 bits, channel by x by y). Loaded once
// from the "ProgramGraphics" folder; every Image call hands out a fresh image object built from
// those pixels, which its caller owns. Whoever loads it owns it (a face set, a panel).

#include <QString>
#include <cstddef>  // before ImgXByteArray.h, which uses size_t without including it
#include <cstdint>
#include <memory>

#include "src/imaging/ImgXByteArray.h"

class ImgX;

class clsByteArrayImage {
public:
    clsByteArrayImage() = default;
    ~clsByteArrayImage();
    clsByteArrayImage(const clsByteArrayImage&) = delete;
    clsByteArrayImage& operator=(const clsByteArrayImage&) = delete;

    // Reads the named file (name with extension, no folder) of the program pictures and keeps its
    // pixels; a missing file ends the program after its message.
    void Load(const QString& strFileName);
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // A new image object holding a copy of the kept pixels.
    std::unique_ptr<ImgX> Image() const;

private:
    ImgXByteArray pixels_;
    int32_t width_ = 0;
    int32_t height_ = 0;
};
