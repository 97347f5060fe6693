// Drawing-surface calls.

#include "src/imaging/modWin32api.h"

#include "platform/common/ProgramError.h"

namespace modWin32api {

gdi::HBITMAP TYCreateDIBSection(gdi::HDC hdc, int32_t width, int32_t height) {
    gdi::HBITMAP bitmap;
    if (width > 0 && height > 0) bitmap = gdi::CreateDIBSection(hdc, width, height);
    // The handle test covers both a size of 0 or less, for which no creation is tried, and a
    // creation that failed.
    if (!bitmap) throw ProgramError(-1, QStringLiteral("Failed"), QStringLiteral("TYCreateDIBSection"));
    return bitmap;
}

}  // namespace modWin32api
