#pragma once
// The full-screen print preview: the current page as it will print, on a white sheet of its
// paper in its orientation, as large as the screen allows with the paper's proportions kept,
// centred on a tiled background, with the page drawn inside the sheet's printable area. When the
// page's annotations name the printer and that is the PDF printer, a line on the background says
// where its files go. Not
// modal: DoIt shows it and returns; any click or key but F12 (the key that opens it) closes it.
//
// The window is made by the first DoIt after it was closed and destroyed when it closes; while
// it exists it is the preview canvas the page renderers draw on.

#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/gdi/Gdi.h"
#include "src/document/DocumentHost.h"

class QLabel;
namespace ui {
class PictureBox;
}

namespace printing {

class frmPreview : public QWidget {
public:
    frmPreview();  // Form_Load
    ~frmPreview() override;

    // Shows the preview of the current page, or explains why not.
    static void DoIt();

    double PixPerPrnTwipX() const { return pixPerPrnTwipX_; }
    double PixPerPrnTwipY() const { return pixPerPrnTwipY_; }

    // The sheet's place on the screen (pixels; a centred edge may lie on a half pixel).
    double PaperLeft() const { return paperLeft_; }
    double PaperTop() const { return paperTop_; }
    double PaperWidth() const { return paperWidth_; }
    double PaperHeight() const { return paperHeight_; }

private:
    ui::PictureBox* picBackground = nullptr;  // the window's own surface
    QLabel* lblPaper = nullptr;
    QWidget* lblFiller = nullptr;
    ui::PictureBox* picCanvas = nullptr;
    // On the background beside or below the sheet, while the page's annotations name the PDF
    // printer: the folder its files go to.
    QLabel* lblPdfFolder = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void Show();
    void RenderPage();
    void ShowPdfFolder(double screenW, double screenH);
    void CloseOnInput(QEvent* event);
    void Unload();

    double pixPerPrnTwipX_ = 0;
    double pixPerPrnTwipY_ = 0;
    double paperLeft_ = 0, paperTop_ = 0, paperWidth_ = 0, paperHeight_ = 0;
    // While the window exists the page renderers draw the preview on its canvas.
    class PreviewLink;
    std::unique_ptr<PreviewLink> previewLink_;
    std::unique_ptr<core::ScopedInstall<document::PreviewCanvas>> previewInstalled_;
    bool unloading_ = false;
};

// The preview window while it exists (null when closed).
frmPreview* PreviewWindow();

}  // namespace printing
