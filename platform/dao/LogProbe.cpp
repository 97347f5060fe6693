// Whether the disk of a database file keeps the engine's write-ahead log. The log needs a disk
// that writes, truncates and reads a file back as a local disk does; a network disk does not
// share the log's memory index between machines, and a disk in user space (FUSE) is whatever its
// program makes of it: FAT mounted through FUSE (fusefat) answers the log's checkpoint with "disk
// I/O error" and leaves the file damaged, and writing there what a probe of the log would write
// can put that program into an endless loop. Such a disk is known by its kind, asked of the
// system without writing anything; the file then keeps its rollback journal there.

#include <sys/vfs.h>

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/dao/DaoInternal.h"

namespace dao::detail {

namespace {

std::mutex gProbeMutex;
std::function<bool(const QString&)> gProbe;

// The kinds of disk (statfs f_type) that do not keep the log: disks in user space and disks
// reached over the network.
bool WithoutLog(unsigned long kind) {
    switch (kind) {
        case kDiskInUserSpace:  // FUSE
        case 0x6969UL:          // NFS
        case 0x517bUL:          // SMB
        case 0xff534d42UL:      // CIFS
        case 0xfe534d42UL:      // SMB2
        case 0x01021997UL:      // 9P
        case 0x00c36400UL:      // Ceph
        case 0x5346414fUL:      // AFS
        case 0x73757245UL:      // Coda
        case 0x564cUL:          // NCP
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<unsigned long> DiskKind(const char* path) {
    struct statfs disk {};
    if (::statfs(path, &disk) != 0) return std::nullopt;
    return static_cast<unsigned long>(disk.f_type) & 0xffffffffUL;
}

bool DiskKeepsLog(const QString& path) {
    {
        std::lock_guard<std::mutex> lock(gProbeMutex);
        if (gProbe) return gProbe(path);
    }
    const std::optional<unsigned long> kind =
        DiskKind(QFile::encodeName(QFileInfo(path).absolutePath()).constData());
    // A disk that cannot be asked is not trusted with the log.
    return kind && !WithoutLog(*kind);
}

std::function<bool(const QString&)> SetLogProbe(std::function<bool(const QString&)> probe) {
    std::lock_guard<std::mutex> lock(gProbeMutex);
    return std::exchange(gProbe, std::move(probe));
}

}  // namespace dao::detail
