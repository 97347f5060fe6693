#pragma once
// Pieces shared by the benchmarks that time whole pictures: the photo-like test picture and its
// JPEG, the wall time of a child process and of a file's sync, the time since a moment, the median
// of the runs, and an album database to work in.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/isource/ISource.h"

extern char** environ;

namespace bench {

using Clock = std::chrono::steady_clock;

// Seconds from `since` to now.
inline double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs argv without a shell (argv[0] looked up on PATH unless it holds a "/"), its standard output
// thrown away. Returns its wall time in seconds, negative when it did not start or did not exit 0.
inline double SpawnSeconds(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

// Seconds an fsync of the file at path takes: what a reference tool's output needs to be on the
// disk, as the programs' one writer proves each file it saves (cp or cjpeg then sync of that
// file). Negative when the file cannot be opened or synced.
inline double SyncSeconds(const std::string& path) {
    const auto t0 = Clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced ? Seconds(t0) : -1;
}

// Smooth gradients with sensor-like noise, as a camera photo (24-bit RGB rows). The same variant
// gives the same picture on every call; other variants shift the waves and the noise, so that
// several photos of one run each have content of their own.
inline std::vector<uint8_t> Photo(int w, int h, int variant = 0) {
    std::vector<uint8_t> px(size_t(w) * h * 3);
    std::mt19937 rng(42 + variant);
    std::normal_distribution<float> noise(0.f, 4.f);
    const float phase = 0.7f * float(variant);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float fx = float(x) / w, fy = float(y) / h;
            const float base[3] = {200 * fx + 40 * std::sin(fy * 9.f + phase),
                                   180 * fy + 50 * std::cos(fx * 7.f + phase),
                                   120 + 90 * std::sin((fx + fy) * 5.f + phase)};
            uint8_t* p = &px[(size_t(y) * w + x) * 3];
            for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::clamp(base[c] + noise(rng), 0.f, 255.f));
        }
    }
    return px;
}

// Writes px (w x h, 24-bit RGB) to path as a JPEG at quality 90. False on failure.
inline bool WriteJpeg(const std::string& path, const std::vector<uint8_t>& px, int w, int h) {
    using namespace isource;
    Dest* d = ISOpenFileDest(path.c_str());
    if (!d) return false;
    const bool ok = ISWriteJPG(d, px.data(), w, h, 90, false, 24, ResolutionRecord{72, 72, 1});
    return ISCloseDest(d) && ok;
}

// A copy of the master database as WORKDIR/TYPhotoAlbum.mdb, opened; null (with a message) when
// the master is missing.
inline std::unique_ptr<dao::Database> OpenWorkDatabase(const std::string& dir, const QString& master) {
    const QString path = QString::fromStdString(dir) + QStringLiteral("/TYPhotoAlbum.mdb");
    if (!QFile::copy(master, path)) {
        std::fprintf(stderr, "master database missing at %s\n", master.toLocal8Bit().constData());
        return nullptr;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return dao::Database::Open(path, true, false, dao::DatabaseKey());
}

}  // namespace bench
