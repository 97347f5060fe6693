#pragma once
// The album program's only door to the printer: readies the current printer through the
// printer library with its settings file, reads its resolution, paper, printable area and
// unprintable offsets, hands them to the printer geometry object, starts and ends print jobs in
// each page's orientation, shows the printer's setup dialog, restores its default settings,
// measures text on the printer and hands out the printer device context.
//
// One instance at a time, held program-wide (Printer.h): the printer selection makes one for
// each printer it tries; the shut-down releases it. Destroying it releases the printer.

#include <QString>
#include <cstdint>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiPrinter.h"

class QWidget;
class clsTYFont;

class clsTYPrinter {
public:
    clsTYPrinter();
    ~clsTYPrinter();
    clsTYPrinter(const clsTYPrinter&) = delete;
    clsTYPrinter& operator=(const clsTYPrinter&) = delete;

    // Readies the printer (releasing one readied before), portrait, and stores its geometry in
    // the geometry object. False when the printer cannot be readied.
    bool ReadyPrinter(QWidget* parentWindow, const QString& deviceName, const QString& driverName);
    // Sets the orientation, starts a job named title and its first page. True only when both
    // started.
    bool AStartDoc(bool isPortrait, const QString& title);
    // Ends the page and the job. False when the job did not reach the printer (the print system
    // refused it, or its file could not be written). A page left unfinished (the user cancelled,
    // or its drawing failed) still goes to a paper printer as far as it was drawn, as a page begun
    // on paper is not recalled; the PDF printer drops it and keeps no file of it, so that no part
    // of a page ever stands as a saved file under the page's name. Dropping it counts as ending
    // well.
    bool AEndDoc(bool pageFinished = true);
    // The printer's setup dialog: 2 when cancelled; otherwise the geometry is read again
    // (portrait) and stored.
    int32_t ShowPrinterDialog();
    // "TYP_" + the cleaned device name + ".dat", or "" when nothing is left of the name.
    QString MakeDevModeFileName(const QString& deviceName);
    // Replaces the record's face name and size by what the printer really selects.
    void CheckFont(clsTYFont& font);
    // The printer's default settings, portrait, stored in the geometry object.
    void DefaultSettings();
    // The text's height (width) on the printer in twips, not rounded. Raises error -1
    // "CreateFontIndirect" "Failed" when the font cannot be made.
    double TextHeightTwips(const QString& text, const clsTYFont& font);
    double TextWidthTwips(const QString& text, const clsTYFont& font);
    // The printer device context as the library gives it now (null when none is readied).
    gdi::HDC DC();

    // What the object last read (inches, dots per inch), for the error report and tests.
    bool Readied() const { return m_Readied; }
    const QString& DeviceName() const { return m_DeviceName; }
    const QString& DriverName() const { return m_DriverName; }
    double PaperHeight() const { return m_PaperHeight; }
    double PaperWidth() const { return m_PaperWidth; }
    double PrintHeight() const { return m_PrintHeight; }
    double PrintWidth() const { return m_PrintWidth; }
    double TopOffset() const { return m_TopOffset; }
    double LeftOffset() const { return m_LeftOffset; }
    double ResolutionX() const { return m_ResolutionX; }
    double ResolutionY() const { return m_ResolutionY; }

private:
    gdi::SIZE TextExtent(const QString& text, const clsTYFont& font);
    void SetPortrait();
    void SetLandscape();
    bool IsGoodChar(QChar c);
    bool IsGoodCharz(QChar c);
    void CheckApiResult(bool failed, int32_t errorNumber, const QString& objectName, const QString& procName,
                        const QString& callName);
    void GetSizeValues();
    void StoreGeometry();

    bool m_Readied = false;
    QString m_DeviceName;
    QString m_DriverName;
    double m_PaperHeight = 0;
    double m_PaperWidth = 0;
    double m_PrintHeight = 0;
    double m_PrintWidth = 0;
    double m_TopOffset = 0;
    double m_LeftOffset = 0;
    double m_ResolutionX = 1.0;
    double m_ResolutionY = 1.0;
    gdi::DOCINFO m_DocInfo;
};
