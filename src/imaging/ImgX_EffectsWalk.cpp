// The owner check, result buffers and row walk shared by the effects that are not on the picture
// clips' road.

#include "src/imaging/ImgX_EffectsWalk.h"

#include <cmath>

#include "platform/common/ProgramError.h"
#include "platform/isource/PixelOpsInternal.h"

namespace effects_walk {

// Supplies what an effect on pixels needs around its own arithmetic: the check that there is a
// picture, a result buffer apart from the picture's own, and a walk that hands out rows while
// reporting progress. Failures leave as exceptions, and the code after each f_RaiseError relies on
// that call not returning.
const QString kNoImageData = QStringLiteral("No Image Data");
const QString kOutOfMemory = QStringLiteral("Out Of Memory");

ImgX& OwnerWithPicture(ImgX* owner, const QString& source) {
    // With no owner there is no image to raise the error through, so it is thrown directly.
    if (!owner) throw ProgramError(ErrNo::InvalidCall, kNoImageData, source);
    if (owner->f_Buffer().IsEmpty()) owner->f_RaiseError(ErrNo::InvalidCall, source, kNoImageData);
    return *owner;
}

std::unique_ptr<ImgX_Buffer> CopyResult(ImgX& img, const QString& allocSource) {
    auto result = img.f_Buffer().Copy(true, 24);
    if (!result || result->IsEmpty()) img.f_RaiseError(ImgXErr::OutOfMemory, allocSource, kOutOfMemory);
    return result;
}

std::unique_ptr<ImgX_Buffer> BlankResult(ImgX& img, const QString& allocSource) {
    auto result = img.f_Buffer().Copy(false, 24);
    if (!result || result->IsEmpty()) img.f_RaiseError(ImgXErr::OutOfMemory, allocSource, kOutOfMemory);
    // Done after the result is known to exist, so running out of memory leaves the picture's depth
    // alone.
    img.f_Buffer().ChangeColorDepth(24, true);
    return result;
}

std::unique_ptr<ImgX_Buffer> NewResult(ImgX& img, int64_t width, int64_t height, int32_t depth,
                                       const QString& allocSource) {
    auto result = std::make_unique<ImgX_Buffer>();
    // Sizes beyond 32 bits cannot be had any more than memory that is not there.
    const bool fits = width >= 1 && height >= 1 && width <= INT32_MAX && height <= INT32_MAX;
    // fits is tested first, so the casts to 32 bits are not reached with a value they would cut.
    if (!fits || !result->Allocate(int32_t(width), int32_t(height), depth))
        img.f_RaiseError(ImgXErr::OutOfMemory, allocSource, kOutOfMemory);
    return result;
}

namespace {

// Halves go to the even number: row 1 of 8 is 12.5 and gives 12, row 3 of 8 is 37.5 and gives 38.
int32_t RowPercent(int64_t row, int64_t count) {
    return int32_t(std::nearbyint(double(row) / double(count) * 100.0));
}

}  // namespace

void WalkRows(ImgX& img, const QString& source, const QString& progressText, int64_t firstRow, int64_t endRow,
              int64_t count, int64_t costPerRow, OnCancel onCancel,
              const std::function<void(int64_t first, int64_t end)>& work) {
    const bool reporting = img.Attrib(ixaProgressEvents).toBool();
    img.f_SetReadOnlyAttrib(ixaProgressText, progressText);
    int32_t last = 0;
    if (reporting) {
        int32_t percent = 0;
        bool cancel = false;
        img.f_RaiseProgress(percent, cancel);
    }
    auto runBands = [&](int64_t first, int64_t end) {
        if (end <= first) return;
        // ForRows counts from 0, so each band is shifted by first to get the walk's own row
        // numbers.
        const bool ok = isource::pixelops::ForRows(
            end - first, costPerRow, [&](int64_t a, int64_t b, int) { work(first + a, first + b); }, false);
        if (!ok) img.f_RaiseError(ImgXErr::OutOfMemory, source, kOutOfMemory);
    };
    if (!reporting) {
        runBands(firstRow, endRow);
        return;
    }
    int64_t row = firstRow;
    // With count 300, rows 0 and 1 round to 0 percent and form the first run, then 1 is reported
    // and rows 2 to 4 follow; with count 50 every row is a run of its own.
    while (row < endRow) {
        const int32_t percent = RowPercent(row, count);
        if (percent != last) {
            int32_t p = percent;
            bool cancel = false;
            img.f_RaiseProgress(p, cancel);
            last = percent;
            if (cancel) {
                if (onCancel == OnCancel::ReportHundred && percent < 100) {
                    int32_t hundred = 100;
                    bool ignored = false;
                    img.f_RaiseProgress(hundred, ignored);
                }
                img.f_RaiseError(ImgXErr::Aborted, source, QStringLiteral("Operation Aborted"));
            }
        }
        // The rows up to the next change of percent go in one run.
        int64_t end = row + 1;
        while (end < endRow && RowPercent(end, count) == last) ++end;
        runBands(row, end);
        row = end;
    }
    // Row 99 of 100 leaves last at 99 and the 100 is sent here; row 299 of 300 has already rounded
    // to 100.
    if (last < 100) {
        int32_t hundred = 100;
        bool ignored = false;
        img.f_RaiseProgress(hundred, ignored);
    }
}

}  // namespace effects_walk
