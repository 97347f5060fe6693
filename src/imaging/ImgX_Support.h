#pragma once
// The one service object that every image object hands out through Support: picture file type
// and size, OLE colour translation, RGB/HSL in byte form, a new GUID, the screen device context
// and version texts. The first image object creates it; it lives until the program ends.

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/gdi/Gdi.h"

class ImgX_Support {
public:
    ImgX_Support();
    ~ImgX_Support();
    ImgX_Support(const ImgX_Support&) = delete;
    ImgX_Support& operator=(const ImgX_Support&) = delete;

    // The colour value (red in the lowest byte) of an OLE colour, or -1.
    int32_t TranslateColor(uint32_t color, int32_t palette = 0);
    // The engine type code of a picture file (0 when not recognised, with W, H, BitDepth and
    // Pages 0); a file that cannot be opened raises the library's error, source "GetImageInfo()".
    int32_t GetImageInfo(const QString& fileName, int32_t& W, int32_t& H, int32_t& BitDepth, int32_t& Pages);
    // A device context on the screen's picture (its size and depth), made when first asked for.
    gdi::HDC ScreenDC();
    // A new braced GUID text of 38 characters; empty on failure.
    QString CreateGUID();
    // Raises error 5 "Bad Color Parameter" (source "ImgX_ExtractRGB") for an invalid colour.
    void ExtractRGB(uint32_t color, uint8_t& R, uint8_t& G, uint8_t& B);
    void ExtractHSL(uint32_t color, uint8_t& H, uint8_t& S, uint8_t& L);
    void HSLtoRGB(uint8_t H, uint8_t S, uint8_t L, uint8_t& R, uint8_t& G, uint8_t& B);
    void RGBtoHSL(uint8_t R, uint8_t G, uint8_t B, uint8_t& H, uint8_t& S, uint8_t& L);
    // The imaging library's version text (cached after the first success); never raises.
    QString ImgSourceVersion();
    // The engine's own version, major.minor.revision.
    QString ImgXVersion() const;
    void ShowAbout(int32_t fadeInOut) {}

private:
    QImage screenImage_;
    std::unique_ptr<gdi::DeviceContext> screenDC_;
    QString libraryVersion_;
};

namespace isource {
class Source;
}

// GetImageInfo's answer for a source already open on the file (left where the reading ended); it
// touches nothing process-wide but the library's last error, so that it may run on any thread.
int32_t ImageInfoOfSource(isource::Source* source, const QString& fileName, int32_t& W, int32_t& H,
                          int32_t& BitDepth, int32_t& Pages);
