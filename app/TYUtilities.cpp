// The utilities program's entry: the start-up opens the main database and shows the button bar;
// the program then runs on the bar's and the tools' window messages until the bar's exit.

#include <QApplication>

#include "platform/tuning/OwnCode.h"
#include "platform/ui/ProcessEnd.h"
#include "src/utilities/UtilCopyTools.h"
#include "src/utilities/frmCD.h"
#include "src/utilities/frmDiagnostics.h"
#include "src/utilities/frmPictureLocations.h"
#include "src/utilities/frmSettings.h"
#include "src/utilities/modTYUtilitiesShell.h"

int main(int argc, char** argv) {
    // Run from a stick or a share, the program's own code stays readable after the disk goes.
    tuning::KeepOwnCode();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    // Window lists and the taskbar name every window "<its purpose> — <the program>".
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tessaly Utilities"));
    // A logout (SIGTERM), a hang-up or an interrupt from here on ends the program in order.
    ui::CatchEndSignals();
    modTYUtilities::RegisterCopyTools();
    RegisterCDTools();
    RegisterfrmPictureLocations();
    RegisterfrmDiagnostics();
    RegisterfrmSettings();
    // An end signal ends the program as its exit does, also while it starts or waits on a message.
    ui::SetOrderlyEnd(modTYUtilities::EndOnSignal);
    modTYUtilities::U_Main();
    // A smoke run of an installation: the program came up, now it ends in order, as the bar's
    // exit does once confirmed.
    if (qEnvironmentVariableIntValue("TYPHOTOALBUM_END_AFTER_START") == 1) modTYUtilities::EndOnSignal();
    return app.exec();
}
