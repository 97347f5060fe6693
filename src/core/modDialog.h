#pragma once
// Parsing of a multi-select file dialog's result.

#include <QString>
#include <cstdint>
#include <vector>

namespace modDialog {

// The result is either one full path, or a folder followed by NUL-separated file names. Fills
// names[1..count] with full paths (names[0] stays empty) and returns the count; at most 50 names
// are returned.
int32_t CDlgParseNames(std::vector<QString>& names, const QString& dialogResult);

}  // namespace modDialog
