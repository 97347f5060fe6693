// One start of the album program's single-instance check as a real process. The program folder
// comes from TYPHOTOALBUM_FOLDER. When the check lets it start, it prints "held" and keeps the
// program folder until its standard input closes (or it is killed), then ends with status 0. When
// another instance holds the folder, it prints the title and text of the message it was told to
// show and ends with the status the check ends it with.

#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>

#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "src/startup/modMainStartup.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ui::ScriptedMessages messages;
    ui::SetProcessEndFunction([&messages](int code) {
        for (const ui::MessageRecord& m : messages.Shown())
            std::printf("%s\n%s\n", qPrintable(m.Title), qPrintable(m.Text));
        std::fflush(stdout);
        ::_exit(code);
    });
    modCommon::CheckPrevInstance();
    std::printf("held\n");
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    return 0;
}
