#pragma once
// The program's own code kept readable for as long as it runs, where the disk it was started from
// can go away.
//
// The executable is mapped from its file: a page of its code or read-only data that is not in
// memory (never used yet, or dropped since, as the kernel drops clean file pages whenever memory
// runs short) is read from the disk at its first use. When that disk has gone (a pulled stick, an
// ended FUSE driver, a dropped share), the read fails and the kernel ends the process with SIGBUS:
// a "Bus error", status 135, nothing told. So, on a disk that can go (FUSE, a network disk, a
// removable or USB block device):
// - every mapping of the executable, and of any other file of its folder mapped at the start, is
//   replaced, at the same address and with the same protection, by a copy in memory of the
//   process's own (a few MB, read once at the start). The pages that hold what the file holds are
//   read from the file in a few large reads; only those the loader or the process wrote (the
//   writable data, the relocated pointers the loader then made read-only: RELRO) are copied from
//   memory. A copy through the mapping would take a page fault, and a request to the disk, for
//   each page not yet in memory. A lock of the file's pages (mlock) would not do: a disk in user
//   space drops every cached page of a file, locked ones too, each time any program opens the file
//   (a file manager, a copy of the stick, a second start);
// - where no copy can be made (a limit of the address space), the mappings are locked in memory
//   instead, which keeps them through memory pressure, within the system's limit of locked memory
//   (RLIMIT_MEMLOCK, 8 MB for most users);
// - a bus error of a page of the program's disk (its address in a mapping of a file of that disk,
//   or in a range the program's files were mapped at) ends the program with one line on its
//   standard error output, in the disk's words, and status 1. Any other bus error (a file of
//   another disk cut short, the signal sent by a process) takes the system's default action. The
//   handler, what it reads and its signal stack lie on locked memory of their own, and it calls
//   nothing but the system (it reads /proc/self/maps with the system's calls), so that it runs when
//   nothing else of the program can be read. It is there beside a copy or a lock too: it is all
//   there is where both fail, a lock is undone by an open of the file on a disk in user space, and
//   a page of another file of that disk that the program maps later is neither copied nor locked.
// On a local, fixed disk nothing is done.

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tuning {

// What KeepOwnCode did.
enum class OwnCodeKept {
    FixedDisk,  // the executable lies on a local, fixed disk: nothing was needed
    InMemory,   // its mappings were replaced by copies in memory; a bus error ends the program in order
    Locked,     // no copy could be made: its mappings are locked; a bus error ends the program in order
    EndOnly,    // neither could be had: a bus error ends the program in order
};

// Keeps the program's own code readable, as above. Called first in main, before any thread starts:
// the signal stack is the calling thread's (a thread started later runs the handler on its own
// stack, which is memory of the process, not of the disk).
OwnCodeKept KeepOwnCode();

namespace own_code {

// Where the system tells of its disks: its device folder `sysfs` and the table of the process's
// mounts.
struct System {
    std::string Sysfs = "/sys";
    std::string MountInfo = "/proc/self/mountinfo";
};

// Whether a disk can go away while a program runs from it: a disk of that kind (statfs f_type) in
// user space (FUSE) or on the network, or a block device (stat st_dev) a user can pull, as the
// system's device folder tells: one that says it is removable; one on a USB bus or behind a port
// that faces the outside (a Thunderbolt or USB4 case: a device on the way reads "removable"); an
// SD card (a card of type "SD" below an MMC host, which never says it is removable; an eMMC
// soldered in reads "MMC"); a loop device over a file of a disk that can go; or a device made over
// one of those (an encrypted stick). A disk numbered 0:N (btrfs, which has no device numbers of
// its own; a memory disk) is the device its mount names.
bool DiskCanGo(unsigned long kind, dev_t device, const System& system);
// The same for the disk a path lies on; false where the system cannot be asked.
bool DiskCanGo(const char* path);

// The line a bus error writes for a program in that folder.
std::string EndLine(const std::string& folder);

// Tests: KeepOwnCode with the disk's answer given (none: the disk is asked), and the copy or the
// lock refused as a limit of the system refuses them.
struct Answers {
    std::optional<bool> DiskCanGo;
    bool RefuseCopy = false;
    bool RefuseLock = false;
};
OwnCodeKept KeepOwnCode(const Answers& answers);

// Tests: the memory the handler runs on once installed (its code, its line, its signal stack);
// empty before.
struct Range {
    const void* From;
    size_t Bytes;
};
std::vector<Range> EndPieces();

}  // namespace own_code

}  // namespace tuning
