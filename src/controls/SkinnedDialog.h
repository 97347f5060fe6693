#pragma once
// What the small skinned modal dialogs share: a borderless window without a taskbar entry whose
// face is a picture kept in a persistent image (the surface its text buttons paint on), labels of
// white plain text, sunken input frames, OK and Cancel buttons of the modal kind, and the key
// preview by which Esc cancels and Enter confirms whatever control has the focus. A dialog is
// "loaded" while the object lives; the entry members show it modally and the modal showing ends
// when the dialog hides itself. Owned by whoever asked the question; the caller deletes it after
// reading the answer.

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <functional>
#include <memory>
#include <optional>

#include "src/controls/ButtonProtocol.h"
#include "src/core/Seat.h"

class QLabel;
class QLineEdit;
namespace ui {
class ClickLabel;
class PictureBox;
}  // namespace ui

namespace controls {

// The tool window's top-left corner in twips (screen coordinates): the origin from which the
// entry dialogs place themselves. The tool window installs its own while it is loaded; without it
// the corner is 0, 0.
class ToolWindowCorner {
public:
    virtual ~ToolWindowCorner() = default;
    virtual QPoint TopLeftTwips() const = 0;
};
core::Seat<ToolWindowCorner>& ToolWindowCornerSeat();

// The window position dx, dy screen pixels right of and below the tool window's corner, computed
// in twips in single precision as the screen's factors give them, then back to whole pixels.
QPoint BesideToolWindow(int32_t dx, int32_t dy);

// Draws a sunken edge two pixels wide on the picture's border: the outer and inner top row and
// left column, then the inner and outer bottom row and right column.
void DrawSunkenEdge(QImage& picture, const QColor& outerTopLeft, const QColor& innerTopLeft,
                    const QColor& innerBottomRight, const QColor& outerBottomRight);

// The input frames of the dialogs: a sunken edge two pixels wide around a white inside.
QImage SunkenInputFrame(int width, int height);

// Reads the leading number of a text as a decimal number: blanks first are skipped, then an
// optional sign, digits, a point and digits; reading stops at the first character that cannot
// continue the number. A text that does not begin with a number reads 0. Never infinite.
double LeadingNumber(const QString& text);

// A dialog face from the program pictures; a missing one ends the program after its message.
QImage ProgramFace(const QString& file);

// The Arial 9 of the dialogs' labels and boxes.
QFont DialogFont();

// A text box that lets through only the characters `accept` allows, dropping the others without
// a sound (control characters too, so a pasted text never arrives); keys that give no
// character (arrows, Delete) always pass.
void FilterBoxCharacters(QLineEdit* box, std::function<bool(QChar)> accept);

class SkinnedDialog : public QDialog, public ModalButtonHost {
public:
    ~SkinnedDialog() override;

    gdi::HDC Get_hDC() override;
    void RefreshMe() override;
    ui::PictureBox* Picture() const { return picture_; }

    // True after Cancel or Esc, False after OK or Enter.
    bool Cancelled() const { return blnCancelled_; }

    void pbutOK_Click();
    void pbutCancel_Click();

    // Closing by the window system or a script is a Cancel where Esc cancels; otherwise nothing.
    void reject() override;
    void setVisible(bool visible) override;

protected:
    // traceName names the window in trace names; the face is the picture given (the window
    // takes its size), under the window colour.
    SkinnedDialog(const QString& traceName, const QImage& face, const QColor& windowColor);

    // The click catchers and caption labels of the buttons (null for a button the dialog lacks).
    ui::ClickLabel* lblOKClick = nullptr;
    QLabel* lblOKText = nullptr;
    ui::ClickLabel* lblCancelClick = nullptr;
    QLabel* lblCancelText = nullptr;

    // A transparent label of white plain text in the font given, sized to its text.
    QLabel* NewLabel(const QString& text, int left, int top, Qt::Alignment alignment,
                     const QFont& font = DialogFont());
    // Places the text in the label, line breaks kept, and sizes the label to it.
    static void SetLabelText(QLabel* label, const QString& text);
    // A sunken frame and the borderless box 3 pixels inside it, in front of it.
    QLineEdit* NewInputBox(QLabel*& frame, int left, int top, int width, int height, Qt::Alignment alignment);

    // The OK button (and the Cancel button) with the face root "FXSetMattingWidth", extension
    // "png", the caption 5 pixels below the top.
    void MakeOKButton(int top, int left, const QString& caption = QStringLiteral("OK"));
    void MakeCancelButton(int top, int left);
    const std::shared_ptr<ModalTextButton>& pbutOK() const { return pbutOK_; }
    const std::shared_ptr<ModalTextButton>& pbutCancel() const { return pbutCancel_; }

    // Esc and Enter reach the dialog first from every control; a dialog without them (the about
    // box, the summary) turns the preview off.
    void SetKeyPreview(bool on) { keyPreview_ = on; }
    // Shows the dialog modally; returns when it has hidden itself.
    void ShowModal();
    // Ends the modal showing with the cancelled flag set as given.
    void HideWith(bool cancelled);
    // The caret after the box's last character, nothing selected; with focus, the box takes it.
    static void CaretToEnd(QLineEdit* box, bool focus);
    // Runs each time the dialog is shown, after the window system has it (focus, caret).
    virtual void Activated() {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

    QString traceName_;

private:
    bool PreviewKey(QKeyEvent* e);

    ui::PictureBox* picture_ = nullptr;
    std::shared_ptr<ModalTextButton> pbutOK_;
    std::shared_ptr<ModalTextButton> pbutCancel_;
    bool blnCancelled_ = false;
    bool keyPreview_ = true;
};

// The entry dialogs' shared body: the face "Dialog220x160.jpg", the prompt, the input frame with
// its box and the OK and Cancel buttons; the box takes the focus with the caret after its text.
class NumberEntryDialog : public SkinnedDialog {
protected:
    QLabel* lblPrompt = nullptr;
    QLabel* imgInputBox = nullptr;
    QLineEdit* txtInputBox = nullptr;

    // frame: the input frame's place and size; maxLength caps the box; accept filters it.
    NumberEntryDialog(const QString& traceName, int promptTop, const QRect& frame, int maxLength,
                      std::function<bool(QChar)> accept, int buttonTop);
    void Activated() override;
};

}  // namespace controls
