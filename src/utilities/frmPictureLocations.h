#pragma once
// The Picture Locations tool window: lists every folder that the main database's pictures are
// stored in, with how many of their files are found, and re-points the folder of every stored
// picture at or below an old folder pattern to a new one, after checking that no re-pointed
// picture would clash with a stored picture or with another re-pointed one. Only the stored
// folders change; the picture files are never touched. Loaded afresh by the button bar at each
// opening (its load scans the database) and deleted when it closes, returning to the bar.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace modTYUtilities {
// The folder of a file path: the text before its last "/"; "/" for a file at the top; empty for
// "/" alone and for a text without "/".
QString ParentFolder(const QString& path);
// "Root" for level 0; otherwise "/ " once per level (once for a negative level).
QString DepthIndent(int32_t level);
}  // namespace modTYUtilities

class frmPictureLocations : public QWidget {
public:
    // One stored picture of the scan: its folder in normal form and its row ID, negated when the
    // file is not found.
    struct PathEntry {
        QString Text;
        int32_t ItemData = 0;
    };

    frmPictureLocations();

    void Form_Load();
    // Scans the stored pictures and fills the folder list.
    void DoPathsFull();
    void chkADrive_Click();
    void lstFoldedPaths_Click();
    void cmdLess_Click();
    void cmdMore_Click();
    void cmdFind_Click();
    void cmdReplace_Click();
    void pbuExplain_Click();
    void pbuExit_Click();
    void Form_Unload();

    // "<tab>(n good file[s] found)" or "<tab>(good of total found)".
    static QString FoldCountText(int32_t good, int32_t total);
    // False for a folder on the floppy disk (its mount points /media/floppy, /media/floppy0, ...)
    // unless "Include A: Drive" is ticked.
    bool IncludePath(const QString& folder) const;
    static int32_t SlashCount(const QString& text);
    // The stored folder as the scan lists it: trimmed, without a closing "/" ("/" alone is the
    // topmost folder), and under the program folder when it is not absolute (blank or ":" is the
    // program folder itself). leavesProgramFolder tells of a relative folder that climbs out of
    // it through "..", whose files count as missing.
    static QString NormalForm(const QString& stored, bool* leavesProgramFolder = nullptr);

    bool Busy() const { return busy_; }
    const std::vector<PathEntry>& lstPaths() const { return paths_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The controls, named like their members (tests find them by these names).
    QPushButton* pbuExplain;
    QCheckBox* chkADrive;
    QPushButton* pbuExit;
    QListWidget* lstFoldedPaths;
    QPushButton* cmdLess;
    QLabel* lblSlashes;
    QPushButton* cmdMore;
    QPlainTextEdit* txtFrom;
    QLabel* lblFrom;
    QPlainTextEdit* txtTo;
    QLabel* lblTo;
    QPushButton* cmdFind;
    QPushButton* cmdReplace;
    QPlainTextEdit* txtOut;

    void BeginBusy();
    void EndBusy();
    // The old pattern at the current level.
    void ShowLevel();
    // The write of the replacement; false when it was refused (the notes say why).
    bool Replace(const QString& from, const QString& to);

    std::vector<PathEntry> paths_;
    bool busy_ = false;
    bool closed_ = false;
    QString chosenFolder_;
    int32_t deepestLevel_ = 0;
    int32_t patternLevel_ = 0;
};

// Lets the button bar open the window.
void RegisterfrmPictureLocations();
