#pragma once
// The ten skin pictures of the popup menus, drawn in known flat colours so that a pixel of a
// composed menu tells which picture it came from, and the page window's menu style.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

#include "platform/ui/ProgramFolder.h"
#include "src/controls/clsPopupStyle.h"

namespace popup_fixture {

inline const QColor kBackground(200, 200, 255);
inline const QColor kHilight(0, 0, 128);
inline const QColor kEdge(90, 40, 0);
inline const QColor kCorner(255, 140, 0);

// Corners 4 x 4, side edges 3 wide, top and bottom edges 2 high (so the sizes tell them apart).
inline void WriteMenuPictures() {
    const QString folder = ui::ProgramFolder() + QStringLiteral("/ProgramGraphics/");
    QDir().mkpath(folder);
    const auto save = [&](const char* name, QSize size, const QColor& color) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString file = QLatin1String(name);
        image.save(folder + file, file.endsWith(QLatin1String(".jpg")) ? "JPG" : "PNG", 100);
    };
    save("MnuBackground.jpg", {16, 16}, kBackground);
    save("MnuHilight.jpg", {16, 16}, kHilight);
    for (const char* corner :
         {"MnuTopLeft.png", "MnuTopRight.png", "MnuBottomLeft.png", "MnuBottomRight.png"})
        save(corner, {4, 4}, kCorner);
    save("MnuLeft.png", {3, 8}, kEdge);
    save("MnuRight.png", {3, 8}, kEdge);
    save("MnuTop.png", {8, 2}, kEdge);
    save("MnuBottom.png", {8, 2}, kEdge);
}

inline int32_t ColorValue(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// The page window's style (without its pictures).
inline void PageWindowStyle(clsPopupStyle& s) {
    s.ItemFont().LetName(QStringLiteral("Arial"));
    s.ItemFont().LetSize(9);
    s.LetTopMargin(13);
    s.LetBottomMargin(17);
    s.LetLeftMargin(16);
    s.LetRightMargin(16);
    s.LetItemHeight(14);
    s.LetItemSpace(0);
    s.LetFlyoutSpace(0);
    s.LetNormalBackColor(ColorValue(200, 200, 255));
    s.LetNormalTextColor(ColorValue(0, 0, 0));
    s.LetReversedBackColor(ColorValue(0, 0, 128));
    s.LetReversedTextColor(ColorValue(255, 255, 255));
}

}  // namespace popup_fixture
