// A queue of the print system is readied with the defaults it states: its resolution (from its
// PPD's Resolution default or the print system's printer-resolution-default) and its paper, on
// cups-pdf queues of a private print system.

#include <QFileInfo>
#include <QPageSize>
#include <cmath>

#include "platform/gdi/Gdi.h"
#include "platform/typrint/TYPrint.h"
#include "printing/PrintingFixture.h"

namespace {

const QString kCupsPdfPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

class QueueDefaultsTest : public PrintingTest {
protected:
    void Use(const QString& queue) {
        Settings::UniqueInfo->LetPrinterName(queue);
        modPrinting::ResetPrinting();
        modPrinting::InitPrinter();
        modPrinting::SelectUsablePrinter();
        ASSERT_EQ(Printer::TYPrinter().DeviceName(), queue);
    }
    static int Caps(int index) { return gdi::GetDeviceCaps(Printer::TYPrinter().DC(), index); }
};

TEST_F(QueueDefaultsTest, AQueueIsDrawnAtTheResolutionAndOnThePaperItStates) {
    if (!StartCups({})) return;
    ASSERT_TRUE(QFileInfo::exists(kCupsPdfPpd)) << "printer-driver-cups-pdf is not installed";
    struct Row {
        const char* queue;
        QStringList defaults;  // set by the administrator
        int dpi;
        QPageSize::PageSizeId paper;
    };
    const Row rows[] = {
        {"CupsPdf", {}, 300, QPageSize::A4},  // the PPD's own default: 300 dpi
        {"Fine", {QStringLiteral("Resolution=600dpi")}, 600, QPageSize::A4},
        {"Draft", {QStringLiteral("printer-resolution-default=150dpi")}, 150, QPageSize::A4},
        {"Letter", {QStringLiteral("PageSize=Letter")}, 300, QPageSize::Letter},
    };
    for (const Row& r : rows) {
        const QString queue = QString::fromLatin1(r.queue);
        SCOPED_TRACE(r.queue);
        ASSERT_TRUE(cups->AddCupsPdfQueue(queue, kCupsPdfPpd, r.defaults));
        Use(queue);
        EXPECT_EQ(Printer::TYPrinter().ResolutionX(), r.dpi);
        EXPECT_EQ(Printer::TYPrinter().ResolutionY(), r.dpi);
        EXPECT_EQ(Caps(gdi::LOGPIXELSX), r.dpi);
        const QSizeF points = QPageSize(r.paper).size(QPageSize::Point);
        EXPECT_EQ(Caps(gdi::PHYSICALWIDTH), std::lrint(points.width() / 72.0 * r.dpi));
        EXPECT_EQ(Caps(gdi::PHYSICALHEIGHT), std::lrint(points.height() / 72.0 * r.dpi));
        const clsPrinterInfo& info = Printer::PrinterInfo();
        EXPECT_DOUBLE_EQ(info.PixPerInchX(true), r.dpi);
        EXPECT_DOUBLE_EQ(info.PixPerTwipY(false), r.dpi / 1440.0);
        EXPECT_NEAR(info.PaperWidth(true), points.width() * 20, 1440.0 / r.dpi);

        // A job drawn in landscape and the printer's defaults restored keep to the queue's
        // resolution.
        ASSERT_TRUE(Printer::TYPrinter().AStartDoc(false, QStringLiteral("Landscape")));
        EXPECT_EQ(Caps(gdi::LOGPIXELSY), r.dpi);
        EXPECT_EQ(Caps(gdi::PHYSICALHEIGHT), std::lrint(points.width() / 72.0 * r.dpi));
        Printer::TYPrinter().AEndDoc();
        Printer::TYPrinter().DefaultSettings();
        EXPECT_EQ(Printer::TYPrinter().ResolutionX(), r.dpi);
    }
}

}  // namespace
