// The one way tests compare a drawing with a reviewed reference picture.
//
// A drawing matches its reference when both have the same size and every channel of all but
// 0.2 % of the pixels lies within 8 levels of the reference. Run a test with
// TY_UPDATE_REFERENCES=1 to write its references instead of comparing, then look at each picture
// before committing it. On a mismatch both pictures are written to <temp>/golden-mismatch/.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cstdint>

namespace golden {

constexpr int kTolerance = 8;
constexpr double kAllowedFraction = 0.002;

struct ImageDifference {
    bool SameSize = false;
    int WorstChannel = 0;  // the largest difference of one channel seen
    int64_t Over = 0;      // pixels with a channel differing by more than the tolerance
    int64_t Pixels = 0;
    double ChannelSum = 0;  // the differences of all channels of all pixels added up
    double OverFraction() const { return Pixels ? double(Over) / double(Pixels) : 0.0; }
    double MeanChannel() const { return Pixels ? ChannelSum / (3.0 * double(Pixels)) : 0.0; }
};

// Measures how far a drawing lies from another, channel by channel (alpha ignored).
ImageDifference CompareImages(const QImage& actual, const QImage& expected, int tolerance = kTolerance);

// True when TY_UPDATE_REFERENCES=1: the tests write their references instead of comparing.
bool UpdatingReferences();

// The reference picture `name`.png of a fixture folder of the source tree (tests/fixtures/<folder>).
QString ReferencePath(const QString& folder, const QString& name);

// Compares the drawing with the reference at `path` by the rule above (or writes it when asked to).
::testing::AssertionResult MatchesReference(const QImage& actual, const QString& path);

}  // namespace golden
