// What the small skinned modal dialogs share.

#include "src/controls/SkinnedDialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <cmath>
#include <limits>

#include "platform/gdi/Gdi.h"
#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/ClickLabel.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/ScreenMetrics.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/core/Traced.h"

namespace controls {

namespace {
// Gives small modal dialogs a painted face, labels, input boxes and push buttons, with helpers for
// placing them, drawing frames and reading numbers. Buttons paint through Get_hDC and RefreshMe
// into the dialog's PictureBox, and their presses come back from the deferred host's timer as
// Click callbacks. Those callbacks, the Esc and Enter keys and reject all end in HideWith, which
// records whether the dialog was cancelled and hides it, so that ShowModal returns.
// NumberEntryDialog adds a prompt, a filtered box and the two buttons.
class NoToolWindowCorner final : public ToolWindowCorner {
public:
    QPoint TopLeftTwips() const override { return {0, 0}; }
};
}  // namespace

core::Seat<ToolWindowCorner>& ToolWindowCornerSeat() {
    return core::SeatOf<ToolWindowCorner, NoToolWindowCorner>();
}

// The tool window's corner is in twips, the offsets and the result in pixels. At 15 twips per
// pixel, a corner at x = 3000 with dx = 10 gives 15 * (200 + 10) = 3150 twips, returned as 210.
QPoint BesideToolWindow(int32_t dx, int32_t dy) {
    const ui::ScreenMetrics screen = ui::Screen();
    const QPoint tool = ToolWindowCornerSeat()->TopLeftTwips();
    const float tx = float(screen.TwipsPerPixelX);
    const float ty = float(screen.TwipsPerPixelY);
    const float leftTwips = tx * (float(tool.x()) / tx + float(dx));
    const float topTwips = ty * (float(tool.y()) / ty + float(dy));
    // In the default rounding mode a half goes to the even neighbour: at 12 twips per pixel, 1206
    // twips are 100.5 pixels and become 100.
    return {int(std::nearbyint(leftTwips / tx)), int(std::nearbyint(topTwips / ty))};
}

// Draws two one-pixel rings into the picture itself. In a 10 by 10 picture r and b are 9, so the
// outer ring lies on rows and columns 0 and 9, the inner one on 1 and 8. The top and left lines
// stop one pixel short, which leaves the top-right and bottom-left corners in the bottom-right
// colours.
void DrawSunkenEdge(QImage& picture, const QColor& outerTopLeft, const QColor& innerTopLeft,
                    const QColor& innerBottomRight, const QColor& outerBottomRight) {
    QPainter p(&picture);
    const int r = picture.width() - 1;
    const int b = picture.height() - 1;
    // The bottom and right edges first: the top and left rows own the corners they share.
    p.setPen(outerBottomRight);
    p.drawLine(0, b, r, b);
    p.drawLine(r, 0, r, b);
    p.setPen(innerBottomRight);
    p.drawLine(1, b - 1, r - 1, b - 1);
    p.drawLine(r - 1, 1, r - 1, b - 1);
    p.setPen(outerTopLeft);
    p.drawLine(0, 0, r - 1, 0);
    p.drawLine(0, 0, 0, b - 1);
    p.setPen(innerTopLeft);
    p.drawLine(1, 1, r - 2, 1);
    p.drawLine(1, 1, 1, b - 2);
}

QImage SunkenInputFrame(int width, int height) {
    QImage frame(width, height, QImage::Format_RGB32);
    frame.fill(Qt::white);
    DrawSunkenEdge(frame, QColor(144, 144, 144), QColor(29, 29, 29), QColor(204, 204, 204),
                   QColor(244, 244, 244));
    return frame;
}

// Takes the number at the start of the text: blanks are skipped, then come one optional sign and
// digits with at most one point, and the rest is ignored. "12.5.3 cm" gives 12.5, "1e5" gives 1,
// and "abc" gives 0.
double LeadingNumber(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t'))) ++i;
    QString number;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) number += text.at(i++);
    bool digits = false;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        // isDigit is also true for the digits of other scripts; the bound lets only 0 to 9
        // through.
        if (c.isDigit() && c.unicode() < 128) {
            number += c;
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            number += c;
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return 0.0;
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        // More digits than a Double holds: the largest finite value of that sign.
        return number.startsWith(QLatin1Char('-')) ? -std::numeric_limits<double>::max()
                                                   : std::numeric_limits<double>::max();
    }
    return value;
}

// Returns a null image when the picture is no bitmap or has no handle; the SkinnedDialog
// constructor then sets no face.
QImage ProgramFace(const QString& file) {
    const gdi::Picture picture = modUtilities::LoadProgramPicture(file);
    if (picture.Type() == gdi::Picture::Bitmap && picture.BitmapHandle())
        return picture.BitmapHandle()->image;
    return {};
}

QFont DialogFont() {
    QFont font(gdi::MapFaceName(QStringLiteral("Arial")));
    font.setPointSizeF(9);
    return font;
}

