// Readies printers through the printer library, each in turn, and tells the resolution each is
// drawn at:
//
//   ty_ready_printer QUEUE...
//       prints "QUEUE X Y" per queue (dots per inch across and down; "QUEUE not readied" when it
//       cannot be readied).
//
// The print system, and the user's own printer defaults, are the ones its environment names
// (CUPS_SERVER; HOME for the user's lpoptions file, CUPS_SERVERROOT for the system's): the print
// system's library reads them once per process, so a test that gives a queue defaults of its own
// reads them through a fresh process.

#include <QApplication>
#include <cstdio>

#include "platform/gdi/Gdi.h"
#include "platform/typrint/TYPrint.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    for (const QString& queue : app.arguments().mid(1)) {
        if (!typrint::TYReadyPrinter(nullptr, queue, QString(), QString())) {
            std::printf("%s not readied\n", qPrintable(queue));
            continue;
        }
        gdi::HDC dc = typrint::TYPrinterDC();
        std::printf("%s %d %d\n", qPrintable(queue), gdi::GetDeviceCaps(dc, gdi::LOGPIXELSX),
                    gdi::GetDeviceCaps(dc, gdi::LOGPIXELSY));
        typrint::TYReleasePrinter();
    }
    return 0;
}
