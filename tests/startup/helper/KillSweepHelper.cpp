// One run of the album program's database life, for the kill sweep: the start-up's database step
// (recovery, exclusive open, schema upgrade), one write-through edit of album 1's name, then the
// orderly shut-down (close and backup rotation). The program folder comes from
// TYPHOTOALBUM_FOLDER, the new name from TY_KILLSWEEP_NAME. Right after the edit is committed
// it writes one byte to descriptor 3, so whoever watches knows the edit is in the file.
// Exit status: 0 after an orderly end, 3 when the start-up failed.

#include <unistd.h>

#include <QCoreApplication>

#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "src/core/Globals.h"
#include "src/core/Traced.h"
#include "src/core/modCallStack.h"
#include "src/core/modMain.h"
#include "src/database/modCommonDB.h"
#include "src/database/modCommonStartup.h"
#include "src/database/modMainDatabase.h"
#include "src/db/tblAlbum.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ui::ScriptedMessages messages;
    ui::SetProcessEndFunction([](int) { ::_exit(Globals::FatalError ? 3 : 0); });
    modCallStack::ResetCallStack();
    Globals::Reset();
    modCommon::SetProgramIdentity(QStringLiteral("TYPhotoAlbum"));
    modCommonDB::RegisterShutDownSteps();

    Traced(QStringLiteral("modMain.Initialize"), [] { modMain::InitializeDatabase(); });
    Traced(QStringLiteral("frmHelper.Rename"), [] {
        tblAlbum::tblAlbumGoToID(1);
        tblAlbum::tblAlbumPutName(qEnvironmentVariable("TY_KILLSWEEP_NAME"));
    });
    const char committed = 'C';
    if (::write(3, &committed, 1) != 1) return 4;
    modMain::EndProgram();
}
