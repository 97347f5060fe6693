// The phone photo of the test that drops one on the page of the real program, and the check of
// how the program shows it. Upright the photo is 240 pixels wide and 320 high: a blue sky over
// the top two fifths with a red sun in its left half, green ground below. The file holds it as a
// phone held upright stores it: a landscape array of 320 x 240 pixels with the EXIF orientation 6,
// which tells viewers to turn it clockwise.
//
//   ty_mainwin_phone_photo write OUT.jpg
//   ty_mainwin_phone_photo check SCREEN.png LEFT TOP WIDTH HEIGHT
//       the photo shown at that rectangle of the screen picture: at points spread over it, away
//       from the edges of the sun, the sky and the ground, the screen must have the upright
//       photo's colour give or take 40 levels. Exit 0 when it has, 1 when not (each point that
//       differs printed), 2 on bad use.

#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "support/CameraPictures.h"

namespace {

constexpr int kW = 240, kH = 320;

// The upright photo's colour at a point.
void Colour(int x, int y, uint8_t* p) {
    const bool sun = x >= 30 && x < 90 && y >= 30 && y < 90;
    const bool sky = y < kH * 2 / 5;
    p[0] = sun ? 220 : sky ? 80 : 60;
    p[1] = sun ? 40 : sky ? 150 : 160;
    p[2] = sun ? 30 : sky ? 230 : 60;
}

int Write(const char* path) {
    std::vector<uint8_t> upright(size_t(kW) * kH * 3);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) Colour(x, y, &upright[(size_t(y) * kW + x) * 3]);
    int sw = 0, sh = 0;
    const auto stored = camera::Stored(upright, kW, kH, 3, 6, sw, sh);
    const auto file = camera::CameraJpeg(stored, sw, sh, {camera::ExifBlock(6, false)}, nullptr, 90);
    FILE* out = std::fopen(path, "wb");
    const bool ok = out && std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (out && std::fclose(out) != 0) return 1;
    return ok ? 0 : 1;
}

int Check(const char* screenPath, int left, int top, int width, int height) {
    const QImage screen(QString::fromLocal8Bit(screenPath));
    if (screen.isNull() || width < 8 || height < 8) return 2;
    int failures = 0, checked = 0;
    for (int gy = 1; gy < 16; ++gy)
        for (int gx = 1; gx < 12; ++gx) {
            const int x = kW * gx / 12, y = kH * gy / 16;
            // Only points whose neighbourhood is all of one colour: the scaled picture may blend
            // colours across an edge.
            uint8_t want[3], corner[3];
            Colour(x, y, want);
            bool flat = true;
            for (int dy : {-12, 12})
                for (int dx : {-12, 12}) {
                    Colour(x + dx, y + dy, corner);
                    flat = flat && std::equal(want, want + 3, corner);
                }
            if (!flat) continue;
            const int sx = left + width * x / kW, sy = top + height * y / kH;
            if (!screen.valid(sx, sy)) return 2;
            const QRgb got = screen.pixel(sx, sy);
            const int diff[3] = {qRed(got) - want[0], qGreen(got) - want[1], qBlue(got) - want[2]};
            ++checked;
            if (std::abs(diff[0]) > 40 || std::abs(diff[1]) > 40 || std::abs(diff[2]) > 40) {
                std::printf("FAIL: the photo's point %d, %d is %d %d %d on the screen, not %d %d %d\n", x, y,
                            qRed(got), qGreen(got), qBlue(got), want[0], want[1], want[2]);
                ++failures;
            }
        }
    std::printf("%d points of the photo checked on the screen, %d differ\n", checked, failures);
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (command == QLatin1String("write") && argc == 3) return Write(argv[2]);
    if (command == QLatin1String("check") && argc == 7)
        return Check(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    std::fprintf(stderr,
                 "usage: ty_mainwin_phone_photo write OUT.jpg\n"
                 "       ty_mainwin_phone_photo check SCREEN.png LEFT TOP WIDTH HEIGHT\n");
    return 2;
}
