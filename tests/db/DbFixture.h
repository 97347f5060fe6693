#pragma once
// A fresh album database made from the generated master in a temporary folder, opened
// exclusively, with the error reporter's state reset around each test.

#include "platform/dao/Dao.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "platform/ui/ProgramFolder.h"
#include "src/db/TableModule.h"
#include "src/startup/Globals.h"
#include "src/startup/modCallStack.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

class AlbumDbTest : public ::testing::Test {
protected:
    static QString MasterPath() {
        return QString::fromLocal8Bit(qgetenv("TY_TEST_BINARY_DIR")) +
               QStringLiteral("/TYPhotoAlbum/MasterDB/TYPhotoAlbumMaster.mdb");
    }
    static QString LogPath() { return ui::ProgramFolder() + QStringLiteral("/TYError.Log"); }

    void SetUp() override {
        Globals::Reset();
        modCallStack::ResetCallStack();
        QFile::remove(LogPath());
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.path() + QStringLiteral("/TYPhotoAlbum.mdb");
        ASSERT_TRUE(QFile::copy(MasterPath(), path_)) << "master database missing at " << MasterPath().toStdString();
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
        database = dao::Database::Open(path_, true, false, dao::DatabaseKey());
    }

    void TearDown() override {
        if (!database) return;
        Globals::FatalError = true;  // close every cursor silently, whatever a test left behind
        for (const QString& t : database->TableNames()) db::Finit(db::CursorOf(t), QString());
        database->Close();
        Globals::Reset();
        modCallStack::ResetCallStack();
    }

    // Runs a body that must report an error and end the program; returns the error log's text.
    QString ExpectReport(const std::function<void()>& body) {
        bool ended = false;
        try {
            body();
        } catch (const ui::ProcessEnded&) {
            ended = true;
        }
        EXPECT_TRUE(ended) << "the program did not end";
        QFile log(LogPath());
        if (!log.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(log.readAll());
    }

    std::unique_ptr<dao::Database> database;
    ui::ScriptedMessages messages;
    QString path_;

private:
    QTemporaryDir dir_;
};
