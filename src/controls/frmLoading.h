#pragma once
// The splash window shown while the album program starts: the artwork, "Now Loading...", the
// step under way and the program version.

#include <QString>

namespace frmLoading {

// Shows a start-up step: hands it to the debug log and, while the splash window is shown, writes
// it into the window's step label and repaints that label at once.
void SetProgressMsg(const QString& text);

}  // namespace frmLoading
