#pragma once
// The program's own skin pictures of the build, copied into the test's program folder.

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "platform/ui/ProgramFolder.h"

namespace tools_fixture {

// Copies every picture; a picture the test has written already is replaced only when asked.
inline void CopyProgramPictures(bool replace) {
    const QString from = QString::fromLocal8Bit(qgetenv("TY_TEST_BINARY_DIR")) +
                         QStringLiteral("/TYPhotoAlbum/ProgramGraphics");
    const QString to = ui::ProgramFolder() + QStringLiteral("/ProgramGraphics");
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + it.fileName();
        if (QFile::exists(target)) {
            if (!replace) continue;
            QFile::remove(target);
        }
        QFile::copy(file, target);
    }
}

}  // namespace tools_fixture
