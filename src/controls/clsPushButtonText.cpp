// Skinned push buttons with a caption.

#include "src/controls/clsPushButtonText.h"

#include <QLabel>
#include <limits>

#include "platform/common/ProgramError.h"
#include "platform/ui/ClickLabel.h"
#include "src/controls/frmImage.h"
#include "src/core/Traced.h"

namespace {
Qt::Alignment ToQtAlignment(int32_t value) {
    // Captions start at the top of their label, as the skin's labels always have.
    switch (value) {
        case 0:
            return Qt::AlignLeft | Qt::AlignTop;
        case 1:
            return Qt::AlignRight | Qt::AlignTop;
        // Centres for 2 and for any other value; LetAlignment refuses what lies outside 0 to 2
        // before it gets here.
        default:
            return Qt::AlignHCenter | Qt::AlignTop;
    }
}
}  // namespace

// Text must not be null, as it is used at once. caption_ is a QPointer and turns null when the
// label is destroyed, which is why the other methods test it before each use.
void TextPushButtonBase::BindControls(ui::ClickLabel* Clicker, QLabel* Text) {
    caption_ = Text;
    Text->raise();
    Text->setVisible(true);
    Text->setAutoFillBackground(false);
    Text->setAttribute(Qt::WA_TranslucentBackground, true);
    Text->setWordWrap(true);
    Text->setAlignment(ToQtAlignment(2));
    Text->setText(QString());
    // Brought to the front after the caption, so that it lies above it and gets the mouse.
    BindCatcher(Clicker);
}

void TextPushButtonBase::Setup(int32_t lngPassedTop, int32_t lngPassedLeft, const QString& strFileRoot,
                               const QString& strExtension, const QString& strTextDefault,
                               int32_t lngPassedTextTop) {
    Traced(traceClass_ + QStringLiteral(".ButtonSetup"), [&] {
        LoadFaces(lngPassedTop, lngPassedLeft, strFileRoot, strExtension);
        CaptureBackground();
        PlaceCatcher();
        // Kept because LetTop needs the offset again to place the caption after a move.
        textTop_ = lngPassedTextTop;
        textLeft_ = 0;
        if (!caption_) RaiseObjectNotSet(traceClass_ + QStringLiteral(".ButtonSetup"));
        caption_->setText(strTextDefault);
        // The caption ends level with the face: with top 100, height 30 and text top 5 it starts
        // at 105 and is 25 high, so both end at 130.
        caption_->setGeometry(left_, top_ + textTop_, width_, height_ - textTop_);
        enabled_ = false;
        LetEnabled(true);
        // LetVisible returns early when nothing changes, so without this a second setup of a
        // visible button would not show it again.
        visible_ = false;
        LetVisible(true);
    });
}

void TextPushButtonBase::LetVisible(bool blnNewValue) {
    if (blnNewValue == visible_) return;
    if (caption_) caption_->setVisible(blnNewValue);
    LetVisibleState(blnNewValue);
}

void TextPushButtonBase::LetTextLeft(int32_t lngNewValue) {
    // Stored even when no label is bound, since LetLeft adds it to the new left edge later. With
    // the catcher at 200 and an offset of 10 the caption moves to 210.
    textLeft_ = lngNewValue;
    if (caption_ && Catcher()) caption_->move(Catcher()->x() + lngNewValue, caption_->y());
}

QString TextPushButtonBase::TextContent() const { return caption_ ? caption_->text() : QString(); }

void TextPushButtonBase::LetTextContent(const QString& strNewText) {
    // The caption is a label of its own over the face: no face is painted again.
    if (caption_) caption_->setText(strNewText);
}

int32_t TextPushButtonBase::Alignment() const {
    // Without a label the answer is centred, the same alignment BindControls gives a new caption.
    if (!caption_) return 2;
    const Qt::Alignment a = caption_->alignment();
    // Tested bit by bit because the label's value also carries the top flag, so comparing it with
    // AlignLeft alone would fail.
    if (a & Qt::AlignLeft) return 0;
    if (a & Qt::AlignRight) return 1;
    return 2;
}

