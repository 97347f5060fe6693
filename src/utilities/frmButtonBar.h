#pragma once
// The utilities program's main window: a small fixed bar with one button per tool. A tool opens
// in a window of its own at the bar's place while the bar hides; closing the bar asks for
// confirmation and ends the program. Loaded by the start-up, it lives until the shut-down.

#include <QString>
#include <QWidget>

#include "src/core/Seat.h"

class QPushButton;
class QFrame;

class frmButtonBar : public QWidget {
public:
    frmButtonBar();

    // Enables the database tools exactly when the main database is open.
    void Form_Load();

    void cmdCD_Click();
    void cmdIn_Click();
    void cmdUnDeleteAlbums_Click();
    void pbuImportExport_Click();
    void cmdPictureLocations_Click();
    void pbuDiagnostics_Click();
    void pbuRepairs_Click();
    void pbuSettings_Click();
    void pbuTools_Click();
    void pbuExplain_Click();
    void pbuExit_Click();

    // The exit confirmation and the shut-down: false when the user cancels (the bar stays open);
    // on OK the program ends. Does not ask once the shut-down has begun (true then).
    bool Form_Unload();

    // Hides the explanation, places the tool window at the bar's place, shows it, hides the bar.
    void CommonpbuClick(QWidget& tool);

    // Loads a tool window (its own load runs), or gives null.
    class ToolWindowLoader {
    public:
        virtual ~ToolWindowLoader() = default;
        virtual QWidget* LoadToolWindow() = 0;
    };
    // The loader of a window name ("frmCD", "frmSettings", ...), which the window's owner
    // installs; until then the bar says that the tool is not available.
    static core::Seat<ToolWindowLoader>& ToolWindowSeat(const QString& windowName);
    // Withdraws every loader (tests).
    static void ClearToolWindows();

protected:
    // The unload: the exit confirmation and the shut-down.
    void closeEvent(QCloseEvent* event) override;

private:
    // The controls, named like their members (tests find them by these names).
    QPushButton* pbuExplain;
    QPushButton* pbuSettings;
    QPushButton* pbuExit;
    QPushButton* cmdPictureLocations;
    QPushButton* pbuDiagnostics;
    QPushButton* pbuTools;
    QPushButton* pbuImportExport;
    QPushButton* cmdUnDeleteAlbums;
    QPushButton* pbuRepairs;
    QPushButton* cmdIn;
    QPushButton* cmdCD;
    QFrame* Line1;

    // Loads the named tool window; null (after telling the user) when this build has none.
    QWidget* LoadTool(const QString& windowName, const QString& caption);
};
