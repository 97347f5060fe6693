// Whether the disk of a database file keeps the engine's write-ahead log. The log needs a disk
// that writes, truncates and reads a file back as a local disk does; a network disk does not
// share the log's memory index between machines, and a disk in user space (FUSE) is whatever its
// program makes of it: FAT mounted through FUSE (fusefat) answers the log's checkpoint with "disk
// I/O error" and leaves the file damaged, and writing there what a probe of the log would write
// can put that program into an endless loop. Such a disk is known by its kind, asked of the
// system without writing anything; the file then keeps its rollback journal there.

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/common/DiskKinds.h"
#include "platform/dao/DaoInternal.h"

namespace dao::detail {

namespace {

std::mutex gProbeMutex;
std::function<bool(const QString&)> gProbe;

}  // namespace

bool DiskKeepsLog(const QString& path) {
    {
        std::lock_guard<std::mutex> lock(gProbeMutex);
        if (gProbe) return gProbe(path);
    }
    const std::optional<unsigned long> kind =
        DiskKind(QFile::encodeName(QFileInfo(path).absolutePath()).constData());
    // A disk that cannot be asked is not trusted with the log.
    return kind && !common::InUserSpaceOrOnNetwork(*kind);
}

std::function<bool(const QString&)> SetLogProbe(std::function<bool(const QString&)> probe) {
    std::lock_guard<std::mutex> lock(gProbeMutex);
    return std::exchange(gProbe, std::move(probe));
}

}  // namespace dao::detail
