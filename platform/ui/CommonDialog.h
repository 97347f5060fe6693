#pragma once
// The common dialog: the open, save, font and colour dialogs of the program, shaped like the Windows
// common dialog control (properties set before Show..., read back after). Every dialog goes
// through one service; tests install the scripted stand-in, which records each request and
// gives the scripted answer. A cancelled dialog throws error 32755 when CancelError is on.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace ui {

inline constexpr int32_t cdlCancel = 32755;

// Font dialog flags the program uses.
inline constexpr int32_t cdlCFScreenFonts = 0x1, cdlCFPrinterFonts = 0x2, cdlCFForceFontExist = 0x10000,
                         cdlCFTTOnly = 0x40000;
// Colour dialog flag: start from the given colour.
inline constexpr int32_t cdlCCRGBInit = 0x1;
// File dialog flags the program uses: ask before replacing an existing file, no read-only box,
// explorer style, long names.
inline constexpr int32_t cdlOFNOverwritePrompt = 0x2, cdlOFNHideReadOnly = 0x4, cdlOFNExplorer = 0x80000,
                         cdlOFNLongNames = 0x200000;
// Open-file dialog flags: several files at once, the folder and the files must exist.
inline constexpr int32_t cdlOFNAllowMultiselect = 0x200, cdlOFNPathMustExist = 0x800,
                         cdlOFNFileMustExist = 0x1000;
// The error of a selection whose names do not fit in the file-name buffer (MaxFileSize).
inline constexpr int32_t cdlBufferTooSmall = 20476;

struct FontChoice {
    QString Name;
    double Size = 8.0;
    bool Bold = false;
    bool Italic = false;
    bool operator==(const FontChoice&) const = default;
};

// A save-file request and its answer. The filter is "description|pattern|" pieces one after
// another; the index counts them from 1.
struct SaveRequest {
    QString Title;
    QString Filter;
    int32_t FilterIndex = 1;
    QString FileName;
    int32_t Flags = 0;
};
struct SaveChoice {
    QString FileName;  // the full path chosen
    int32_t FilterIndex = 1;
};

// An open-file request and its answer: the full paths of the files chosen (one folder).
struct OpenRequest {
    QString Title;
    QString Filter;
    int32_t FilterIndex = 1;
    int32_t Flags = 0;
};
struct OpenChoice {
    QStringList Files;
    int32_t FilterIndex = 1;
};

// The service: nullopt means the user cancelled.
using OpenDialogFunction = std::function<std::optional<OpenChoice>(const OpenRequest& request)>;
using SaveDialogFunction = std::function<std::optional<SaveChoice>(const SaveRequest& request)>;
using FontDialogFunction = std::function<std::optional<FontChoice>(const FontChoice& initial, int32_t flags)>;
using ColorDialogFunction = std::function<std::optional<gdi::COLORREF>(gdi::COLORREF initial, int32_t flags)>;

// A font size in points as the font dialog offers sizes, to the nearest half point: a size that
// the printer's own measure has made 28.02 is the 28 the user chose. For showing sizes only; the
// stored size stays as measured.
double DialogFontSize(double points);

std::optional<FontChoice> ShowFontDialog(const FontChoice& initial, int32_t flags);
std::optional<SaveChoice> ShowSaveDialog(const SaveRequest& request);
std::optional<OpenChoice> ShowOpenDialog(const OpenRequest& request);
void SetOpenDialogFunction(OpenDialogFunction fn);
void SetSaveDialogFunction(SaveDialogFunction fn);
std::optional<gdi::COLORREF> ShowColorDialog(gdi::COLORREF initial, int32_t flags);
// Installs other implementations; empty functions restore the real dialogs.
void SetFontDialogFunction(FontDialogFunction fn);
void SetColorDialogFunction(ColorDialogFunction fn);

// The control: one shared object (the program keeps one). Not a widget.
class CommonDialog {
public:
    bool CancelError = false;
    int32_t Flags = 0;
    QString FontName;
    float FontSize = 8.0f;
    bool FontBold = false;
    bool FontItalic = false;
    gdi::COLORREF Color = 0;
    QString DialogTitle;
    QString Filter;
    int32_t FilterIndex = 1;
    QString FileName;

    // Shows the dialog; on OK the properties hold the choice. On cancel nothing changes and,
    // with CancelError on, ProgramError 32755 is thrown.
    void ShowFont();
    void ShowColor();
    // The save-file dialog started from DialogTitle, Filter, FilterIndex, FileName and Flags;
    // on OK FileName holds the full path chosen and FilterIndex the type chosen.
    void ShowSave();
    // The open-file dialog started from DialogTitle, Filter, FilterIndex and Flags. On OK
    // FileName holds the full path of one file; several files chosen with
    // cdlOFNAllowMultiselect give the folder and then each file name, separated by NUL
    // characters. A result longer than MaxFileSize characters (when it is above 0) throws
    // ProgramError cdlBufferTooSmall and leaves FileName empty.
    void ShowOpen();
    int32_t MaxFileSize = 0;
};

// The scripted stand-in: answers from queues (an empty queue answers cancel), records requests.
class ScriptedDialogs {
public:
    struct FontRequest {
        FontChoice Initial;
        int32_t Flags = 0;
    };
    struct ColorRequest {
        gdi::COLORREF Initial = 0;
        int32_t Flags = 0;
    };
    ScriptedDialogs();   // installs itself
    ~ScriptedDialogs();  // restores the real dialogs
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void QueueFont(std::optional<FontChoice> answer) { fonts_.push_back(std::move(answer)); }
    void QueueColor(std::optional<gdi::COLORREF> answer) { colors_.push_back(answer); }
    void QueueSave(std::optional<SaveChoice> answer) { saves_.push_back(std::move(answer)); }
    void QueueOpen(std::optional<OpenChoice> answer) { opens_.push_back(std::move(answer)); }
    const std::vector<OpenRequest>& OpenRequests() const { return openRequests_; }
    const std::vector<SaveRequest>& SaveRequests() const { return saveRequests_; }
    const std::vector<FontRequest>& FontRequests() const { return fontRequests_; }
    const std::vector<ColorRequest>& ColorRequests() const { return colorRequests_; }

private:
    std::deque<std::optional<FontChoice>> fonts_;
    std::deque<std::optional<gdi::COLORREF>> colors_;
    std::vector<FontRequest> fontRequests_;
    std::vector<ColorRequest> colorRequests_;
    std::deque<std::optional<SaveChoice>> saves_;
    std::vector<SaveRequest> saveRequests_;
    std::deque<std::optional<OpenChoice>> opens_;
    std::vector<OpenRequest> openRequests_;
};

}  // namespace ui
