#pragma once
// What the frame table reads of a picture clip when it copies the clip's matting for a duplicate:
// the colour components and the width that the clip holds through its loaded frame object.
// The picture clip class implements it; the table layer knows nothing more of the clip.

#include <cstdint>

namespace db {

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Red, green and blue of the matting colour, each 0 to 255.
    virtual int32_t FrameRed() const = 0;
    virtual int32_t FrameGreen() const = 0;
    virtual int32_t FrameBlue() const = 0;
    // The matting width in printer twips; 0 means no matting.
    virtual double FrameThickness() const = 0;
};

}  // namespace db
