#pragma once
// The pieces the utilities' tool windows are built from: the window's fixed frame, plain buttons,
// labels and the output box txtOut, each placed in twips and named like its control, in the
// windows' bold "MS Sans Serif" 9.75 point. User text shown in a label is plain text.

#include <QFont>
#include <QString>

#include "src/utilities/frmButtonBar.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace UtilToolForm {

// "MS Sans Serif" 9.75 point, bold unless asked otherwise.
QFont ToolFont(double points = 9.75, bool bold = true, bool italic = false);

// A fixed dialog frame without minimise or maximise button, with the caption and the client size
// in twips.
void SetupWindow(QWidget& window, const char* name, const QString& caption, int widthTwips, int heightTwips);

// Gives the window the explanation window's icon, once that window is loaded (each tool's load).
void TakeIcon(QWidget& window);

// Places the control by its left, top, width and height in twips.
void Place(QWidget& control, int left, int top, int width, int height);

QPushButton* Button(QWidget& parent, const char* name, const QString& caption, int left, int top, int width,
                    int height, const QString& tip = QString());
QLabel* Label(QWidget& parent, const char* name, const QString& caption, int left, int top, int width,
              int height);
// Makes the label's font smaller, where it must, until its text fits the label's box.
void FitText(QLabel& label);
// The output box of the shell's notes: multi-line, read by the user only, with a vertical scroll
// bar and the button-face background; hidden until a note shows.
QPlainTextEdit* OutputBox(QWidget& parent, int left, int top, int width, int height);

// Each opening of the window makes a new one and runs its load.
template <class Window>
class NewToolWindow final : public frmButtonBar::ToolWindowLoader {
public:
    QWidget* LoadToolWindow() override {
        auto* window = new Window();
        window->Form_Load();
        return window;
    }
};

// Lets the button bar open the window, a new one at each opening.
template <class Window>
void RegisterToolWindow(const char* windowName) {
    static NewToolWindow<Window> loader;
    frmButtonBar::ToolWindowSeat(QString::fromLatin1(windowName)).Install(&loader);
}

}  // namespace UtilToolForm
