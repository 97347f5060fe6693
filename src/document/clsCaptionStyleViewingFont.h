#pragma once
// The screen font of a named caption style's sample: the font that shows the sample text on the
// main window's canvas as wide as the text would print at the style's point size, whatever the
// canvas's scale. It measures on the printer and fits on the canvas, both above the settings
// layer that holds clsCaptionStyle, so it lives here beside the captions' own fitting.

#include <QString>

#include "platform/gdi/Gdi.h"

class clsCaptionStyle;

// A new font for drawing the sample on the canvas; the caller owns it and deletes it. A font
// that cannot be made raises error -1 "Failed" from "CreateFontIndirect".
gdi::HFONT CreateViewingFont(const clsCaptionStyle& style, const QString& sample);
