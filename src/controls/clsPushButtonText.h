#pragma once
// Skinned push buttons with a caption: a second label, laid over the face under the
// click-catcher, shows a text the holder can change at any time. clsPushButtonText is painted on
// a tool panel and pressed through the hidden application window; clsPushButtonTextModal is
// painted on a dialog, which is its painting host and its deferred-press host at once. The
// holder owns the button and handles Click; the caption's font and colour are the label's own,
// as its holder designed it.

#include <QLabel>

#include "src/controls/SkinnedPushButton.h"

// What both classes share: the caption label and the movable place.
class TextPushButtonBase : public SkinnedPushButton {
public:
    bool Visible() const { return visible_; }
    // Shows or hides the catcher and the caption together.
    void LetVisible(bool blnNewValue);
    int32_t TextLeft() const { return textLeft_; }
    // The caption's box moves to the catcher's left + the offset; its width stays.
    void LetTextLeft(int32_t lngNewValue);
    QString TextContent() const;
    void LetTextContent(const QString& strNewText);
    // 0 left, 1 right, 2 centred.
    int32_t Alignment() const;
    void LetAlignment(int32_t lngNewValue);
    int32_t Top() const { return top_; }
    // Moves the button: the captured background goes back at the old place, the face is painted
    // at the new one, and the button is visible afterwards.
    void LetTop(int32_t lngNewValue);
    int32_t Left() const { return left_; }
    void LetLeft(int32_t lngNewValue);
    int32_t TextTop() const { return textTop_; }

protected:
    explicit TextPushButtonBase(QString traceClass) : traceClass_(std::move(traceClass)) {}
    void BindControls(ui::ClickLabel* Clicker, QLabel* Text);
    void Setup(int32_t lngPassedTop, int32_t lngPassedLeft, const QString& strFileRoot,
               const QString& strExtension, const QString& strTextDefault, int32_t lngPassedTextTop);
    QLabel* Caption() const { return caption_; }

private:
    QString traceClass_;
    QPointer<QLabel> caption_;
    int32_t textLeft_ = 0;
    int32_t textTop_ = 0;
};

class clsPushButtonText : public TextPushButtonBase, public controls::DeferredButton {
public:
    clsPushButtonText() : TextPushButtonBase(QStringLiteral("clsPushButtonText")) {}

    void DoMouseUp() override { PerformMouseUp(); }
    void DoMouseDown() override { PerformMouseDown(); }
    void DoClick() override { PerformClick(); }

    // Binds the click-catcher, the caption label and the painting host; called before ButtonSetup.
    void SetControls(ui::ClickLabel* Clicker, QLabel* Text, controls::ButtonHost* Host);
    // Faces and catcher as the plain button's; the caption label fills the face's width from
    // lngPassedTextTop below the button's top, centred, with strTextDefault.
    void ButtonSetup(int32_t lngPassedTop, int32_t lngPassedLeft, const QString& strFileRoot,
                     const QString& strExtension, const QString& strTextDefault, int32_t lngPassedTextTop);

    std::function<void()> Click;

protected:
    gdi::HDC SurfaceDC() override;
    void RefreshSurface() override;
    controls::DeferredButtonHost& PressHost() override;
    void RaiseClick() override {
        if (Click) Click();
    }

private:
    controls::ButtonHost* host_ = nullptr;
};

// The dialogs make theirs through controls::NewModalTextButton once RegisterSkinnedButtons has
// run; the Click event is ModalTextButton's.
class clsPushButtonTextModal : public TextPushButtonBase, public controls::ModalTextButton {
public:
    clsPushButtonTextModal() : TextPushButtonBase(QStringLiteral("clsPushButtonTextModal")) {}

    void DoMouseUp() override { PerformMouseUp(); }
    void DoMouseDown() override { PerformMouseDown(); }
    void DoClick() override { PerformClick(); }

    void SetControls(ui::ClickLabel* Clicker, QLabel* Text, controls::ModalButtonHost* Host) override;
    void ButtonSetup(int32_t lngPassedTop, int32_t lngPassedLeft, const QString& strFileRoot,
                     const QString& strExtension, const QString& strTextDefault,
                     int32_t lngPassedTextTop) override;

protected:
    gdi::HDC SurfaceDC() override;
    void RefreshSurface() override;
    controls::DeferredButtonHost& PressHost() override;
    void RaiseClick() override {
        if (Click) Click();
    }

private:
    controls::ModalButtonHost* host_ = nullptr;
};
