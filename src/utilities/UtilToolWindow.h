#pragma once
// The frame of a utilities tool window: a fixed dialog window laid out in twips, with the
// controls every tool has (the output box txtOut and, where the tool copies, the progress
// counter lblPump), the notes the copy engine writes through, and the unload that gives the
// screen back to the button bar. A tool window is made by the bar's factory each time it opens
// and deletes itself when it closes. While a tool is busy its close box is refused, so no unload
// can run under a change in progress.

#include <QString>
#include <QWidget>
#include <cstdint>

#include "src/utilities/modTYUtilities.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class UtilToolWindow : public QWidget, public modTYUtilities::ToolWindow {
public:
    UtilToolWindow(const QString& name, const QString& caption, int widthTwips, int heightTwips);

    // The progress counter: shown at "0" by the first call, then raised by one per call; pending
    // window messages run after each call. A tool without a counter only lets them run.
    void BumpIt() override;
    void GoodNote(const QString& text) override;
    void GoodNoteA(const QString& text) override;
    void PlainNoteA(const QString& text) override;
    void BadNote(const QString& text) override;
    void BadNoteA(const QString& text) override;

    // True from the start to the end of a change the tool makes.
    bool Busy() const { return busy_; }

protected:
    // The output box and the progress counter, for the tool's own code; tests find them by name.
    QPlainTextEdit* txtOut = nullptr;
    QLabel* lblPump = nullptr;

    // Controls placed in twips (left, top, width, height), in "MS Sans Serif" 9.75 pt bold.
    QPushButton* Button(const char* name, const char* caption, int left, int top, int width, int height,
                        const char* tip = nullptr);
    QLabel* Label(const char* name, const char* caption, int left, int top, int width, int height);
    QComboBox* DropDownList(const char* name, int left, int top, int width, int height);
    QLineEdit* TextBox(const char* name, int left, int top, int width, int height);
    QListWidget* ListBox(const char* name, int left, int top, int width, int height);
    QCheckBox* CheckBox(const char* name, const char* caption, int left, int top, int width, int height);
    void MakeOutputBox(int left, int top, int width, int height);
    void MakePumpLabel(int left, int top, int width, int height);
    // The item value of the entry chosen in a list; -1 when none is chosen.
    static int32_t Selected(const QComboBox& combo);

    // Marks the tool busy for the life of the guard; the state before is restored at its end,
    // also when an error leaves the change.
    class BusyGuard {
    public:
        explicit BusyGuard(UtilToolWindow& w) : w_(w), was_(w.busy_) { w.busy_ = true; }
        ~BusyGuard() { w_.busy_ = was_; }
        BusyGuard(const BusyGuard&) = delete;
        BusyGuard& operator=(const BusyGuard&) = delete;

    private:
        UtilToolWindow& w_;
        bool was_;
    };

    // The window's own unload; the frame then returns to the button bar.
    virtual void Form_Unload() {}

    void closeEvent(QCloseEvent* event) override;

private:
    bool busy_ = false;
};
