// Big photos for the test that types keys while the real program adds pictures: files large
// enough that adding a few of them takes seconds, so that there is time to type while the
// progress box shows. Each is a JPEG of flat 8 x 8 blocks (small on disk, a full decode to read).
//
//   ty_mainwin_big_photos FOLDER COUNT WIDTH HEIGHT
//       writes FOLDER/photo-01.jpg, photo-02.jpg ... (COUNT of them, numbered with two digits
//       so that their names sort in their order), WIDTH x HEIGHT pixels each.
// Exit 0 when written, 1 when a file could not be written, 2 on bad use.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/CameraPictures.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: ty_mainwin_big_photos FOLDER COUNT WIDTH HEIGHT\n");
        return 2;
    }
    const int count = std::atoi(argv[2]), w = std::atoi(argv[3]), h = std::atoi(argv[4]);
    if (count < 1 || count > 99 || w < 8 || h < 8) return 2;
    const auto file = camera::CameraJpeg(camera::Blocks(w, h, 3), w, h, {}, nullptr, 90);
    for (int k = 1; k <= count; ++k) {
        const std::string path =
            std::string(argv[1]) + (k < 10 ? "/photo-0" : "/photo-") + std::to_string(k) + ".jpg";
        FILE* out = std::fopen(path.c_str(), "wb");
        const bool ok = out && std::fwrite(file.data(), 1, file.size(), out) == file.size();
        if (out && std::fclose(out) != 0) return 1;
        if (!ok) return 1;
    }
    return 0;
}