namespace {

// Drops the characters a box does not accept before the box sees them.
class CharacterFilter : public QObject {
public:
    // Being a child of the box, the filter is deleted along with it.
    CharacterFilter(QLineEdit* box, std::function<bool(QChar)> accept)
        : QObject(box), accept_(std::move(accept)) {}

protected:
    // Returning true swallows the key press. One refused character drops the whole press, and a
    // shortcut whose text is a control character is put to accept_ as well.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.isEmpty()) return false;
        // Keys that are no typed character: editing, moving between controls, and the dialog's
        // own Esc and Enter.
        switch (key->key()) {
            case Qt::Key_Backspace:
            case Qt::Key_Delete:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Escape:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                return false;
            default:
                break;
        }
        for (const QChar c : text)
            if (!accept_(c)) return true;
        return false;
    }

private:
    std::function<bool(QChar)> accept_;
};

}  // namespace

// Qt runs the filter installed last first, so on a box from NewInputBox this one sees a key before
// the dialog does. That is why it has to pass Esc and Enter on.
void FilterBoxCharacters(QLineEdit* box, std::function<bool(QChar)> accept) {
    box->installEventFilter(new CharacterFilter(box, std::move(accept)));
    // The context menu would paste around the filter.
    box->setContextMenuPolicy(Qt::NoContextMenu);
}

SkinnedDialog::SkinnedDialog(const QString& traceName, const QImage& face, const QColor& windowColor)
    : QDialog(nullptr), ModalButtonHost(this, traceName), traceName_(traceName) {
    ui::MakeBorderless(this, false);
    setModal(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, windowColor);
    setPalette(pal);
    setAutoFillBackground(true);
    picture_ = new ui::PictureBox(this, windowColor);
    if (!face.isNull()) picture_->SetPicture(face);
    picture_->move(0, 0);
    // The window's size is fixed from the picture box here, so the face has to be set before this.
    setFixedSize(picture_->size());
    // Disabled first, so that LetInterval only stores the interval and starts nothing.
    TimerPbu().LetEnabled(false);
    TimerPbu().LetInterval(10);
    SetAction(pbaNone);
}

// The Click callbacks capture this dialog. The host's pending slot may still share a button after
// the reset, so the callback is cleared before the pointer is dropped.
SkinnedDialog::~SkinnedDialog() {
    for (auto* button : {&pbutOK_, &pbutCancel_}) {
        if (*button) (*button)->Click = nullptr;
        button->reset();
    }
}

gdi::HDC SkinnedDialog::Get_hDC() { return picture_->hDC(); }

void SkinnedDialog::RefreshMe() { picture_->Refresh(); }

// Resizes the label to its text while its top-left corner stays put. Centred alignment therefore
// centres the lines within the label, not within the dialog.
void SkinnedDialog::SetLabelText(QLabel* label, const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    label->setText(shown);
    label->adjustSize();
}

QLabel* SkinnedDialog::NewLabel(const QString& text, int left, int top, Qt::Alignment alignment,
                                const QFont& font) {
    auto* label = new QLabel(this);
    label->setAttribute(Qt::WA_TranslucentBackground, true);
    label->setAutoFillBackground(false);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignTop);
    label->move(left, top);
    SetLabelText(label, text);
    return label;
}

// Returns the edit box and hands back through frame the label that draws its border. Both are
// children of the dialog, which deletes them.
QLineEdit* SkinnedDialog::NewInputBox(QLabel*& frame, int left, int top, int width, int height,
                                      Qt::Alignment alignment) {
    frame = new QLabel(this);
    frame->setPixmap(QPixmap::fromImage(SunkenInputFrame(width, height)));
    frame->setGeometry(left, top, width, height);
    auto* box = new QLineEdit(this);
    box->setFrame(false);
    box->setFont(DialogFont());
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    box->setPalette(pal);
    box->setAlignment(alignment | Qt::AlignVCenter);
    box->setTextMargins(0, 0, 0, 0);
    // Three pixels in on each side clears the two-pixel edge and one white pixel: a 60 by 20 frame
    // holds a 54 by 14 box.
    box->setGeometry(left + 3, top + 3, width - 6, height - 6);
    box->clear();
    box->raise();
    // Lets the dialog's eventFilter see Esc and Enter typed in the box.
    box->installEventFilter(this);
    return box;
}

void SkinnedDialog::MakeOKButton(int top, int left, const QString& caption) {
    lblOKText = new QLabel(this);
    lblOKText->setObjectName(QStringLiteral("lblOKText"));
    lblOKText->setAttribute(Qt::WA_TranslucentBackground, true);
    // The caption sits on the light button face: dark ink keeps it legible.
    QPalette pal = lblOKText->palette();
    pal.setColor(QPalette::WindowText, QColor(0x1b, 0x2a, 0x40));
    lblOKText->setPalette(pal);
    lblOKText->setFont(DialogFont());
    lblOKClick = new ui::ClickLabel(this);
    lblOKClick->setObjectName(QStringLiteral("lblOKClick"));
    pbutOK_ = NewModalTextButton();
    pbutOK_->Click = [this] { pbutOK_Click(); };
    // Has to come before ButtonSetup, which in the plain button already writes to the caption and
    // clicker and paints through the host.
    pbutOK_->SetControls(lblOKClick, lblOKText, this);
    // The extension has no dot because the face names already end in one, as in
    // FXSetMattingWidthReady.png. The caption starts 5 pixels below the button's top.
    pbutOK_->ButtonSetup(top, left, QStringLiteral("FXSetMattingWidth"), QStringLiteral("png"), caption, 5);
}

