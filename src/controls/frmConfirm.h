#pragma once
// The confirmation dialog: a small skinned modal window on a 220 x 160 picture with one or two
// blocks of centred white text and two text buttons, asking the user to confirm one of six
// things. Each question has its own entry, which loads the dialog anew, fills in the texts,
// shows it modally in the middle of the screen and unloads it before returning true (the
// confirming button or Enter) or false (Cancel or Esc). Nothing carries over between questions.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>

#include "src/controls/ButtonProtocol.h"

class QLabel;
class clsPushButtonTextModal;
namespace ui {
class ClickLabel;
class PictureBox;
}  // namespace ui

namespace controls {

class frmConfirm : public QDialog, public ModalButtonHost {
public:
    explicit frmConfirm(QWidget* parent = nullptr);  // Form_Load
    ~frmConfirm() override;                          // Form_Unload

    // The six questions; true when confirmed.
    static bool ConfirmDeleteAlbum(const QString& strAlbumName);
    static bool ConfirmDeletePage();
    static bool ConfirmDeleteFormat();
    static bool ConfirmMultiDelete();
    static bool ConfirmMoveItems(int32_t lngTargetPage);
    static bool ConfirmShowTutorial();

    // The album name cut, by whole words where it has blanks, until it fits the first text
    // block less 6 pixels in the dialog's font; every cut ends in "...".
    QString ShortenName(const QString& strName) const;

    gdi::HDC Get_hDC() override;
    void RefreshMe() override;

    void pbutOK_Click();
    void pbutCancel_Click();
    bool Cancelled() const { return cancelled_; }

    const std::shared_ptr<clsPushButtonTextModal>& pbutOK() const { return pbutOK_; }
    const std::shared_ptr<clsPushButtonTextModal>& pbutCancel() const { return pbutCancel_; }

    // The texts and places of one question (pixels of the dialog; lines separated by "\n").
    struct Question {
        int32_t PromptTop = 0, PromptHeight = 0;
        QString Prompt;
        int32_t ButtonsTop = 0;
        QString OKText, CancelText;
        bool ShowPrompt2 = false;
        int32_t Prompt2Top = 0, Prompt2Height = 0;
        QString Prompt2;
    };
    // Fills the dialog with the question.
    void Prepare(const Question& q);
    // Prepares the question, shows it modally and returns true when confirmed.
    bool Ask(const Question& q);
    // The album question with the name as it is to be shown (already shortened).
    static Question DeleteAlbumQuestion(const QString& shownName);

    // Where the pointer goes when the dialog becomes active: the confirming button's centre,
    // in screen pixels.
    QPoint ConfirmingButtonCentre() const;

    void reject() override;  // a close from outside is a cancel

private:
    QLabel* lblPrompt1 = nullptr;
    QLabel* lblPrompt2 = nullptr;
    ui::ClickLabel* lblOKClick = nullptr;
    QLabel* lblOKText = nullptr;
    ui::ClickLabel* lblCancelClick = nullptr;
    QLabel* lblCancelText = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;

private:
    void Finish(bool cancelled);

    ui::PictureBox* picture_ = nullptr;
    std::shared_ptr<clsPushButtonTextModal> pbutOK_;
    std::shared_ptr<clsPushButtonTextModal> pbutCancel_;
    bool cancelled_ = false;
};

}  // namespace controls
