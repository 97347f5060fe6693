#pragma once
// A disk that went away (its FUSE driver ended) as fusefat leaves it for up to a second: the look-up
// of a folder just used is still answered from the kernel's cache, while the calls on a file open
// there fail. While one of these lives, the one writer's look-up of its own open file
// (common::lookUpCalls) fails with the errno given; the folder still answers.

#include <cerrno>

#include "platform/common/WholeFile.h"

namespace testsupport {

class GoneDiskLookUps {
public:
    explicit GoneDiskLookUps(int err) : saved_(common::lookUpCalls) {
        Errno() = err;
        common::lookUpCalls.fileState = [](int, struct stat*) {
            errno = Errno();
            return -1;
        };
    }
    ~GoneDiskLookUps() { common::lookUpCalls = saved_; }
    GoneDiskLookUps(const GoneDiskLookUps&) = delete;
    GoneDiskLookUps& operator=(const GoneDiskLookUps&) = delete;

private:
    static int& Errno() {
        static int err = 0;
        return err;
    }
    common::LookUpCalls saved_;
};

}  // namespace testsupport
