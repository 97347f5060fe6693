#pragma once
// The utilities program's main window: a small fixed bar with one button per tool. A tool opens
// in a window of its own at the bar's place while the bar hides; closing the bar asks for
// confirmation and ends the program. Loaded by the start-up, it lives until the shut-down.

#include <QString>
#include <QWidget>
#include <functional>
#include <map>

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

    // The tool windows, made by their owners; each window name ("frmCD", "frmSettings", ...) maps
    // to a function that loads that window (its own load runs) or gives null.
    using ToolWindowFactory = std::function<QWidget*()>;
    static void SetToolWindow(const QString& windowName, ToolWindowFactory factory);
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
    static std::map<QString, ToolWindowFactory>& Factories();
};
