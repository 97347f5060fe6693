#pragma once
// The entries that can stand under a name a program chooses for a new file or folder: a file, a
// folder, a link to a file and a link to nothing (a file on a disk no longer mounted). Each is
// planted with contents of its own, and afterwards found as it was planted or told how it changed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <optional>
#include <string>

#include "platform/common/WholeFile.h"

namespace testsupport {

enum class EntryKind { File, Folder, LinkToFile, LinkToNothing };

struct TakenEntry {
    EntryKind kind;
    const char* what;
};

inline constexpr TakenEntry kTakenEntries[] = {
    {EntryKind::File, "a file"},
    {EntryKind::Folder, "a folder"},
    {EntryKind::LinkToFile, "a link to a file"},
    {EntryKind::LinkToNothing, "a link to nothing"},
};

// What the entry planted at `path` holds: the file's bytes, the one file in the folder, the file
// a link leads to, the path a dangling link names (beside it, never made).
inline QByteArray EntryBytes(const QString& path) { return "someone else's " + QFile::encodeName(path); }
inline QString LinkTarget(const QString& path) { return path + QStringLiteral(" target"); }

// Plants an entry of that kind at `path`; "" or what failed.
inline std::string PlantEntry(EntryKind kind, const QString& path) {
    const auto write = [](const QString& file, const QByteArray& bytes) {
        QFile f(file);
        return f.open(QIODevice::NewOnly) && f.write(bytes) == bytes.size();
    };
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
        case EntryKind::File:
            if (!write(path, EntryBytes(path))) return "cannot make the file " + native.toStdString();
            break;
        case EntryKind::Folder:
            if (!QDir().mkdir(path) || !write(path + QStringLiteral("/inside"), EntryBytes(path)))
                return "cannot make the folder " + native.toStdString();
            break;
        case EntryKind::LinkToFile:
            if (!write(LinkTarget(path), EntryBytes(path)))
                return "cannot make the link's file " + LinkTarget(path).toStdString();
            [[fallthrough]];
        case EntryKind::LinkToNothing:
            if (::symlink(QFile::encodeName(LinkTarget(path)).constData(), native.constData()) != 0)
                return "cannot make the link " + native.toStdString();
            break;
    }
    return {};
}

// "" when the entry at `path` is as PlantEntry made it: the same kind, the same bytes, a link
// still a link to the same path; else how it changed.
inline std::string EntryChange(EntryKind kind, const QString& path) {
    const auto read = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    };
    const QFileInfo info(path);
    const std::string name = path.toStdString();
    switch (kind) {
        case EntryKind::File:
            if (info.isSymLink() || !info.isFile()) return name + " is no longer a file";
            if (read(path) != EntryBytes(path)) return name + " holds other bytes";
            break;
        case EntryKind::Folder:
            if (info.isSymLink() || !info.isDir()) return name + " is no longer a folder";
            if (QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) !=
                QStringList{QStringLiteral("inside")})
                return name + " holds other entries";
            if (read(path + QStringLiteral("/inside")) != EntryBytes(path)) return name + "/inside changed";
            break;
        case EntryKind::LinkToFile:
        case EntryKind::LinkToNothing:
            if (!info.isSymLink()) return name + " is no longer a link";
            if (info.symLinkTarget() != LinkTarget(path)) return name + " leads elsewhere";
            if (kind == EntryKind::LinkToNothing && QFileInfo::exists(LinkTarget(path)))
                return name + " no longer leads to nothing";
            if (kind == EntryKind::LinkToFile && read(LinkTarget(path)) != EntryBytes(path))
                return LinkTarget(path).toStdString() + " holds other bytes";
            break;
    }
    return {};
}

// Removes what PlantEntry made at `path`.
inline void RemoveEntry(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        ::unlink(QFile::encodeName(path).constData());
    QFile::remove(LinkTarget(path));
}

// For its scope, another program plants an entry of that kind under the name a file of the one
// writer goes to take without replacing, at that moment, once: under the first such name that
// begins with `prefix`, or beside it, under that name and `suffix` (a database's "-journal").
class PlantAtTheName {
public:
    PlantAtTheName(EntryKind kind, const QString& prefix, const QString& suffix = {})
        : saved_(common::nameCalls) {
        Pending() = kind;
        Prefix() = prefix;
        Suffix() = suffix;
        common::nameCalls.renameNoReplace = Rename;
    }
    ~PlantAtTheName() {
        common::nameCalls = saved_;
        Pending().reset();
    }
    PlantAtTheName(const PlantAtTheName&) = delete;
    PlantAtTheName& operator=(const PlantAtTheName&) = delete;

    // Whether the entry was planted.
    bool Planted() const { return !Pending().has_value(); }

private:
    static std::optional<EntryKind>& Pending() {
        static std::optional<EntryKind> kind;
        return kind;
    }
    static QString& Prefix() {
        static QString prefix;
        return prefix;
    }
    static QString& Suffix() {
        static QString suffix;
        return suffix;
    }
    static int Rename(const char* from, const char* to) {
        const QString path = QFile::decodeName(to);
        if (Pending() && QFileInfo(path).fileName().startsWith(Prefix())) {
            EXPECT_EQ(PlantEntry(*Pending(), path + Suffix()), "");
            Pending().reset();
        }
        return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    }

    common::NameCalls saved_;
};

}  // namespace testsupport
