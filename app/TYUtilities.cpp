// The utilities program's entry: the start-up opens the main database and shows the button bar;
// the program then runs on the bar's and the tools' window messages until the bar's exit.

#include <QApplication>

#include "src/utilities/UtilCopyTools.h"
#include "src/utilities/frmCD.h"
#include "src/utilities/frmDiagnostics.h"
#include "src/utilities/frmPictureLocations.h"
#include "src/utilities/frmSettings.h"
#include "src/utilities/modTYUtilitiesShell.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    // Window lists and the taskbar name every window "<its purpose> — <the program>".
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tessaly Utilities"));
    modTYUtilities::RegisterCopyTools();
    RegisterCDTools();
    RegisterfrmPictureLocations();
    RegisterfrmDiagnostics();
    RegisterfrmSettings();
    modTYUtilities::U_Main();
    return app.exec();
}
