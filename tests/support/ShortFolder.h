#pragma once
// Temporary folders whose paths must stay short, however long the temporary folder's own path
// (TMPDIR) is: a Unix socket's address takes at most 107 bytes of path, and the album program
// takes pictures only from folders of at most 128 characters. A test's temporary folder that
// cannot be made is named, with the reason, in the test's failure.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <string>

namespace testsupport {

// The template of a QTemporaryDir ("<folder>/<prefix>-XXXXXX") whose path, with `tail` added,
// takes at most `mostBytes` bytes: in the temporary folder where its path is short enough, else in
// the user's runtime folder (XDG_RUNTIME_DIR), else in /tmp; `shared`, for a folder another user
// must reach, never in the runtime folder, which is the user's alone. The folder is the test's to
// remove as any other.
inline QString ShortTemporaryTemplate(const QString& prefix, const QString& tail, qsizetype mostBytes,
                                      bool shared = false) {
    const QString name = QLatin1Char('/') + prefix + QStringLiteral("-XXXXXX");
    for (const QString& folder :
         {QDir::tempPath(), shared ? QString() : qEnvironmentVariable("XDG_RUNTIME_DIR")}) {
        if (!folder.startsWith(QLatin1Char('/')) || !QDir(folder).exists()) continue;
        if (QFile::encodeName(folder + name + tail).size() <= mostBytes) return folder + name;
    }
    return QStringLiteral("/tmp") + name;
}

// For a folder that holds a socket of that name (a few bytes of the address are kept spare).
inline QString SocketFolderTemplate(const QString& prefix, const QString& socketName) {
    return ShortTemporaryTemplate(prefix, QLatin1Char('/') + socketName, 100);
}

// For a folder of pictures the album program takes, with room for sub-folders of the test's.
inline QString PictureFolderTemplate(const QString& prefix) { return ShortTemporaryTemplate(prefix, {}, 64); }
// The same, for a folder another user (nobody, in a test run by the superuser) must reach.
inline QString SharedPictureFolderTemplate(const QString& prefix) {
    return ShortTemporaryTemplate(prefix, {}, 64, true);
}

// A temporary folder of a test, removed with the object as a QTemporaryDir is, that can say which
// folder it could not make and why: a fixture that goes on without its folder fails far from the
// cause, or not at all where it writes into the current folder.
class TemporaryFolder : public QTemporaryDir {
public:
    // In the temporary folder (TMPDIR).
    TemporaryFolder() : TemporaryFolder(QDir::tempPath() + QStringLiteral("/ty-XXXXXX")) {}
    // From a template ("<folder>/<prefix>-XXXXXX").
    explicit TemporaryFolder(const QString& templatePath)
        : QTemporaryDir(templatePath), template_(templatePath) {}

    // Empty when the folder was made; else "cannot make the folder <template>: <why>".
    std::string Problem() const {
        if (isValid()) return {};
        return ("cannot make the folder " + template_ + QStringLiteral(": ") + errorString()).toStdString();
    }

private:
    QString template_;
};

// Makes `home` the home folder of this process and of every program it starts (HOME, with the XDG
// folders that could name another place unset): Qt's file dialogs keep their history there and
// the PDF printer writes into its Documents, and none of it may reach the user's home or the one
// the tests share.
inline void UseHomeFolder(const QString& home) {
    qputenv("HOME", QFile::encodeName(home));
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_DOCUMENTS_DIR"})
        qunsetenv(name);
}

}  // namespace testsupport
