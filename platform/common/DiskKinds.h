#pragma once
// The kinds of disk (statfs f_type) that are not a local disk of the machine: disks whose files a
// program in user space serves (FUSE: NTFS, exFAT and FAT sticks as most desktops mount them, and
// every other disk of that kind) and disks reached over the network. Such a disk answers as its
// program or its server does, and it can go away while a program uses it: the driver ends, the
// share drops. The data layer keeps no write-ahead log there; the start-up keeps the programs' own
// code in memory while they run from one.

#include <sys/vfs.h>

#include <optional>

namespace common {

// The kind of a disk in user space (FUSE).
inline constexpr unsigned long kDiskInUserSpace = 0x65735546UL;

// The kind of the disk a path lies on (statfs f_type); none where the system cannot be asked.
inline std::optional<unsigned long> DiskKind(const char* path) {
    struct statfs disk {};
    if (::statfs(path, &disk) != 0) return std::nullopt;
    return static_cast<unsigned long>(disk.f_type) & 0xffffffffUL;
}

// Whether a disk of this kind is in user space or reached over the network.
inline bool InUserSpaceOrOnNetwork(unsigned long kind) {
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

}  // namespace common
