#pragma once
// Drawing-surface calls of the program over the drawing layer.

#include <cstdint>

#include "platform/gdi/Gdi.h"

namespace modWin32api {

// A 24-bit colour bitmap of the size given, compatible with the device context; it belongs to
// the caller. Raises error -1 "Failed" (source "TYCreateDIBSection") when it cannot be made.
gdi::HBITMAP TYCreateDIBSection(gdi::HDC hdc, int32_t width, int32_t height);

}  // namespace modWin32api
