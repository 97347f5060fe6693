#pragma once
// What the two CD bundle windows (frmCD makes bundles, frmCDIn imports them) share: their
// controls of the same names, the step counter and output notes that the copy engine and the
// picture passes call, the busy state during a run, and the return to the button bar.
// Each window is made once by its registration and lives until the program ends.

#include <QString>
#include <QWidget>

#include "src/utilities/modTYUtilities.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmCDCommon : public QWidget, public modTYUtilities::ToolWindow {
public:
    // The place and size of each control in twips (left, top, width, height).
    struct Box {
        int Left, Top, Width, Height;
    };
    struct Layout {
        const char* Name;
        const char* Caption;
        int Width, Height;  // the window
        Box Explain, Exit, SourceMDB, SourceAlbum, Pump, Bundle, DestinationMDB, DestinationAlbum, Out;
        const char* BundleCaption;
        const char* BundleTip;
        // The row labels: "Source MDB File", "Source Album", "Destination MDB File",
        // "Destination Album" (left, top of each).
        int LabelLeft[4], LabelTop[4];
        bool OutBothScrollBars;
    };
    explicit frmCDCommon(const Layout& layout);

    // The step counter: shown at 0 on the first call, then raised by one; pending window
    // messages run.
    void BumpIt() override;
    void GoodNote(const QString& text) override;
    void GoodNoteA(const QString& text) override;
    void PlainNoteA(const QString& text) override;
    void BadNote(const QString& text) override;
    void BadNoteA(const QString& text) override;

    // True while a run goes on: the window shows the hourglass and ignores its commands.
    bool Busy() const { return busy_; }

protected:
    // The controls both windows have, for their own code; tests find them by name.
    QPushButton* pbuExplain;
    QPushButton* pbuExit;
    QLineEdit* txtSourceMDB;
    QComboBox* cboSourceAlbum;
    QLabel* lblPump;
    QPushButton* cmdBundle;
    QLineEdit* txtDestinationMDB;
    QLineEdit* txtDestinationAlbum;
    QPlainTextEdit* txtOut;

    // Back colour of the window and of the given controls.
    void SetBackColour(const QColor& colour, std::initializer_list<QWidget*> controls);
    // The start and end of a run: hourglass, the given controls disabled, the counter hidden.
    void StartRun(std::initializer_list<QWidget*> disabled);
    void EndRun(std::initializer_list<QWidget*> enabled);
    // Asks, with OK and Cancel, whether the run goes on: "There are ", the number, " missing image
    // files." and the two choices; a Cancel notes "Abort Selected" and gives true.
    bool MissingFilesAbort(int32_t missing);
    // The same question for a text of the run's own.
    bool Aborts(const QString& question);

    // Called when the program ends during a run: what the run made half is taken away.
    virtual void AbandonRun() {}
    // Called as the window is left (not while the program ends).
    virtual void Form_Unload() {}

    void closeEvent(QCloseEvent* event) override;

private:
    bool busy_ = false;
};
