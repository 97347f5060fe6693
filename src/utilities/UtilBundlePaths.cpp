/*
 * Gives an empty picture folder for every source database path.
 */
#include "src/utilities/UtilBundlePaths.h"

namespace UtilBundlePaths {

QString PictureFolderForCopy(const QString& sourceDatabasePath) {
    Q_UNUSED(sourceDatabasePath);
    return QString();
}

}  // namespace UtilBundlePaths
