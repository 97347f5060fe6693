// The utilities program's entry. Its start-up, windows and database work are not part of this
// build yet, so it tells the user so and ends.

#include <QApplication>

#include "platform/ui/MessageService.h"
#include "src/core/modCallStack.h"

int main(int argc, char** argv) {
    modCallStack::ResetCallStack();
    QApplication app(argc, argv);
    ui::MsgBox(
        QStringLiteral("Tessaly's Ravar Ovido Utilities cannot work on album databases yet: its start-up, "
                       "its windows and its database tools are not built in this version."),
        ui::vbOKOnly | ui::vbInformation | ui::vbSystemModal, QStringLiteral("Tessaly Explanation"));
    return 0;
}
