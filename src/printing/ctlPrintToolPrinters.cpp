// The printing panel's printer choice, printer settings, page range and print button.

#include <QComboBox>
#include <QLabel>
#include <utility>

#include "src/controls/clsPushButton.h"
#include "src/controls/clsPushButtonText.h"
#include "src/controls/frmProgress.h"
#include "src/controls/frmSmallNumIn.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsPage.h"
#include "src/printer/Printer.h"
#include "src/printing/ctlPrintTool.h"
#include "src/printing/modPrinting.h"
#include "src/settings/clsUniqueInfo.h"
#include "src/tools/MainWindowLink.h"
#include "src/tools/frmTools.h"

namespace printing {

namespace {

// A page button's caption as a page number: 0 when it holds no number.
int32_t PageOf(const clsPushButtonText& button) { return button.TextContent().trimmed().toInt(); }

}  // namespace

// Selects the current printer by name. blnLoading stays set until the selection is made, because
// ddnPrinters_Click returns at once while it is set; otherwise filling the box could be taken for
// the user's choice.
void ctlPrintTool::FillPrinterList() {
    Traced(TraceName("FillPrinterList"), [&] {
        blnLoading = true;
        ddnPrinters->clear();
        const QString current = modPrinting::CurrentDeviceName();
        const std::vector<typrint::PrinterEntry> installed = modPrinting::InstalledPrinters();
        for (size_t i = 0; i < installed.size(); ++i) {
            ddnPrinters->addItem(installed[i].DeviceName);
            if (installed[i].DeviceName == current) lngPrinterIndex = int32_t(i);
        }
        // An index at or past the end, such as 0 in an empty list, becomes -1, which leaves
        // nothing selected.
        ddnPrinters->setCurrentIndex(lngPrinterIndex < ddnPrinters->count() ? lngPrinterIndex : -1);
        blnLoading = false;
        ShowPdfFolder();
    });
}

void ctlPrintTool::ShowPdfFolder() {
    if (modPrinting::CurrentDeviceName() != QLatin1String(typrint::PdfPrinterName)) {
        lblPdfFolder->hide();
        return;
    }
    const QString prompt = QLatin1String(modPrinting::PdfFolderPrompt) + QLatin1Char(' ');
    // A long folder keeps its start and its end; the tooltip holds it whole.
    const QFontMetrics metrics(lblPdfFolder->font());
    // The folder gets the width the prompt leaves: with a label of 300 pixels and a prompt of 80,
    // it is shortened to fit 220.
    lblPdfFolder->setText(prompt + modPrinting::PdfFolderFitting(
                                       metrics, lblPdfFolder->width() - metrics.horizontalAdvance(prompt)));
    lblPdfFolder->setToolTip(typrint::PdfOutputFolder().toHtmlEscaped());
    lblPdfFolder->show();
}

void ctlPrintTool::RefreshAfterPrinterChange() {
    ShowPdfFolder();
    tools::MainWindowLink& main = tools::frmMain();
    main.CalcSizesFromPrinter();
    Printer::ImageSizer().SetImageDimensions();
    main.SetPagePlus(CurrentPage().Ordinal());
}

void ctlPrintTool::ddnPrinters_Click() {
    Traced(TraceName("ddnPrinters_Click"), [&] {
        if (blnLoading) return;
        const int32_t index = ddnPrinters->currentIndex();
        if (index < 0) return;
        const QString chosen = ddnPrinters->itemText(index);
        if (chosen == modPrinting::CurrentDeviceName()) return;
        // By name: the list shows the printers as they were when it was filled.
        modPrinting::ChooseCurrentPrinter(chosen);
        clsUniqueInfo& info = Settings();
        info.LetPrinterName(modPrinting::CurrentDeviceName());
        // This may move on to another printer. If the user picks B and B cannot be readied, C may
        // become current while the stored name is still B; the comparison below then stores C and
        // refills the list to select it.
        modPrinting::SelectUsablePrinter();
        if (modPrinting::CurrentDeviceName() != info.PrinterName()) {
            info.LetPrinterName(modPrinting::CurrentDeviceName());
            FillPrinterList();
        }
        RefreshAfterPrinterChange();
    });
}

void ctlPrintTool::cpbuPrinterSettings_Click() {
    Traced(TraceName("cpbuPrinterSettings_Click"), [&] {
        if (Printer::TYPrinter().ShowPrinterDialog() != 2) RefreshAfterPrinterChange();
    });
}

void ctlPrintTool::cpbuRestoreSettings_Click() {
    Traced(TraceName("cpbuRestoreSettings_Click"), [&] {
        controls::frmProgress& progress = controls::ProgressWindow();
        progress.StartOperation();
        progress.SetMessage(QStringLiteral("Restoring Default Printer Settings."));
        Printer::TYPrinter().DefaultSettings();
        RefreshAfterPrinterChange();
        progress.EndOperation();
    });
}

// ---- Page range ----

void ctlPrintTool::CurrentPageOnly() {
    // Both captions are written directly because SetFromPage and SetToPage limit each end by the
    // other: with a range of 2 to 3 and page 7 current, SetFromPage(7) would give 3.
    const QString ordinal = QString::number(CurrentPage().Ordinal());
    pbutFromPage_->LetTextContent(ordinal);
    pbutToPage_->LetTextContent(ordinal);
}

// Holds the first page between 1 and the last page shown: in a range of 2 to 5, 0 becomes 1 and 6
// becomes 5.
void ctlPrintTool::SetFromPage(int32_t lngPage) {
    const int32_t last = PageOf(*pbutToPage_);
    if (lngPage < 1) lngPage = 1;
    if (last < lngPage) lngPage = last;
    pbutFromPage_->LetTextContent(QString::number(lngPage));
}

// Holds the last page between the first page shown and the album's page count: from page 3 in an
// album of 8, 10 becomes 8 and 1 becomes 3. The lower limit is applied second, so it wins if the
// album has fewer pages than the first page's number.
void ctlPrintTool::SetToPage(int32_t lngPage) {
    const int32_t first = PageOf(*pbutFromPage_);
    const int32_t count = document::CurrentAlbumOrRaise().PageCount();
    if (count < lngPage) lngPage = count;
    if (lngPage < first) lngPage = first;
    pbutToPage_->LetTextContent(QString::number(lngPage));
}

// The four step buttons leave the limits to the setters, so a step past an end keeps the number
// shown.
void ctlPrintTool::pbuFromPageUp_Click() {
    Traced(TraceName("pbuFromPageUp_Click"), [&] { SetFromPage(PageOf(*pbutFromPage_) + 1); });
}

void ctlPrintTool::pbuFromPageDown_Click() {
    Traced(TraceName("pbuFromPageDown_Click"), [&] { SetFromPage(PageOf(*pbutFromPage_) - 1); });
}

void ctlPrintTool::pbuToPageUp_Click() {
    Traced(TraceName("pbuToPageUp_Click"), [&] { SetToPage(PageOf(*pbutToPage_) + 1); });
}

void ctlPrintTool::pbuToPageDown_Click() {
    Traced(TraceName("pbuToPageDown_Click"), [&] { SetToPage(PageOf(*pbutToPage_) - 1); });
}

void ctlPrintTool::pbutFromPage_Click() {
    Traced(TraceName("pbutFromPage_Click"), [&] {
        int32_t page = 0;
        {
            controls::frmSmallNumIn dialog;
            // Returning here leaves the range as it was. An entered number still passes
            // SetFromPage's limits, after the dialog is destroyed.
            if (!dialog.EnterFromPage(PageOf(*pbutFromPage_))) return;
            page = dialog.LongEntered();
        }
        SetFromPage(page);
    });
}

void ctlPrintTool::pbutToPage_Click() {
    Traced(TraceName("pbutToPage_Click"), [&] {
        int32_t page = 0;
        {
            controls::frmSmallNumIn dialog;
            if (!dialog.EnterToPage(PageOf(*pbutToPage_))) return;
            page = dialog.LongEntered();
        }
        SetToPage(page);
    });
}

// ---- Printing ----

void ctlPrintTool::pbuDoIt_Click() {
    Traced(TraceName("pbuDoIt_Click"), [&] {
        // DoPrint lets events run during the run, so the button is disabled to keep a second click
        // from starting another run inside this one.
        pbuDoIt_->LetEnabled(false);
        int32_t first = PageOf(*pbutFromPage_);
        int32_t last = PageOf(*pbutToPage_);
        // DoPrint counts upwards, so 5 and 3 must become 3 and 5 or no page would print.
        if (last < first) std::swap(first, last);
        modPrinting::DoPrint(first, last, 1);
        pbuDoIt_->LetEnabled(true);
        if (tools::frmTools* window = tools::ToolWindow()) window->ShowMe();
    });
}

}  // namespace printing
