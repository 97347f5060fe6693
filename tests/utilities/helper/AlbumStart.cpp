// The album program's start on its album database as a real process, for the tests that start it
// while the utilities work on the same program folder (TYPHOTOALBUM_FOLDER): the start-up's
// database step (recovery, exclusive open, schema upgrade). It prints the title and text of every
// message box the start showed, then "opened" once the database is open, and ends with the status
// the start ends it with (0 after an open, and after the box that tells the album is in use).

#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>

#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "src/core/Globals.h"
#include "src/core/Traced.h"
#include "src/core/modCallStack.h"
#include "src/database/modCommonDB.h"
#include "src/database/modCommonStartup.h"
#include "src/database/modMainDatabase.h"

namespace {

void PrintShown(const ui::ScriptedMessages& messages) {
    for (const ui::MessageRecord& m : messages.Shown())
        std::printf("%s\n%s\n", qPrintable(m.Title), qPrintable(m.Text));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ui::ScriptedMessages messages;
    ui::SetProcessEndFunction([&messages](int code) {
        PrintShown(messages);
        ::_exit(code);
    });
    modCallStack::ResetCallStack();
    Globals::Reset();
    modCommon::SetProgramIdentity(QStringLiteral("TYPhotoAlbum"));

    Traced(QStringLiteral("modMain.Initialize"), [] { modMain::InitializeDatabase(); });
    PrintShown(messages);
    std::printf("opened\n");
    std::fflush(stdout);
    modCommonDB::CloseAlbumDatabase();
    return 0;
}