void SkinnedDialog::MakeCancelButton(int top, int left) {
    lblCancelText = new QLabel(this);
    lblCancelText->setObjectName(QStringLiteral("lblCancelText"));
    lblCancelText->setAttribute(Qt::WA_TranslucentBackground, true);
    // Takes over the OK caption's dark ink, so the OK button should be made first; with lblOKText
    // null the dialog's own palette is used.
    lblCancelText->setPalette(lblOKText ? lblOKText->palette() : palette());
    lblCancelText->setFont(DialogFont());
    lblCancelClick = new ui::ClickLabel(this);
    lblCancelClick->setObjectName(QStringLiteral("lblCancelClick"));
    pbutCancel_ = NewModalTextButton();
    pbutCancel_->Click = [this] { pbutCancel_Click(); };
    pbutCancel_->SetControls(lblCancelClick, lblCancelText, this);
    pbutCancel_->ButtonSetup(top, left, QStringLiteral("FXSetMattingWidth"), QStringLiteral("png"),
                             QStringLiteral("Cancel"), 5);
}

void SkinnedDialog::pbutOK_Click() { HideWith(false); }

void SkinnedDialog::pbutCancel_Click() { HideWith(true); }

// Blocks until HideWith hides the dialog. The answer is left in blnCancelled_; the result of exec
// is not used.
void SkinnedDialog::ShowModal() { exec(); }

void SkinnedDialog::HideWith(bool cancelled) {
    blnCancelled_ = cancelled;
    // Hiding a dialog ends its modal showing; the dialog stays loaded for its answer.
    hide();
}

// Returns true when the key has closed the dialog. With keyPreview_ off, Esc and Enter do not
// close it, since keyPressEvent still accepts them.
bool SkinnedDialog::PreviewKey(QKeyEvent* e) {
    if (!keyPreview_) return false;
    if (e->key() == Qt::Key_Escape) {
        HideWith(true);
        return true;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        HideWith(false);
        return true;
    }
    return false;
}

// A key typed in an input box goes to the box first, so it is offered to PreviewKey here;
// returning true keeps it from the box.
bool SkinnedDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && PreviewKey(static_cast<QKeyEvent*>(event))) return true;
    return QDialog::eventFilter(watched, event);
}

void SkinnedDialog::keyPressEvent(QKeyEvent* e) {
    // The dialog's own keys only: neither Esc nor Enter reaches QDialog's default handling.
    PreviewKey(e);
    e->accept();
}

void SkinnedDialog::CaretToEnd(QLineEdit* box, bool focus) {
    if (focus) box->setFocus(Qt::OtherFocusReason);
    box->deselect();
    box->setCursorPosition(int(box->text().size()));
}

// exec shows the dialog through this override, so Activated runs before the modal event loop
// begins.
void SkinnedDialog::setVisible(bool visible) {
    QDialog::setVisible(visible);
    // After the dialog's own focus handling, which selects a box's whole text.
    if (visible) Activated();
}

// QDialog's close handling also comes through here, so closing the window counts as cancelling.
// With keyPreview_ off nothing is hidden and the dialog stays open.
void SkinnedDialog::reject() {
    if (keyPreview_) HideWith(true);
}

NumberEntryDialog::NumberEntryDialog(const QString& traceName, int promptTop, const QRect& frame,
                                     int maxLength, std::function<bool(QChar)> accept, int buttonTop)
    : SkinnedDialog(traceName, ProgramFace(QStringLiteral("Dialog220x160.jpg")), QColor(0, 0, 128)) {
    Traced(traceName + QStringLiteral(".Form_Load"), [&] {
        setWindowTitle(QStringLiteral("Enter a Number"));
        lblPrompt = NewLabel(QString(), 0, promptTop, Qt::AlignHCenter);
        lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
        // Fills imgInputBox through its reference parameter, so it must run before the frame is
        // given its name.
        txtInputBox = NewInputBox(imgInputBox, frame.left(), frame.top(), frame.width(), frame.height(),
                                  Qt::AlignHCenter);
        imgInputBox->setObjectName(QStringLiteral("imgInputBox"));
        txtInputBox->setObjectName(QStringLiteral("txtInputBox"));
        txtInputBox->setMaxLength(maxLength);
        FilterBoxCharacters(txtInputBox, std::move(accept));
        MakeOKButton(buttonTop, 18);
        MakeCancelButton(buttonTop, 115);
    });
}

// Leaves nothing selected and the caret after any text already in the box, so typing adds to it
// instead of replacing it.
void NumberEntryDialog::Activated() { CaretToEnd(txtInputBox, true); }

}  // namespace controls
