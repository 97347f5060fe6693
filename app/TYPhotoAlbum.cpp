// The album program's entry. Its start-up sequence and windows are not part of this build yet,
// so it tells the user so and ends.

#include <QApplication>

#include "platform/ui/MessageService.h"
#include "src/controls/SkinnedButtons.h"
#include "src/controls/WindowBase.h"
#include "src/controls/frmProgress.h"
#include "src/core/modCallStack.h"
#include "src/startup/modCommonDB.h"

int main(int argc, char** argv) {
    modCallStack::ResetCallStack();
    // The shut-down closes the album database through this step, whoever ends the program.
    modCommonDB::RegisterShutDownSteps();
    // The fatal-error window, the hidden application window's unload and the image-object count.
    controls::RegisterWindowBase();
    // The dialogs' skinned text buttons and the release of the shared button face at shut-down.
    controls::RegisterSkinnedButtons();
    // The progress box behind the document layer's progress, the error report and the shut-down.
    controls::RegisterProgressWindow();
    QApplication app(argc, argv);
    ui::MsgBox(QStringLiteral("Tessaly's Ravar Ovido cannot open albums yet: its start-up and its windows "
                              "are not built in this version."),
               ui::vbOKOnly | ui::vbInformation | ui::vbSystemModal, QStringLiteral("Tessaly Explanation"));
    return 0;
}
