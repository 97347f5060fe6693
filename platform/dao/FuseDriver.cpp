// Which disks in user space (FUSE) need a descriptor of their own for each access of a database
// file (see Vfs.cpp). FAT mounted through FUSE (fusefat) moves the position of an open file
// wrongly and loses rows without it; NTFS through ntfs-3g and exFAT through exfat-fuse keep
// positions right, and there a descriptor for each access makes every read of a page a round
// trip through the driver (each open drops the file's cached pages): a start that reads the
// whole album took three to eight times as long as on a local disk.
//
// The disk is told by its type in the mount table, asked of the system without touching the
// file: a FUSE driver of a block device that names no subtype is listed as "fuseblk", as ntfs-3g
// and exfat-fuse are on a USB stick or a memory card; fusefat names itself ("fuse.fusefat"). Any
// other FUSE disk (another subtype, ntfs-3g on an image file listed as plain "fuse", a mount
// table that cannot be read) keeps the descriptor for each access: its driver is not known.

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dao/DaoInternal.h"

namespace dao::detail {

namespace {

// The type of the mount with that ID in this process's mount table ("ext4", "fuseblk",
// "fuse.fusefat"); empty when there is none.
std::string MountType(uint64_t mountId) {
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        uint64_t id = 0;
        if (!(fields >> id) || id != mountId) continue;
        // The optional fields end at a lone "-"; the type follows it.
        const size_t dash = line.find(" - ");
        if (dash == std::string::npos) return std::string();
        std::istringstream rest(line.substr(dash + 3));
        std::string type;
        rest >> type;
        return type;
    }
    return std::string();
}

}  // namespace

bool FuseDriverKeepsPositions(std::string_view mountType) { return mountType == "fuseblk"; }

bool DescriptorForEachAccess(const char* path) {
    if (DiskKind(path) != kDiskInUserSpace) return false;
    struct statx st {};
    if (::statx(AT_FDCWD, path, AT_STATX_SYNC_AS_STAT, STATX_MNT_ID, &st) != 0 ||
        !(st.stx_mask & STATX_MNT_ID))
        return true;
    return !FuseDriverKeepsPositions(MountType(st.stx_mnt_id));
}

}  // namespace dao::detail