void TextPushButtonBase::LetAlignment(int32_t lngNewValue) {
    // The 16-bit range is tested first, so the two errors stay apart: 40000 raises Overflow, while
    // 5 or -1 raises Invalid property value. Nothing is changed in either case.
    if (lngNewValue < std::numeric_limits<int16_t>::min() ||
        lngNewValue > std::numeric_limits<int16_t>::max())
        throw ProgramError(ErrNo::Overflow, QStringLiteral("Overflow"),
                           traceClass_ + QStringLiteral(".Alignment"));
    if (lngNewValue < 0 || lngNewValue > 2)
        throw ProgramError(ErrNo::InvalidPropertyValue, QStringLiteral("Invalid property value"),
                           traceClass_ + QStringLiteral(".Alignment"));
    if (caption_) caption_->setAlignment(ToQtAlignment(lngNewValue));
}

void TextPushButtonBase::LetTop(int32_t lngNewValue) {
    // Hiding has to come before top_ changes, because the background goes back at the old place. A
    // button that was already hidden skips this step but is still shown at the end.
    LetVisible(false);
    top_ = lngNewValue;
    if (Catcher()) Catcher()->move(Catcher()->x(), top_);
    // The caption keeps its distance from the top edge: a text top of 5 and a new top of 40 put it
    // at 45.
    if (caption_) caption_->move(caption_->x(), textTop_ + top_);
    LetVisible(true);
}

void TextPushButtonBase::LetLeft(int32_t lngNewValue) {
    LetVisible(false);
    left_ = lngNewValue;
    if (Catcher()) Catcher()->move(left_, Catcher()->y());
    // The offset from LetTextLeft is added again, so a shifted caption stays shifted after the
    // move.
    if (caption_) caption_->move(textLeft_ + left_, caption_->y());
    LetVisible(true);
}

// ---- On a tool panel --------------------------------------------------------------------------

void clsPushButtonText::SetControls(ui::ClickLabel* Clicker, QLabel* Text, controls::ButtonHost* Host) {
    BindControls(Clicker, Text);
    host_ = Host;
}

void clsPushButtonText::ButtonSetup(int32_t lngPassedTop, int32_t lngPassedLeft, const QString& strFileRoot,
                                    const QString& strExtension, const QString& strTextDefault,
                                    int32_t lngPassedTextTop) {
    Setup(lngPassedTop, lngPassedLeft, strFileRoot, strExtension, strTextDefault, lngPassedTextTop);
}

gdi::HDC clsPushButtonText::SurfaceDC() {
    if (!host_) RaiseObjectNotSet(QStringLiteral("clsPushButtonText"));
    return host_->Get_hDC();
}

void clsPushButtonText::RefreshSurface() {
    if (!host_) RaiseObjectNotSet(QStringLiteral("clsPushButtonText"));
    host_->RefreshMe();
}

// Presses go through the application window, so unlike painting this needs no bound host.
controls::DeferredButtonHost& clsPushButtonText::PressHost() { return controls::ImageWindow(); }

// ---- On a dialog ------------------------------------------------------------------------------

void clsPushButtonTextModal::SetControls(ui::ClickLabel* Clicker, QLabel* Text,
                                         controls::ModalButtonHost* Host) {
    BindControls(Clicker, Text);
    // One pointer serves both painting and presses; it is not owned, so the dialog must outlive
    // its use by the button.
    host_ = Host;
}

void clsPushButtonTextModal::ButtonSetup(int32_t lngPassedTop, int32_t lngPassedLeft,
                                         const QString& strFileRoot, const QString& strExtension,
                                         const QString& strTextDefault, int32_t lngPassedTextTop) {
    Setup(lngPassedTop, lngPassedLeft, strFileRoot, strExtension, strTextDefault, lngPassedTextTop);
}

gdi::HDC clsPushButtonTextModal::SurfaceDC() {
    if (!host_) RaiseObjectNotSet(QStringLiteral("clsPushButtonTextModal"));
    return host_->Get_hDC();
}

void clsPushButtonTextModal::RefreshSurface() {
    if (!host_) RaiseObjectNotSet(QStringLiteral("clsPushButtonTextModal"));
    host_->RefreshMe();
}

controls::DeferredButtonHost& clsPushButtonTextModal::PressHost() {
    // The result is a reference and cannot be null, so a button without a dialog has to raise the
    // error here.
    if (!host_) RaiseObjectNotSet(QStringLiteral("clsPushButtonTextModal"));
    return *host_;
}
