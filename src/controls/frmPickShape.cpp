// The shape picker.

#include "src/controls/frmPickShape.h"

#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QScrollBar>

#include "platform/ui/BorderlessWindow.h"
#include "src/controls/WindowedButton.h"
#include "src/controls/clsButtonFace.h"
#include "src/controls/clsByteArrayImage.h"
#include "src/controls/ctlPushButtonShape.h"
#include "src/controls/ctlPushButtonText.h"
#include "src/core/Traced.h"
#include "src/imaging/ImgX.h"

namespace controls {

namespace {

// Holds the one client pointer in a function-local static and returns it by reference, so the
// setter and getter below share it. It starts null, and both SetSizesAndPositions and FinishPick
// handle that.
ShapePickClient*& Client() {
    static ShapePickClient* client = nullptr;
    return client;
}

// A QPointer turns null by itself when the widget is destroyed, so this never refers to a dead
// window.
QPointer<frmPickShape>& Instance() {
    static QPointer<frmPickShape> window;
    return window;
}

}  // namespace

void SetShapePickClient(ShapePickClient* client) { Client() = client; }
ShapePickClient* GetShapePickClient() { return Client(); }

frmPickShape::frmPickShape() : QWidget(nullptr) {
    setWindowTitle(QStringLiteral("Choose a Shape"));
    ui::MakeBorderless(this, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 128));
    setPalette(pal);
    setAutoFillBackground(true);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            auto* button = new ctlPushButtonShape(this);
            button->Click = [this, button] {
                // The number is read at the click, not when the handler is made, because scrolling
                // gives the same sixteen buttons new shape numbers.
                shapeNumber_ = button->ShapeNumber();
                cancelled_ = false;
                FinishPick();
            };
            rows_[size_t(r)][size_t(c)] = button;
        }
    }
    vscroll_ = new QScrollBar(Qt::Vertical, this);
    // Changes are reported at the end of a thumb drag, not while it moves.
    vscroll_->setTracking(false);
    QObject::connect(vscroll_, &QScrollBar::valueChanged, this, [this] {
        FromQt(QStringLiteral("frmPickShape.VScrollShapes_Change"), [&] { VScrollShapes_Change(); });
    });
    pbutCancel_ = new ctlPushButtonText(this);
    pbutCancel_->Click = [this] {
        cancelled_ = true;
        FinishPick();
    };
}

// Defined here because the unique_ptr member needs ImgX to be a complete type when it deletes the
// image.
frmPickShape::~frmPickShape() {
    background_.reset();
    largeFace_ = nullptr;
}

void frmPickShape::PickShape(const clsByteArrayImage* ObjPassedBackground,
                             const clsButtonFace* objPassedLargeFace) {
    // Stays false during the whole set-up: until it is raised again, paintEvent draws nothing and
    // FinishPick returns at once.
    ready_ = false;
    if (!ObjPassedBackground || !objPassedLargeFace)
        RaiseObjectNotSet(QStringLiteral("frmPickShape.PickShape"));
    background_ = ObjPassedBackground->Image();
    largeFace_ = objPassedLargeFace;
    // Must follow the two assignments, since it sizes the window from background_ and passes
    // largeFace_ to the buttons. It must also precede the fill, which reads the scroll value reset
    // here.
    SetSizesAndPositions();
    FillShapeButtons();
    ready_ = true;
    // A change of activation that arrives before the new showing has been active must not count as
    // Cancel.
    wasActive_ = false;
    show();
    raise();
    activateWindow();
}

