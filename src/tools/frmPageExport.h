#pragma once
// The two small dialogs of saving a page as a picture file: frmJpeg asks for the JPEG quality
// (a number, a scroll bar and four presets kept in step), frmResolution for the picture's width,
// height and resolution, which follow each other in the proportions of the page's printable
// area. Plain windows with OK and Cancel; each is made for one save, shown modally by DoIt, read
// and deleted by the page panel.

#include <QDialog>
#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace tools {

// A number typed into a box of the dialogs, rounded half to even; an empty box reads 0, and a
// number past the 32-bit range reads as the range's end.
int32_t WholeNumber(const QString& text);
// A product of the dialogs rounded half to even and kept inside the 32-bit range.
int32_t RoundInRange(double value);

class frmJpeg : public QDialog {
public:
    frmJpeg();  // Form_Load

    // d > 0 starts from that quality, else from the "Medium" preset; true when OK was pressed.
    bool DoIt(int32_t lngDefaultQuality);
    int32_t GetQuality() const { return lngQuality; }

    // The presets' qualities and the list entry whose band holds a quality.
    static int32_t PresetQuality(int index);
    static int BandOf(int32_t quality);

private:
    QLabel* lblQuality = nullptr;
    QLineEdit* txtQuality = nullptr;
    QComboBox* ddnQuality = nullptr;
    QPushButton* pbuOK = nullptr;
    QPushButton* pbuCancel = nullptr;
    QScrollBar* HScrollQuality = nullptr;

    void SyncControls();

    int32_t lngQuality = 75;
    bool blnOKPressed = false;
    bool blnIgnoreChange = false;
};

class frmResolution : public QDialog {
public:
    // The largest picture side the page is saved at.
    static constexpr int32_t kMaxSide = 20000;

    frmResolution();  // Form_Load

    // w > 0 starts from that width, else 1024; the printable area's width and height in inches.
    bool DoIt(int32_t lngDefaultWidth, double dblPassedInchWidth, double dblPassedInchHeight);
    // The width chosen, at least 32 pixels.
    int32_t GetWidth();

private:
    QLineEdit* txtWidth = nullptr;
    QLineEdit* txtHeight = nullptr;
    QLineEdit* txtRes = nullptr;
    QPushButton* pbuScreenRes = nullptr;
    QPushButton* pbuPrintRes = nullptr;
    QPushButton* pbuOK = nullptr;
    QPushButton* pbuCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void RecalcFromWidth();
    void RecalcFromHeight();
    void RecalcFromRes();
    void SetBox(QLineEdit* box, const QString& text);
    void pbuOK_Click();

    double dblInchWidth = 1;
    double dblInchHeight = 1;
    int32_t lngPixWidth = 0;
    int32_t lngPixHeight = 0;
    int32_t lngDpi = 0;
    bool blnOKPressed = false;
    bool blnIgnoreChange = false;
};

}  // namespace tools
