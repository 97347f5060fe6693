#pragma once
// Every start-up test starts from the state of program entry: flags cleared, an empty call
// stack, no hooks, no error log, a known command line, scripted message boxes and a process
// end that throws.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <optional>
#include <utility>

#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/Globals.h"
#include "src/core/modCallStack.h"
#include "src/core/modError.h"
#include "src/core/modMain.h"
#include "tests/support/ShutDownDoubles.h"

class StartupTest : public ::testing::Test {
protected:
    ui::ScriptedMessages messages;

    void SetUp() override { ResetAll(); }
    void TearDown() override {
        QFile::setPermissions(LogPath(), QFile::ReadOwner | QFile::WriteOwner);
        QDir(LogPath()).removeRecursively();
        ResetAll();
    }

    static void ResetAll() {
        Globals::Reset();
        modCallStack::ResetCallStack();
        doubles::WithdrawReportSources();
        doubles::WithdrawShutDownSteps();
        ui::SetCommandLine(QString());
        ui::SetProcessEndFunction(ui::ThrowingProcessEnd());
        QDir(LogPath()).removeRecursively();
        QFile::remove(LogPath());
    }

    static QString LogPath() { return ui::ProgramFolder() + QStringLiteral("/TYError.Log"); }

    static QByteArray ReadLogBytes() {
        QFile f(LogPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QString ReadLog() { return QString::fromUtf8(ReadLogBytes()); }

    // Runs `f`, which must end the process; returns whether it did.
    template <class F>
    static bool Ends(F&& f) {
        return EndCode(std::forward<F>(f)).has_value();
    }
    // Runs `f`, which must end the process; the exit status it ended with, none when it did not.
    template <class F>
    static std::optional<int> EndCode(F&& f) {
        try {
            f();
        } catch (const ui::ProcessEnded& e) {
            return e.ExitCode;
        }
        return std::nullopt;
    }
};
