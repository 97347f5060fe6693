#pragma once
// The shape picker: a small borderless window opened next to the tool window by the picture
// panel, showing outline shapes 1 to 36 as a grid of 4 x 4 shape buttons that scrolls by rows.
// It behaves like a drop-down: picking a shape, Cancel, Esc or activating any other window ends
// it. It returns nothing to the code that opened it; it calls its client (the picture panel)
// back, and the client reads the answer and unloads it. One instance, made on first use and
// destroyed by UnloadPickShapeWindow once the event that ended it has been handled.

#include <QPoint>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

class ImgX;
class QScrollBar;
class clsButtonFace;
class clsByteArrayImage;
class ctlPushButtonShape;
class ctlPushButtonText;

namespace controls {

// What the picker needs of the picture panel that opened it.
class ShapePickClient {
public:
    virtual ~ShapePickClient() = default;
    // Called once when the picker ends; the client reads CancelPressed and ShapeNumber and
    // unloads the picker.
    virtual void ShapePickComplete() = 0;
    // The tool window's top-left corner on the screen, pixels: the picker opens beside it.
    virtual QPoint ToolWindowTopLeft() const = 0;
};

// The client the picker answers; the picture panel sets itself when it is built.
void SetShapePickClient(ShapePickClient* client);
ShapePickClient* GetShapePickClient();

class frmPickShape : public QWidget {
public:
    frmPickShape();
    ~frmPickShape() override;  // Form_Unload

    // Lays the picker out afresh (background from ObjPassedBackground, shape buttons with the
    // face set), shows shapes 1 to 16 and shows the window; returns at once. Both objects are
    // borrowed: their holder keeps them.
    void PickShape(const clsByteArrayImage* ObjPassedBackground, const clsButtonFace* objPassedLargeFace);
    int32_t ShapeNumber() const { return shapeNumber_; }
    bool CancelPressed() const { return cancelled_; }
    bool Ready() const { return ready_; }

    // Grid row r (1 to 4), column c (1 to 4).
    ctlPushButtonShape* pbusRow(int r, int c) const { return rows_[size_t(r - 1)][size_t(c - 1)]; }
    QScrollBar* VScrollShapes() const { return vscroll_; }
    ctlPushButtonText* pbutCancel() const { return pbutCancel_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void SetSizesAndPositions();
    void FillShapeButtons();
    void VScrollShapes_Change();
    void FinishPick();

    bool ready_ = false;
    int32_t shapeNumber_ = 0;
    bool cancelled_ = false;
    bool wasActive_ = false;
    std::unique_ptr<ImgX> background_;
    const clsButtonFace* largeFace_ = nullptr;
    std::array<std::array<ctlPushButtonShape*, 4>, 4> rows_{};
    QScrollBar* vscroll_ = nullptr;
    ctlPushButtonText* pbutCancel_ = nullptr;
};

// The program's shape picker, made on first use.
frmPickShape& PickShapeWindow();
bool PickShapeWindowLoaded();
// Hides the picker and destroys it once the event being handled has returned; the next use
// makes a fresh one.
void UnloadPickShapeWindow();

}  // namespace controls
