#pragma once
// The program's own pictures (window backgrounds, title bars, button faces) from the
// "ProgramGraphics" folder of the program folder, ending the program when one is missing; the
// metafile size test; the module's shared state set up at start-up (the shared common dialog,
// the colour editor, the cursor-clipping flag, the debug switch); and the debug log.

#include <QString>
#include <cstdint>

#include "platform/gdi/Gdi.h"
#include "platform/ui/CommonDialog.h"
#include "src/core/ScopedFlag.h"

class ImgX;
class clsColorEdit;

namespace modUtilities {

inline bool CursorClipping = false;  // a drag has confined the pointer to a rectangle

// The debug switch: while it is on, DebugLog writes to the debug log. The album program never
// turns it on, and InitUtilities turns it off.
bool DebugSwitch();
// Turns the debug switch on for its own lifetime, then back to what it was (tests).
class [[nodiscard]] DebugSwitchOn : public core::ScopedFlag {
public:
    DebugSwitchOn();
};

// The full path of a program picture: the program folder, "/ProgramGraphics/" and the name.
QString ProgramPicturePath(const QString& fileName);

// When the file is missing: the required-graphic message (system-modal, OK only) with the full
// path, then the orderly shut-down, which never returns.
void RequireProgramFile(const QString& fullPath);

// Traced as "modUtilities.LoadProgramPicture": the picture read from the picture folder.
gdi::Picture LoadProgramPicture(const QString& fileName);
// Traced as "modUtilities.LoadProgramImgX": the picture read into the caller's image object.
void LoadProgramImgX(const QString& fileName, ImgX& image);
// Traced as "modUtilities.TestWMFDimensions": the pixel size of a metafile (any picture file)
// given by its full path; a missing file ends the program like a missing program picture.
void TestWMFDimensions(const QString& fullPath, int32_t& width, int32_t& height);

// The one common dialog of the program (font, colour; later the file dialogs).
ui::CommonDialog& SharedCommonDialog();
// The one colour editor; made by InitUtilities.
clsColorEdit& ColorEditor();

// Start-up: stops any timed wait, clears the cursor-clipping flag, takes the shared common
// dialog, makes the colour editor, sets the live image-object count to 0 and the debug switch off.
void InitUtilities();
// Ends any confinement of the pointer (drags clamp positions while the flag is set).
void ReleaseCursorClip();

// Writes the text to the debug log only while the debug switch is on.
void DebugLog(const QString& text);
// Appends an entry to "TYDebug.Log" in the program folder, in the error log's entry format.
void WriteDebugLog(const QString& text);

}  // namespace modUtilities
