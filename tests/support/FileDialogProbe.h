#pragma once
// Drives the real file dialog that a program's code opens (non-native, offscreen): shows it a
// folder, chooses each of its file types in turn and notes the names its list shows, then types
// names into its name box and presses Enter, or cancels. With a folder of pictures named in mixed
// case and the list each type of the picture filter should show there.

#include <QString>
#include <QStringList>
#include <vector>

namespace file_dialog_probe {

// Writes the folder: real pictures of every type the picture filter names, in lower, upper and
// mixed case and with the long spellings of the JPEG and TIFF extensions, and two files that are
// no picture of the filter (a text and a GIF). The JPEG, PNG and BMP files are 40 by 30 pixels.
void WriteMixedCaseFolder(const QString& folder);

// For each piece of the picture filter, in its order ("All Pictures" first, "All Files" last),
// the names of that folder its entry lists.
std::vector<QStringList> ExpectedPictureListing();

// What the dialog showed: its file types and, for each, the names listed (sorted).
struct Listing {
    bool seen = false;
    QStringList filters;
    std::vector<QStringList> names;
};

// Arms a watcher for the next file dialog: once it is up it goes to the folder, lists each file
// type (waiting up to thirty seconds for the list to become the expected one, and failing the
// case when it does not), goes back to the first type, and then types `typed` into the name box
// and presses Enter; an empty `typed` cancels the dialog.
void OnNextFileDialog(const QString& folder, const std::vector<QStringList>& expected, const QString& typed,
                      Listing& out);

}  // namespace file_dialog_probe
