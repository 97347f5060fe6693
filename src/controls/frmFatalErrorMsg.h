#pragma once
// The fatal-error window: a borderless modal window, without a taskbar entry, centred on the
// screen, that tells the user the program must shut down and where the error log is, with one
// Exit button, which Return and Escape take too. The error reporter makes it, shows it modally and destroys
// it when Exit closes it. The reason of the error (its number and description) stands in the text, so the
// user learns why without opening the log.

#include <QDialog>
#include <memory>

#include "src/controls/ButtonProtocol.h"

class QFont;
class QLabel;
namespace ui {
class ClickLabel;
class PictureBox;
}  // namespace ui

namespace controls {

class frmFatalErrorMsg : public QDialog, public ModalButtonHost {
public:
    // Form_Load; reason: the error's reason as modError::ErrorReason gives it, or empty.
    explicit frmFatalErrorMsg(QWidget* parent = nullptr, const QString& reason = QString());
    ~frmFatalErrorMsg() override;  // Form_Unload

    gdi::HDC Get_hDC() override;
    void RefreshMe() override;

    ui::PictureBox* Picture() const { return picture_; }
    const std::shared_ptr<ModalTextButton>& pbutOK() const { return pbutOK_; }

    void pbutOK_Click();

public:
    // Only its one way out closes it: Exit, or Return or Escape, which take Exit. A window
    // control's close does nothing.
    void reject() override {}

private:
    QLabel* lblPrompt = nullptr;
    ui::ClickLabel* lblOKClick = nullptr;
    QLabel* lblOKText = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    ui::PictureBox* picture_ = nullptr;
    std::shared_ptr<ModalTextButton> pbutOK_;
    bool exiting_ = false;
};

// Shows the fatal-error window modally, with the reason of the report being made, and returns
// true when Exit has closed it. A window that cannot be built (its pictures unreadable, their
// disk gone) is not shown: false at once, and the caller tells the report another way.
bool ShowFatalErrorWindow();

// The reason laid out in at most maxLines lines of the given width in that font, the lines joined
// by line feeds; what does not fit is cut with an ellipsis at the end of the last line.
QString FitReason(const QString& reason, const QFont& font, int width, int maxLines);

}  // namespace controls
