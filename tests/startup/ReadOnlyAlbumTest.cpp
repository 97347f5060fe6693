// The album program's start on a program folder that holds the user's album but cannot be written
// (a write-protected stick with the programs and the album on it): the start says so in a box
// naming the folder and ends with status 1, before anything is made or written there.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <optional>

#include "NoRoom.h"
#include "StartupDbFixture.h"
#include "src/startup/modMainStartup.h"

namespace {

// The folder's entries with their bytes (a folder's as its own name only).
QStringList Contents(const QString& folder) {
    QStringList out;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
        QFile f(dir.filePath(name));
        out << name + QLatin1Char('=') +
                   QString::fromLatin1((f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()).toHex());
    }
    return out;
}

}  // namespace

class ReadOnlyAlbumStart : public StartupDbTest {};

TEST_F(ReadOnlyAlbumStart, IsToldNamingTheFolderAndEndsWithOneChangingNothing) {
    BuildDatabase(MainPath(), QStringLiteral("Holiday"), true);
    const QStringList before = Contents(Folder());
    std::optional<int> code;
    {
        testsupport::ReadOnlyFolder readOnly(Folder());
        if (readOnly.CannotRunHere(__FILE__, __LINE__)) return;
        try {
            modMain::Main();
        } catch (const ui::ProcessEnded& e) {
            code = e.ExitCode;
        }
    }
    ASSERT_TRUE(code.has_value()) << "the start went on";
    EXPECT_EQ(*code, 1);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Title.toStdString(), "Tessaly Error Message");
    EXPECT_EQ(messages.Shown()[0].Text.toStdString(),
              (QStringLiteral("The album in the folder '") + Folder() +
               QStringLiteral("' cannot be opened because the disk it is on cannot be written.\r\n"
                              "Copy the folder to a disk that can be written, and start the program from "
                              "there."))
                  .toStdString());
    EXPECT_EQ(messages.Shown()[0].Style, ui::vbOKOnly | ui::vbSystemModal);
    // No other album was opened, and the folder holds what it held, byte for byte.
    EXPECT_FALSE(Globals::DatabaseOpen);
    EXPECT_EQ(Contents(Folder()).join(QLatin1Char('\n')).toStdString(),
              before.join(QLatin1Char('\n')).toStdString());
}
