// Build tool: writes the empty master database of the program folder from the schema
// description. Usage: MakeMasterDB <path of the master database>

#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <exception>

#include "platform/common/ProgramError.h"
#include "src/db/MasterDatabase.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeMasterDB <master database path>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    try {
        MasterDatabase::Write(path);
    } catch (const ProgramError& e) {
        std::fprintf(stderr, "MakeMasterDB: could not write %s: error %d: %s\n", qPrintable(path),
                     int(e.Number), qPrintable(e.Description));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "MakeMasterDB: could not write %s: %s\n", qPrintable(path), e.what());
        return 1;
    }
    return 0;
}
