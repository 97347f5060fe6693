// Writes the seed files of every fuzz target to <folder>/<target>/ (the fuzz_seeds target).

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/fuzz/FuzzTargets.h"

// Goes through the target table and writes each target's seeds into a subfolder named after it,
// returning 2 on wrong usage and 1 at the first file that fails.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeFuzzSeeds FOLDER\n");
        return 2;
    }
    for (const fuzz::Target& t : fuzz::Targets()) {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / t.name;
        // Accepts a folder that already exists, so a rerun overwrites seeds of the same name but
        // leaves others there.
        std::filesystem::create_directories(folder);
        for (const auto& [name, bytes] : fuzz::Seeds(t.name)) {
            // Binary mode keeps Windows from expanding 0x0A bytes.
            std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            if (!out) return 1;
        }
    }
    return 0;
}
