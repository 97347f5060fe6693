// Every file kept under tests/fuzz/<target>/ (inputs that once crashed a decoder, and any other
// case worth keeping) runs through its target on every test run, and every seed still decodes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/isource/codecs/Bmp.h"
#include "platform/isource/codecs/Metafile.h"
#include "platform/isource/codecs/Pcx.h"
#include "platform/isource/codecs/Psd.h"
#include "platform/isource/codecs/Tga.h"
#include "platform/isource/codecs/Wbmp.h"
#include "tests/fuzz/FuzzTargets.h"

namespace {

// Binary mode keeps line-end bytes as they are. A file that cannot be opened yields an empty
// vector, so its target then runs on empty input.
std::vector<uint8_t> Load(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(FuzzReplay, KeptInputsRunThroughTheirTargets) {
    int files = 0;
    for (const auto& dir : std::filesystem::directory_iterator(TY_FUZZ_DIR)) {
        if (!dir.is_directory()) continue;
        const fuzz::Target* target = fuzz::FindTarget(dir.path().filename().string());
        // The folder name is the lookup key and must equal a target's name exactly; the first
        // folder that matches none ends this test.
        ASSERT_NE(target, nullptr) << "a folder without a fuzz target: " << dir.path();
        for (const auto& file : std::filesystem::directory_iterator(dir.path())) {
            if (!file.is_regular_file()) continue;
            SCOPED_TRACE(file.path().string());
            // Nothing is compared afterwards: a target reports a broken promise by aborting, which
            // ends the whole test program.
            target->run(Load(file.path()));
            ++files;
        }
    }
    RecordProperty("files", files);
}

TEST(FuzzReplay, EverySeedDecodes) {
    using namespace isource::codecs;
    // ReadMetafile is called directly below, without the metafile target that would otherwise
    // create the Qt application first.
    fuzz::EnsureApplication();
    for (const fuzz::Target& t : fuzz::Targets()) {
        const auto seeds = fuzz::Seeds(t.name);
        EXPECT_FALSE(seeds.empty()) << t.name;
        for (const auto& [name, bytes] : seeds) {
            SCOPED_TRACE(std::string(t.name) + "/" + name);
            const std::string_view kind = t.name;
            DecodedImage img;
            // Stays 0 for the kinds the chain does not name (jpeg, png, tiff and fromfile), so
            // those seeds are judged by their target's run alone.
            int rc = 0;
            if (kind == "bmp")
                rc = ReadBmp(bytes, 24, img);
            else if (kind == "pcx")
                rc = ReadPcx(bytes, 24, img);
            else if (kind == "tga")
                rc = ReadTga(bytes, 24, img);
            else if (kind == "wbmp")
                rc = ReadWbmp(bytes, img);
            else if (kind == "psd")
                rc = ReadPsd(bytes, 24, img);
            else if (kind == "wmf" || kind == "emf")
                rc = ReadMetafile(bytes, 16, 16, 0xFFFFFF, img);
            else
                img.width = 1;  // the whole file road: only run below
            EXPECT_EQ(rc, 0);
            EXPECT_GT(img.width, 0);
            // After the plain decode, the seed also goes through the target's own checks, such as
            // writing the picture and reading it back.
            t.run(bytes);
        }
    }
}
