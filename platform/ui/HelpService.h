#pragma once
// Help: HTML pages in the "help" folder of the program files, shown in a help window of ours.
// The contents page is "index.html"; the help file "TYHelpV1.chm" beside it maps help context
// numbers to pages, one "number<TAB>page" per line (the pages and their map ship together, as the
// context map travelled inside a compiled help file). Tests install a stand-in viewer that records the
// pages asked for.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QTextBrowser;
class QPushButton;

namespace ui {

// The help folder and its contents page (full paths).
QString HelpFolder();
QString HelpContentsPage();
// The help file: the context map, whose presence says that the help is installed.
QString HelpFile();
// The full path of the page mapped to the context number; empty when the number is not mapped
// or the map cannot be read.
QString HelpPageForContext(int32_t context);

// Shows the contents page / the page of a context number; a number without a page in the map, or
// whose page file is missing or would show nothing (no text, no picture), shows the contents page.
// False, with nothing shown, when the page to show does not exist or would show nothing.
bool ShowHelpContents();
bool ShowHelpContext(int32_t context);

using HelpViewerFunction = std::function<void(const QString& pagePath)>;
// Installs another viewer; an empty function restores the help window.
void SetHelpViewerFunction(HelpViewerFunction fn);

// The help window: one per program, made on first use and kept; the user closes it at will, also
// with Esc from anywhere in it (without a window manager there is no other way).
class HelpWindow : public QWidget {
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    void ShowPage(const QString& pagePath);
    QTextBrowser* Browser() const { return browser_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Back (-1) or Forward (1): to the nearest page of the history that can be shown, passing
    // over pages that can no longer be; none, and nothing happens and the button is disabled.
    void Step(int direction);
    // Enables Back and Forward by whether a page that can be shown lies that way in the history.
    void UpdateSteps();

    QTextBrowser* browser_;
    QPushButton* back_;
    QPushButton* forward_;
};
// The help window when one has been made, else nullptr.
HelpWindow* CurrentHelpWindow();
// Closes and destroys the help window (shut-down, tests).
void CloseHelpWindow();

// The recording stand-in.
class ScriptedHelp {
public:
    ScriptedHelp();
    ~ScriptedHelp();
    ScriptedHelp(const ScriptedHelp&) = delete;
    ScriptedHelp& operator=(const ScriptedHelp&) = delete;
    const std::vector<QString>& Pages() const { return pages_; }

private:
    std::vector<QString> pages_;
};

}  // namespace ui
