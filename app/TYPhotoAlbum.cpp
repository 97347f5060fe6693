// The album program's entry: the start-up sequence brings the program up, then the window
// messages take over until a close button or an error ends it through the shut-down.

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <memory>

#include "platform/typrint/TYPrint.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProgramFolder.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/core/Traced.h"
#include "src/core/modMain.h"
#include "src/mainwin/MainWindow.h"
#include "src/mainwin/MainWindowHooks.h"
#include "src/printer/Printer.h"
#include "src/settings/DefaultPrinter.h"
#include "src/settings/clsUniqueInfo.h"
#include "src/startup/modMainStartup.h"
#include "src/startup/modRedirect.h"

namespace {

// The printer the start-up makes current: the one named in the settings when it is installed,
// else the system's default printer (the PDF printer on a machine without printers).
QString g_currentPrinter;

typrint::PrinterEntry InstalledPrinter(const QString& deviceName) {
    for (const typrint::PrinterEntry& entry : typrint::Printers())
        if (entry.DeviceName == deviceName) return entry;
    return {};
}

void InitPrinter() {
    Traced(QStringLiteral("modPrinting.InitPrinter"), [] {
        const QString kept = Settings::UniqueInfo->PrinterName();
        g_currentPrinter =
            InstalledPrinter(kept).DeviceName.isEmpty() ? DefaultPrinter::DefaultPrinterName() : kept;
        Settings::UniqueInfo->LetPrinterName(g_currentPrinter);
    });
}

void SelectUsablePrinter() {
    Traced(QStringLiteral("modPrinting.SelectUsablePrinter"), [] {
        const QStringList candidates = {g_currentPrinter, QString::fromLatin1(typrint::PdfPrinterName)};
        for (const QString& name : candidates) {
            const typrint::PrinterEntry entry = InstalledPrinter(name);
            if (entry.DeviceName.isEmpty()) continue;
            Printer::NewPrinterInfo();
            auto printer = std::make_unique<clsTYPrinter>();
            if (printer->ReadyPrinter(nullptr, entry.DeviceName, entry.DriverName)) {
                Printer::SetTYPrinter(std::move(printer));
                return;
            }
        }
        ui::MsgBox(
            QStringLiteral("None of the ") + QString::number(typrint::Printers().size()) +
                QStringLiteral(" Windows printers ") +
                QStringLiteral("installed on your system have the capabilities required by this program. ") +
                QStringLiteral("The program must terminate now."),
            ui::vbOKOnly | ui::vbSystemModal, QStringLiteral("Tessaly Error Message"));
        modMain::EndProgram();
    });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const QString icon = modUtilities::ProgramPicturePath(QStringLiteral("TYPhotoAlbum.png"));
    if (QFileInfo::exists(icon)) app.setWindowIcon(QIcon(icon));

    modMain::RegisterServices();
    mainwin::RegisterMainWindow();
    modMain::StartUpHooks& hooks = modMain::StartUp();
    hooks.InitPrinter = InitPrinter;
    hooks.SelectUsablePrinter = SelectUsablePrinter;
    hooks.LoadMainWindow = mainwin::LoadMainWindow;
    hooks.ShowMainWindow = mainwin::ShowMainWindow;
    // The first album asks for its opening page when the command line says so.
    mainwin::MainWindowHooks().RedirectPage = [] { modError::RedirectPage(); };
    // The tool window and its album panel are not part of this build: their hooks stay empty.

    modMain::Main();

    // A smoke run of an installation: the program came up, now it ends in order.
    if (qEnvironmentVariableIntValue("TYPHOTOALBUM_END_AFTER_START") == 1) modMain::EndProgram();

    return app.exec();
}
