#pragma once
// What the geometry, colour, filter and channel effects share: the owner check, the result
// buffers, and the row walk of the effects that go over the pixels themselves (their own progress
// events per whole percent, a cancel between rows, the rows between two reports shared out over
// the cores). Used only by the ImgX_Effects*.cpp files; keeps no state.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Buffer.h"

namespace effects_walk {

extern const QString kNoImageData;
extern const QString kOutOfMemory;

inline QString Num(int64_t v) { return QString::number(v); }

// The owning image with a picture; error 5 "No Image Data" with the member's source otherwise.
ImgX& OwnerWithPicture(ImgX* owner, const QString& source);

// A 24-bit copy of the current picture (an 8-bit one expanded through its palette); 0x8004028D
// "Out Of Memory" with allocSource when none can be had.
std::unique_ptr<ImgX_Buffer> CopyResult(ImgX& img, const QString& allocSource);
// A blank 24-bit buffer of the current size; the current buffer is then brought to 24 bits, as
// the source the member reads.
std::unique_ptr<ImgX_Buffer> BlankResult(ImgX& img, const QString& allocSource);
// A new buffer of width x height at `depth` bits (contents undefined).
std::unique_ptr<ImgX_Buffer> NewResult(ImgX& img, int64_t width, int64_t height, int32_t depth,
                                       const QString& allocSource);

// The undo text the caller gave, or the member's default.
inline QString UndoOr(const QString& given, const QString& fallback) {
    return given.isEmpty() ? fallback : given;
}

// How a cancel between rows ends the walk: with a closing report of 100 first or without.
enum class OnCancel { ReportHundred, Silent };

// Walks rows firstRow .. endRow - 1 of `count` (the member's rows: pixel rows, or block rows) in
// order:
// - sets the image's progress text; when its progress events are on, reports 0 (the answer is not
//   looked at), then before each row the percent row / count x 100 (rounded half to even) when it
//   differs from the last one reported; a cancel there raises 0x8004029A "Operation Aborted" with
//   `source` (after a report of 100 when asked and the percent is below 100), no row after it
//   being worked; after the last row reports 100 when the last percent was below it.
// - hands the rows to work(first, end) in runs that lie between two reports, each run shared out
//   in bands over the cores when it is large enough (costPerRow: bytes touched per row). The work
//   must write only its own rows, so that the result does not depend on the number of threads.
void WalkRows(ImgX& img, const QString& source, const QString& progressText, int64_t firstRow, int64_t endRow,
              int64_t count, int64_t costPerRow, OnCancel onCancel,
              const std::function<void(int64_t first, int64_t end)>& work);
// All rows of `count`.
inline void WalkRows(ImgX& img, const QString& source, const QString& progressText, int64_t count,
                     int64_t costPerRow, OnCancel onCancel,
                     const std::function<void(int64_t first, int64_t end)>& work) {
    WalkRows(img, source, progressText, 0, count, count, costPerRow, onCancel, work);
}

}  // namespace effects_walk
