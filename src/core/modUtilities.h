#pragma once
// Path and text routines of the album program: folders, the splitting of full paths, the rule
// that stores picture folders inside the program folder relative to it, the line of a picture in
// the album summary, the splitting of caption text into lines and the near-zero test.
//
// Paths use "/". A stored picture folder is absolute when it begins with "/", else relative to
// the program folder; the program folder itself is stored as one blank.

#include <QString>
#include <cstdint>
#include <vector>

namespace modUtilities {

// File attributes a search may ask for besides normal files.
enum Attributes : int32_t {
    vbNormal = 0,
    vbHidden = 2,
    vbSystem = 4,
    vbDirectory = 16,
};

// The name of the first entry that the path matches (wildcards allowed in its last part) among
// normal files and the kinds the attributes add; empty when nothing matches or the search fails.
QString SafeDir(const QString& path, int32_t attributes);
// True when the path names an existing folder (not a hidden one).
bool DirectoryExists(const QString& path);

// Splits at the last "/": folder gets the part before it and the result is the part after it.
// A path without "/", with its only "/" first, or ending in "/" gives the empty name and leaves
// the folder as the whole path.
QString SplitUpFullPath(const QString& fullPath, QString& folder);

// The storing side of the relative-path rule: a folder inside the program folder becomes
// relative to it, the program folder itself one blank; any other path stays as it is.
void StripAppPath(QString& path);
void StripAppPath(QString& path, const QString& programFolder);

// The full path of a picture from its stored folder and file name. A relative folder that leads
// out of the program folder through ".." gives the empty path, which no file answers to.
QString PictureFullPath(const QString& folder, const QString& fileName);
QString PictureFullPath(const QString& folder, const QString& fileName, const QString& programFolder);

// The album summary's line for one picture: the stored folder as it stands, "/" and the file
// name, with a tab and "**MISSING" when the file is not there. The clip-level member that looks
// the picture up belongs to the picture clip objects and calls this with what it found.
QString PictureDetails(const QString& folder, const QString& fileName);

// Splits the text at carriage returns (a line feed right after one is skipped); lines[1..count]
// hold the lines, lines[0] stays empty. The count is the number of carriage returns plus one.
int32_t SplitLines(const QString& text, std::vector<QString>& lines);

// True when the absolute value is greater than 0.0001.
bool IsNonZero(double value);

}  // namespace modUtilities