void frmPickShape::SetSizesAndPositions() {
    Traced(QStringLiteral("frmPickShape.SetSizesAndPositions"), [&] {
        setFixedSize(background_->Width(), background_->Height());
        const ShapePickClient* client = Client();
        const QPoint tools = client ? client->ToolWindowTopLeft() : QPoint(0, 0);
        // Without a client the corner is taken as (0, 0), which puts the window at (4, 183).
        move(tools.x() + 4, tools.y() + 183);
        // The first argument follows the row and the second the column, in steps of 88 pixels: 10,
        // 98, 186, 274.
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 4; ++c)
                pbusRow(r, c)->ButtonSetup(10 + 88 * (r - 1), 10 + 88 * (c - 1), 10, largeFace_);
        // Set up before the value, so that putting it back to 1 fills nothing twice.
        const QSignalBlocker quiet(vscroll_);
        vscroll_->setGeometry(362, 10, 21, 349);
        vscroll_->setMinimum(1);
        // The value is the number of the top visible row. At 6 the grid starts with shape (6 - 1)
        // * 4 + 1 = 21 and ends with 36.
        vscroll_->setMaximum(6);
        vscroll_->setSingleStep(1);
        // One less than the four visible rows, so a page keeps one row in view: from 1 to 4 the
        // grid goes from shapes 1-16 to 13-28.
        vscroll_->setPageStep(3);
        vscroll_->setValue(1);
        pbutCancel_->ButtonSetup(362, 140, modUtilities::ButtonFace(), QStringLiteral("Cancel"), 5);
    });
}

void frmPickShape::FillShapeButtons() {
    // Starts one below the first shape because the loop increments before use: value 3 gives n =
    // 8, so the buttons get 9 to 24.
    int32_t n = (vscroll_->value() - 1) * 4;
    for (int r = 1; r <= 4; ++r) {
        for (int c = 1; c <= 4; ++c) {
            ++n;
            pbusRow(r, c)->LetShapeNumber(n);
            pbusRow(r, c)->LetEnabled(true);
        }
    }
}

void frmPickShape::VScrollShapes_Change() {
    Traced(QStringLiteral("frmPickShape.VScrollShapes_Change"), [&] {
        // Keeps the user from moving the bar again until all sixteen buttons have their new
        // numbers.
        vscroll_->setEnabled(false);
        FillShapeButtons();
        vscroll_->setEnabled(true);
    });
}

void frmPickShape::FinishPick() {
    // Lets each PickShape end once. Closing the window can also deactivate it, and with ready_
    // already false that late event neither calls the client again nor changes the answer.
    if (!ready_) return;
    ready_ = false;
    background_.reset();
    largeFace_ = nullptr;
    update();
    // With a client, unloading is left to it, since it still has to read the answer from this
    // window. Without one the picker unloads itself.
    if (ShapePickClient* client = Client()) {
        client->ShapePickComplete();
    } else {
        UnloadPickShapeWindow();
    }
}

void frmPickShape::paintEvent(QPaintEvent*) {
    if (!ready_ || !background_) return;
    FromQt(QStringLiteral("frmPickShape.Form_Paint"), [&] {
        QImage surface(background_->Width(), background_->Height(), QImage::Format_RGB32);
        DrawFace(*background_, surface);
        QPainter painter(this);
        painter.drawImage(0, 0, surface);
    });
}

void frmPickShape::keyPressEvent(QKeyEvent* e) {
    Traced(QStringLiteral("frmPickShape.Form_KeyPress"), [&] {
        if (e->key() == Qt::Key_Escape) {
            e->accept();
            cancelled_ = true;
            FinishPick();
            return;
        }
        QWidget::keyPressEvent(e);
    });
}

void frmPickShape::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange) {
        FromQt(QStringLiteral("frmPickShape.Form_Deactivate"), [&] {
            // The same event type reports gaining and losing activation, so the current state
            // tells which one happened.
            if (isActiveWindow()) {
                wasActive_ = true;
            } else if (ready_ && wasActive_) {
                // Another window became active: the same as Cancel.
                cancelled_ = true;
                FinishPick();
            }
        });
    }
    QWidget::changeEvent(e);
}

frmPickShape& PickShapeWindow() {
    QPointer<frmPickShape>& window = Instance();
    if (!window) window = new frmPickShape();
    return *window;
}

bool PickShapeWindowLoaded() { return !Instance().isNull(); }

void UnloadPickShapeWindow() {
    QPointer<frmPickShape>& window = Instance();
    if (!window) return;
    frmPickShape* closing = window;
    // Cleared before hide(), so that a nested call finds nothing to close and PickShapeWindow
    // makes a fresh window while the old one awaits deletion.
    window = nullptr;
    closing->hide();
    // This is usually reached from a handler of the window or one of its buttons, so deletion
    // waits until that handler has returned.
    closing->deleteLater();
}

}  // namespace controls
