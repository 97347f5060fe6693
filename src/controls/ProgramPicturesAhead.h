#pragma once
// Program pictures decoded ahead, on a thread of their own, while the start-up brings up the
// windows that show them. The PNG and JPEG files of the program's picture folder are read in name
// order, and LoadProgramPicture takes a picture read ahead instead of reading its file again (the
// tool window alone shows some four hundred of them). A picture asked for before its turn is read
// by whoever asks, as without the read-ahead.
//
// The read-ahead lasts as long as the start-up: the folder's files are the program's own and do
// not change meanwhile, so a picture read ahead is neither checked against its file again nor
// looked for on disk.

#include <QImage>
#include <QString>

namespace modUtilities::pictures_ahead {

// Starts reading the folder's pictures; nothing when a read-ahead runs already.
void Start(const QString& folder);
// The picture of the file (a full path) as read ahead, waiting while it is being read. False when
// the file is not read ahead (not in the folder, not yet listed, not yet begun: the caller then
// reads it itself) or could not be read.
bool Take(const QString& path, QImage& picture);
// Waits until the read-ahead has read the last picture of its folder (for tests).
void WaitUntilRead();
// Ends the read-ahead: the thread stops after the picture it is reading, and the pictures read
// are let go.
void Stop();

}  // namespace modUtilities::pictures_ahead
