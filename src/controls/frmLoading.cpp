// The splash window.

#include "src/controls/frmLoading.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include "platform/gdi/Gdi.h"
#include "platform/ui/BorderlessWindow.h"
#include "src/controls/CaptionLabel.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/core/EventPump.h"
#include "src/core/Globals.h"
#include "src/core/Traced.h"

namespace frmLoading {

namespace {

// Tracks the splash window through one QPointer, which turns null when the widget is deleted. Show
// therefore makes a window only when none exists, Unload does nothing without one, and a later
// Show can build another. SetProgressMsg sends each step to the debug log first and then, if the
// window exists, to its step label.
QPointer<SplashWindow>& TheWindow() {
    static QPointer<SplashWindow> window;
    return window;
}

QFont ArialBold(double points) {
    QFont font = controls::ArialFont(points);
    font.setBold(true);
    return font;
}

QLabel* NewLabel(QWidget* parent, const QString& text, const QFont& font, Qt::Alignment alignment) {
    return controls::NewPlainTextLabel(parent, text, font, alignment, Qt::black);
}

}  // namespace

SplashWindow::SplashWindow() {
    Traced(QStringLiteral("frmLoading.Form_Load"), [&] {
        setObjectName(QStringLiteral("frmLoading"));
        setWindowTitle(QStringLiteral("Loading"));
        ui::MakeBorderless(this, false);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::black);
        setPalette(palette);
        setAutoFillBackground(true);

        const gdi::Picture picture = modUtilities::LoadProgramPicture(QString::fromLatin1(kSplashPicture));
        if (picture.Type() == gdi::Picture::Bitmap && picture.BitmapHandle())
            picture_ = picture.BitmapHandle()->image.convertToFormat(QImage::Format_RGB32);
        // The window takes the exact size of its picture; inside it, places are pixels.
        setFixedSize(picture_.size());

        lblLoading = NewLabel(this, QStringLiteral("Now Loading..."), ArialBold(14.25), Qt::AlignLeft);
        lblLoading->setObjectName(QStringLiteral("lblLoading"));
        // The label must have its final size here, because the progress label is placed from its
        // right edge.
        lblLoading->adjustSize();
        lblLoading->move(24, 19);

        lblProgress = NewLabel(this, QString(), ArialBold(14.25), Qt::AlignRight);
        lblProgress->setObjectName(QStringLiteral("lblProgress"));
        // The progress label fills the rest of the row up to 22 pixels from the window's right
        // edge. With a window 400 wide and a first label 130 wide, left is 24 + 130 = 154 and the
        // width 400 - 154 - 22 = 224, so right-aligned text ends at 378.
        const int left = lblLoading->x() + lblLoading->width();
        lblProgress->setGeometry(left, lblLoading->y(), width() - left - 22, lblLoading->height());

        lblVersion = NewLabel(this, Globals::ProgramVersion, ArialBold(9.75), Qt::AlignLeft);
        lblVersion->setObjectName(QStringLiteral("lblVersion"));
        lblVersion->adjustSize();
        lblVersion->move(62, 305);

        ui::CenterOnScreen(this);
    });
}

void SplashWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}

void Show() {
    if (!TheWindow()) TheWindow() = new SplashWindow;
    TheWindow()->show();
    // show() alone only queues the first painting; the pending events have to run for the picture
    // to appear.
    LetEventsRun();
}

void Unload() {
    if (SplashWindow* window = TheWindow()) {
        window->hide();
        // Deleted at once rather than through deleteLater, so Current() gives null as soon as this
        // returns.
        delete window;
    }
}

void SplashWindow::ShowProgress(const QString& text) {
    lblProgress->setText(text);
    // repaint() paints within the call, whereas the update that setText schedules would wait for
    // the event loop.
    lblProgress->repaint();
}

SplashWindow* Current() { return TheWindow().data(); }

void SetProgressMsg(const QString& text) {
    modUtilities::DebugLog(text);
    if (SplashWindow* window = TheWindow()) {
        window->ShowProgress(text);
    }
}

}  // namespace frmLoading
