// The about box.

#include "src/controls/frmAbout.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include "platform/gdi/Gdi.h"
#include "platform/ui/ProgramFolder.h"
#include "platform/ui/ScreenMetrics.h"
#include "src/core/Globals.h"
#include "src/core/Traced.h"

namespace controls {

// Draws the about box's face in code and lays the title, version and install folder over it.
// Background is static because its image goes to the SkinnedDialog constructor before any frmAbout
// member exists. The constructor then places the window, makes the labels and adds the OK button;
// ShowAboutBox runs the whole as a modal window on the stack.
QImage frmAbout::Background() {
    QImage image(340, 280, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 280);
    sky.setColorAt(0.0, QColor(18, 34, 86));
    sky.setColorAt(1.0, QColor(6, 12, 40));
    p.fillRect(image.rect(), sky);
    // A stack of three photographs, slightly turned, left of the title and above the folder.
    p.setRenderHint(QPainter::Antialiasing, true);
    const struct {
        double angle;
        QColor inside;
    } prints[] = {{-12, QColor(70, 120, 170)}, {6, QColor(190, 140, 70)}, {-2, QColor(90, 150, 90)}};
    // Later prints cover earlier ones, so the one turned by -2 degrees lies on top.
    for (const auto& print : prints) {
        // Without save and restore the turns and shifts would add up: the second print would stand
        // at -12 + 6 = -6 degrees and away from the stack.
        p.save();
        p.translate(84, 48);
        p.rotate(print.angle);
        p.setPen(QPen(QColor(30, 30, 30), 1));
        p.setBrush(QColor(245, 242, 232));
        p.drawRect(QRectF(-40, -28, 80, 58));
        QRadialGradient light(QPointF(-8, -8), 50);
        light.setColorAt(0, print.inside.lighter(140));
        light.setColorAt(1, print.inside);
        p.setPen(Qt::NoPen);
        p.setBrush(light);
        // The picture leaves 5 pixels of paper at the left, right and top, and 11 at the bottom
        // (30 - 19).
        p.drawRect(QRectF(-35, -23, 70, 42));
        p.restore();
    }
    // A thin rule under the install path and a frame around the whole face.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(120, 140, 200));
    p.drawLine(20, 200, 320, 200);
    p.setPen(QColor(150, 170, 230));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so 339 by 279
    // reaches the last column and row of the 340 by 280 image.
    p.drawRect(0, 0, 339, 279);
    p.setPen(QColor(40, 60, 120));
    p.drawRect(2, 2, 335, 275);
    return image;
}

frmAbout::frmAbout() : SkinnedDialog(QStringLiteral("frmAbout"), Background(), QColor(0, 0, 0)) {
    Traced(QStringLiteral("frmAbout.Form_Load"), [&] {
        setWindowTitle(QStringLiteral("About"));
        SetKeyPreview(false);
        const ui::ScreenMetrics screen = ui::Screen();
        move((screen.WidthPixels - width()) / 2, (screen.HeightPixels - height()) / 2);

        QFont titleFont(gdi::MapFaceName(QStringLiteral("Arial")));
        titleFont.setPointSizeF(12.75);
        titleFont.setBold(true);
        QFont windowFont(gdi::MapFaceName(QStringLiteral("MS Sans Serif")));
        windowFont.setPointSizeF(8);

        lblTitle = NewLabel(QStringLiteral("Tessaly's\r\nRavar Ovido"), 169, 26, Qt::AlignLeft, titleFont);
        lblTitle->setObjectName(QStringLiteral("lblTitle"));
        lblVersion = NewLabel(Globals::ProgramVersion, 170, 67, Qt::AlignLeft, windowFont);
        lblVersion->setObjectName(QStringLiteral("lblVersion"));
        lblInstallPath = NewLabel(QString(), 20, 92, Qt::AlignLeft, windowFont);
        lblInstallPath->setObjectName(QStringLiteral("lblInstallPath"));
        lblInstallPath->setWordWrap(true);
        // A fixed box with word wrap lets a long folder run on to further lines; it ends at y 134,
        // above the rule at 200.
        lblInstallPath->setGeometry(20, 92, 313, 42);
        lblInstallPath->setText(QStringLiteral("Installed in\n") + ui::ProgramFolder());

        MakeOKButton(217, 126);
    });
}

void ShowAboutBox() {
    frmAbout about;
    about.ShowModal();
}

}  // namespace controls
