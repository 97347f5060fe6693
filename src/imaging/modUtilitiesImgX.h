#pragma once
// The process-wide count of live image objects and the shut-down's check of it. Every ImgX
// counts itself in when it is created and out when it ends; at the end of the program a count
// above 0 is noted in the error log.

#include <cstdint>

namespace modUtilities {

void CountImgXCreated();
void CountImgXDestroyed();
// The number of image objects alive now.
int32_t ImgXCount();
// Sets the count (start-up sets it to 0).
void SetImgXCount(int32_t count);
// Appends "There are <n> ImgX objects loaded." to the error log when the count is above 0.
void ReportImgXCount();
// Fills the shut-down's ReportImgXCount step with ReportImgXCount.
void RegisterImgXCountReport();

}  // namespace modUtilities
