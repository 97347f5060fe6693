#pragma once
// The fatal-error window: a borderless modal window, without a taskbar entry, centred on the
// screen, that tells the user the program must shut down and where the error log is, with one
// Exit button. The error reporter makes it, shows it modally and destroys it when Exit closes it.

#include <QDialog>
#include <memory>

#include "src/controls/ButtonProtocol.h"

class QLabel;
namespace ui {
class ClickLabel;
class PictureBox;
}  // namespace ui

namespace controls {

class frmFatalErrorMsg : public QDialog, public ModalButtonHost {
public:
    explicit frmFatalErrorMsg(QWidget* parent = nullptr);  // Form_Load
    ~frmFatalErrorMsg() override;                          // Form_Unload

    gdi::HDC Get_hDC() override;
    void RefreshMe() override;

    QLabel* lblPrompt = nullptr;
    ui::ClickLabel* lblOKClick = nullptr;
    QLabel* lblOKText = nullptr;
    ui::PictureBox* Picture() const { return picture_; }
    const std::shared_ptr<ModalTextButton>& pbutOK() const { return pbutOK_; }

    void pbutOK_Click();

public:
    // No key and no window control closes it: only Exit does.
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    ui::PictureBox* picture_ = nullptr;
    std::shared_ptr<ModalTextButton> pbutOK_;
    bool exiting_ = false;
};

// Shows the fatal-error window modally and returns when Exit has closed it.
void ShowFatalErrorWindow();

}  // namespace controls
