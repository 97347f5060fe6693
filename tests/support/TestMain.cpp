// One deterministic main for every test program: offscreen platform, C.UTF-8, a fixed time
// zone (set by the test script), the tests' own fonts, a temporary program folder per test
// program, the scripted message service and a process end that throws.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

#include "ShortFolder.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "platform/ui/ProgramFolder.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("TY_TEST_BINARY_DIR").isEmpty()) qputenv("TY_TEST_BINARY_DIR", TY_BUILD_DIR);
    // CTest gives every test the tests' font configuration; a test program started by hand gets
    // it here, before anything reads fonts.
    if (qgetenv("FONTCONFIG_FILE").isEmpty()) qputenv("FONTCONFIG_FILE", TY_TEST_FONTCONFIG_FILE);
    // A death test runs its statement in a fresh copy of this program, which ends without removing
    // what it made: its program folder lies inside this one, which goes when this program ends.
    // The folder's path is short however long TMPDIR is: an album keeps a picture's folder, which
    // may be the program folder's, in 128 characters.
    const QString outer = qEnvironmentVariable("TY_TEST_MAIN_FOLDER");
    const bool deathTestCopy = !outer.isEmpty() && QFileInfo(outer).isDir();
    const testsupport::TemporaryFolder folder(
        deathTestCopy ? outer + QStringLiteral("/inner-XXXXXX")
                      : testsupport::PictureFolderTemplate(QStringLiteral("ty-test")));
    // Without its own program folder a test would take the build's, beside this program.
    if (!folder.isValid()) {
        std::fprintf(stderr, "The tests' program folder: %s\n", folder.Problem().c_str());
        return 1;
    }
    // A home folder of the program's own: Qt's file dialogs keep their history there and the PDF
    // printer writes into its Documents, and none of it may reach the user's. A death test's copy
    // keeps the one it inherits.
    std::optional<testsupport::TemporaryFolder> home;
    if (!deathTestCopy) {
        home.emplace(testsupport::PictureFolderTemplate(QStringLiteral("ty-home")));
        if (!home->isValid()) {
            std::fprintf(stderr, "The tests' home folder: %s\n", home->Problem().c_str());
            return 1;
        }
        testsupport::UseHomeFolder(home->path());
    }
    qputenv("TY_TEST_MAIN_FOLDER", QFile::encodeName(folder.path()));
    qputenv("TYPHOTOALBUM_FOLDER", folder.path().toUtf8());
    ui::ResetProgramFolder();
    ui::SetProcessEndFunction(ui::ThrowingProcessEnd());
    // A box that no test scripted would wait for a click that never comes: it fails the running
    // test with what it says and takes its default button. A test that expects a box scripts it
    // with ui::ScriptedMessages.
    ui::SetMessageBoxFunction([](const QString& text, int style, const QString& title) {
        ADD_FAILURE() << "Unexpected message box \"" << title.toStdString() << "\": " << text.toStdString();
        return ui::DefaultAnswer(style);
    });
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
