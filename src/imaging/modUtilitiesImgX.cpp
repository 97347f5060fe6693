// The live image-object count.

#include "src/imaging/modUtilitiesImgX.h"

#include <QString>

#include "src/core/modError.h"
#include "src/core/modMain.h"

namespace modUtilities {

namespace {
// An unsynchronised integer: objects must be counted in and out on one thread at a time.
int32_t g_imgXCount = 0;
}  // namespace

void CountImgXCreated() { ++g_imgXCount; }

// Each call must pair with one earlier CountImgXCreated: the count has no floor, and a surplus
// decrement would cancel out a live object in the report.
void CountImgXDestroyed() { --g_imgXCount; }

int32_t ImgXCount() { return g_imgXCount; }

void SetImgXCount(int32_t count) { g_imgXCount = count; }

void ReportImgXCount() {
    if (g_imgXCount > 0)
        modError::WriteErrorLog(QStringLiteral("There are ") + QString::number(g_imgXCount) +
                                QStringLiteral(" ImgX objects loaded."));
}

void RegisterImgXCountReport() { modMain::InstallStep<ReportImgXCount>(modMain::ReportImgXCountStep()); }

}  // namespace modUtilities
