#pragma once
// Shared helpers of the image engine's tests: a temporary folder, a known screen (15 twips per
// pixel, 96 DPI), and small generated pictures.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <functional>

#include "platform/common/ProgramError.h"
#include "platform/ui/ScreenMetrics.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Export.h"
#include "src/imaging/ImgX_Import.h"
#include "src/imaging/ImgX_Support.h"

// Runs the statement and returns the ProgramError it throws (a failed expectation if none).
#define EXPECT_PROGRAM_ERROR(statement, number, source, description)               \
    do {                                                                           \
        try {                                                                      \
            statement;                                                             \
            ADD_FAILURE() << "no error from " #statement;                          \
        } catch (const ProgramError& e_) {                                         \
            EXPECT_EQ(e_.Number, int32_t(number)) << e_.Description.toStdString(); \
            EXPECT_EQ(e_.Source, QString(source));                                 \
            EXPECT_EQ(e_.Description, QString(description));                       \
        }                                                                          \
    } while (0)

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

class ImagingTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    void SetUp() override {
        ui::ScreenMetrics m;
        m.TwipsPerPixelX = m.TwipsPerPixelY = 15;
        ui::SetScreenMetrics(m);
    }
    void TearDown() override { ui::ResetScreenMetrics(); }

    QString Path(const QString& name) const { return dir.filePath(name); }

    // Fills the image with a w x h picture whose pixel (x, y) is f(x, y).
    static void Make(ImgX& img, int w, int h, const std::function<Rgb(int, int)>& f) {
        ImgXByteArray a;
        a.Bounds = {{0, 2}, {0, w - 1}, {0, h - 1}};
        a.Data.resize(size_t(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Rgb c = f(x, y);
                a(0, x, y) = c.r, a(1, x, y) = c.g, a(2, x, y) = c.b;
            }
        img.Import().FromByteArray(a);
    }
    // A picture with many colours (a gradient with noise).
    static void MakeRich(ImgX& img, int w = 37, int h = 23) {
        Make(img, w, h, [](int x, int y) {
            return Rgb{uint8_t(x * 7 + y), uint8_t(y * 11 + (x ^ y)), uint8_t((x * y * 13) & 0xFF)};
        });
    }
    // A picture of four colours.
    static void MakeFew(ImgX& img, int w = 16, int h = 9) {
        static const Rgb colours[4] = {{255, 0, 0}, {0, 128, 0}, {0, 0, 255}, {250, 250, 10}};
        Make(img, w, h, [](int x, int y) { return colours[(x / 4 + y / 3) % 4]; });
    }
    static Rgb PixelAt(ImgX& img, int x, int y) {
        ImgXByteArray a;
        img.Export().ToByteArray(a);
        return Rgb{a(0, x, y), a(1, x, y), a(2, x, y)};
    }
    static ImgXByteArray Pixels(ImgX& img) {
        ImgXByteArray a;
        img.Export().ToByteArray(a);
        return a;
    }
    // Every pixel, rows from the top.
    static std::vector<Rgb> All(ImgX& img) {
        ImgXByteArray a = Pixels(img);
        std::vector<Rgb> out;
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x) out.push_back(Rgb{a(0, x, y), a(1, x, y), a(2, x, y)});
        return out;
    }
    // The pixels a run of effects leaves, run on one thread and on eight, must be the same.
    static void ExpectSameOnAnyNumberOfThreads(const std::function<void(ImgX&)>& effects, int w, int h) {
        auto run = [&](int threads) {
            isource::pixelops::SetMaxThreads(threads);
            ImgX img;
            MakeRich(img, w, h);
            effects(img);
            return Pixels(img).Data;
        };
        const int saved = isource::pixelops::MaxThreads();
        const auto one = run(1);
        const auto many = run(8);
        isource::pixelops::SetMaxThreads(saved);
        EXPECT_EQ(one, many);
    }
    static QByteArray ReadAll(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void WriteAll(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};
