#pragma once
// The Settings tool window: changes, on the main database, an album's start page, the start
// album and the virtual print resolution, and marks an album as deleted. Every change is written
// at once (there is no save or cancel). Loaded afresh by the button bar at each opening and
// deleted when it closes; the counters and the last written resolution are kept for the life of
// the program.

#include <QString>
#include <QWidget>
#include <cstdint>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmSettings : public QWidget {
public:
    // What the window keeps between openings.
    struct Kept {
        int32_t LastWrittenDPI = 0;  // 0 until the first write
        int32_t StartPageCount = 0;
        int32_t StartAlbumCount = 0;
        int32_t DPICount = 0;
    };
    static Kept& State();
    // Back to the state of a program that has not opened the window yet (tests).
    static void ResetState();

    frmSettings();

    void Form_Load();
    void LoadSAAlbumAndPage(int32_t albumID);
    void LoadStAlbum(int32_t albumID);
    void cboSourceAlbum_Click();
    void cboStartPage_Click();
    void cboStartAlbum_Click();
    void cmdDelete_Click();
    void txtVirtualPrintDPI_Change();
    void pbuExplain_Click();
    void pbuExit_Click();
    void Form_Unload();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The controls, named like their members (tests find them by these names).
    QPushButton* pbuExplain;
    QPushButton* pbuExit;
    QComboBox* cboStartPage;
    QLabel* lblOfPages;
    QLabel* lblEcho;
    QComboBox* cboSourceAlbum;
    QComboBox* cboStartAlbum;
    QPushButton* cmdDelete;
    QLabel* lblAlbumEcho;
    QLineEdit* txtVirtualPrintDPI;
    QPlainTextEdit* txtOut;

    // The resolution the box returns to: the last one written, or the stored one before the
    // first write of the program's run.
    QString FallbackDPI() const;

    bool sourceRefill_ = false;
    bool startRefill_ = false;
    int32_t storedDPI_ = 0;
};

// Lets the button bar open the window.
void RegisterfrmSettings();
