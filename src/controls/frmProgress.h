#pragma once
// The "Operation in Progress" box that every long operation shows: a borderless, always-on-top
// window in the middle of the screen with a multi-line message and, where the work can be
// cancelled, a Cancel button. While it is shown the program's windows take no input (they are
// not greyed: their input is held back), so the user can only watch or cancel. Cancel raises the
// program-wide flag OperationCancelled, which the work polls. One instance, made on first use
// (the start-up loads it), hidden between operations and destroyed by the shut-down.
//
// The hold: from StartOperation to EndOperation an application-wide event filter drops every
// key, shortcut, mouse button, move and wheel, drop and context menu meant for any window of the
// program (through its widgets or its window-system window) except
// the box itself and a modal dialog that the operation opens (a message box about a picture);
// and the deferred presses of the skinned buttons wait on their hosts' timers, except the box's
// own; the main and the tool window also ignore the window system's close request. The work lets
// messages run between its steps, and nothing the user does reaches the page, the panels or the
// albums while it runs.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "src/controls/ButtonProtocol.h"

class QLabel;
class clsPushButtonTextModal;
namespace ui {
class ClickLabel;
class PictureBox;
}  // namespace ui

namespace controls {

// Set by the Cancel button (and by the print loop when a page fails); cleared by StartOperation.
inline bool OperationCancelled = false;

class frmProgress : public QWidget, public ModalButtonHost {
public:
    frmProgress();  // Form_Load
    ~frmProgress() override;

    // Holds back the input of the main and the tool window, clears the cancel flag and the
    // message, hides Cancel, and shows the box on top of everything.
    void StartOperation();
    // Hides the box and lets the main and the tool window have their input again; input typed
    // during the operation that the program has not read yet is read first and dropped.
    void EndOperation();
    // Shows the text (lines separated by CR LF) and repaints at once.
    void SetMessage(const QString& strMessage);
    // Shows Cancel for this operation.
    void AllowCancel();
    QString GetMessage() const { return message_; }
    void pbutCancel_Click();

    gdi::HDC Get_hDC() override;
    void RefreshMe() override;

    // The main and the tool window register here when they load (either may be absent): they are
    // held whenever an operation runs, also when they were not showing at its start.
    void SetOperationWindows(QWidget* mainWindow, QWidget* toolWindow);
    // True from StartOperation until EndOperation (or an error report) lets the windows go.
    bool HoldingWindows() const { return holding_; }
    // Lets the windows go and hides the box: the error reporter's step before its report.
    void Abandon();

    const std::shared_ptr<clsPushButtonTextModal>& pbutCancel() const { return pbutCancel_; }

private:
    QLabel* lblMessage = nullptr;
    ui::ClickLabel* lblCancelClick = nullptr;
    QLabel* lblCancelText = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HoldWindows(bool hold);
    // True when input for the object (a widget, a window-system window, or an object inside a
    // widget such as a shortcut) may not pass while the windows are held.
    bool IsHeld(const QObject* target) const;
    // True when the top-level window takes input during a hold: the box, or a modal dialog that
    // was not showing when the hold began (and the windows that belong to either).
    bool TakesInputWhileHeld(const QWidget* window) const;

    ui::PictureBox* picture_ = nullptr;
    std::shared_ptr<clsPushButtonTextModal> pbutCancel_;
    QString message_;
    QPointer<QWidget> main_;
    QPointer<QWidget> tools_;
    bool holding_ = false;
    // The windows that were showing when the hold began: held even if they are modal.
    std::vector<QPointer<QWidget>> shownAtHold_;
    // While the windows are held, lets through the presses of the box and of windows not held.
    class HeldWindowsGate final : public PressGate {
    public:
        explicit HeldWindowsGate(const frmProgress& box) : box_(box) {}
        bool MayPress(const QObject* owner) override { return owner == &box_ || !box_.IsHeld(owner); }

    private:
        const frmProgress& box_;
    };
    HeldWindowsGate gate_{*this};
};

// The program's progress box, made on first use.
frmProgress& ProgressWindow();
bool ProgressWindowLoaded();
// Destroys it (the shut-down's unload step); lets any held window go first.
void UnloadProgressWindow();

// Puts the progress box into the services that lower layers call through hooks: the document
// layer's progress (message, hide, cancel flag), the error reporter's hide step and the
// shut-down's unload. The album program calls it once at entry.
void RegisterProgressWindow();

}  // namespace controls
