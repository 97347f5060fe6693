// The open, save, font and colour dialogs: QFileDialog, QFontDialog and QColorDialog, or an
// installed stand-in.

#include "platform/ui/CommonDialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <cmath>
#include <utility>

#include "platform/common/ProgramError.h"

namespace ui {

namespace {

FontDialogFunction& InstalledFont() {
    static FontDialogFunction fn;
    return fn;
}
ColorDialogFunction& InstalledColor() {
    static ColorDialogFunction fn;
    return fn;
}

OpenDialogFunction& InstalledOpen() {
    static OpenDialogFunction fn;
    return fn;
}

SaveDialogFunction& InstalledSave() {
    static SaveDialogFunction fn;
    return fn;
}

bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

std::optional<FontChoice> RealFontDialog(const FontChoice& initial, int32_t flags) {
    if (!HaveWidgets()) return std::nullopt;
    QFont start(initial.Name);
    // The dialog starts at the size the user chose last, not at the printer's measure of it.
    if (initial.Size > 0) start.setPointSizeF(DialogFontSize(initial.Size));
    start.setBold(initial.Bold);
    start.setItalic(initial.Italic);
    QFontDialog dialog(start);
    // Outline (TrueType-like) fonts only: a bitmap font cannot be sized freely on the printer.
    if (flags & cdlCFTTOnly) dialog.setOption(QFontDialog::ScalableFonts, true);
    dialog.setOption(QFontDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QFont f = dialog.selectedFont();
    // The dialog only lists fonts that exist, so the chosen family is always one of them.
    return FontChoice{f.family(), f.pointSizeF(), f.bold(), f.italic()};
}

std::optional<gdi::COLORREF> RealColorDialog(gdi::COLORREF initial, int32_t flags) {
    if (!HaveWidgets()) return std::nullopt;
    const QColor start = (flags & cdlCCRGBInit) ? gdi::ToQColor(initial) : QColor(Qt::black);
    QColorDialog dialog(start);
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return gdi::FromQColor(dialog.selectedColor());
}

// The patterns of one filter piece as the file dialog takes them: separated by blanks, not by
// semicolons, and each short extension followed by its long spelling, so that "photo.jpeg" is a
// JPEG picture like "photo.jpg". The dialog compares names without regard to case.
QString DialogPatterns(const QString& patterns) {
    static const struct {
        QLatin1String shortForm, longForm;
    } kLongSpellings[] = {{QLatin1String("*.jpg"), QLatin1String("*.jpeg")},
                          {QLatin1String("*.tif"), QLatin1String("*.tiff")}};
    QStringList out;
    for (const QString& pattern : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString p = pattern.trimmed();
        if (p.isEmpty()) continue;
        out << p;
        for (const auto& spelling : kLongSpellings)
            if (p.compare(spelling.shortForm, Qt::CaseInsensitive) == 0) out << spelling.longForm;
    }
    return out.join(QLatin1Char(' '));
}

// "Description |*.jpg;*.bmp|" pieces as the file dialog's name filters
// ("Description (*.jpg *.jpeg *.bmp)"), one for each piece, so that the filter index still
// counts the pieces.
QStringList NameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i].trimmed() + QStringLiteral(" (") + DialogPatterns(parts[i + 1]) +
                       QLatin1Char(')');
    return filters;
}

std::optional<SaveChoice> RealSaveDialog(const SaveRequest& request) {
    if (!HaveWidgets()) return std::nullopt;
    QFileDialog dialog(nullptr, request.Title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.Flags & cdlOFNOverwritePrompt));
    const QStringList filters = NameFilters(request.Filter);
    dialog.setNameFilters(filters);
    if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.FilterIndex - 1]);
    if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return SaveChoice{dialog.selectedFiles().first(),
                      int32_t(filters.indexOf(dialog.selectedNameFilter()) + 1)};
}

// The folder the next open dialog starts in: where the last one ended, as the shared control keeps it.
QString& LastOpenFolder() {
    static QString folder;
    return folder;
}

std::optional<OpenChoice> RealOpenDialog(const OpenRequest& request) {
    if (!HaveWidgets()) return std::nullopt;
    QFileDialog dialog(nullptr, request.Title, LastOpenFolder());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode((request.Flags & cdlOFNAllowMultiselect) ? QFileDialog::ExistingFiles
                                                                : QFileDialog::ExistingFile);
    const QStringList filters = NameFilters(request.Filter);
    dialog.setNameFilters(filters);
    if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.FilterIndex - 1]);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    LastOpenFolder() = dialog.directory().absolutePath();
    return OpenChoice{dialog.selectedFiles(), int32_t(filters.indexOf(dialog.selectedNameFilter()) + 1)};
}

[[noreturn]] void Cancelled() {
    throw ProgramError(cdlCancel, QStringLiteral("Cancel was selected."), QStringLiteral("CommonDialog"));
}

}  // namespace

double DialogFontSize(double points) { return std::nearbyint(points * 2.0) / 2.0; }

std::optional<FontChoice> ShowFontDialog(const FontChoice& initial, int32_t flags) {
    FontDialogFunction fn = InstalledFont();
    return fn ? fn(initial, flags) : RealFontDialog(initial, flags);
}

std::optional<gdi::COLORREF> ShowColorDialog(gdi::COLORREF initial, int32_t flags) {
    ColorDialogFunction fn = InstalledColor();
    return fn ? fn(initial, flags) : RealColorDialog(initial, flags);
}

std::optional<SaveChoice> ShowSaveDialog(const SaveRequest& request) {
    SaveDialogFunction fn = InstalledSave();
    return fn ? fn(request) : RealSaveDialog(request);
}

void SetSaveDialogFunction(SaveDialogFunction fn) { InstalledSave() = std::move(fn); }

std::optional<OpenChoice> ShowOpenDialog(const OpenRequest& request) {
    OpenDialogFunction fn = InstalledOpen();
    return fn ? fn(request) : RealOpenDialog(request);
}

void SetOpenDialogFunction(OpenDialogFunction fn) { InstalledOpen() = std::move(fn); }

void SetFontDialogFunction(FontDialogFunction fn) { InstalledFont() = std::move(fn); }
void SetColorDialogFunction(ColorDialogFunction fn) { InstalledColor() = std::move(fn); }

void CommonDialog::ShowFont() {
    const auto chosen = ShowFontDialog(FontChoice{FontName, FontSize, FontBold, FontItalic}, Flags);
    if (!chosen) {
        if (CancelError) Cancelled();
        return;
    }
    FontName = chosen->Name;
    FontSize = float(chosen->Size);
    FontBold = chosen->Bold;
    FontItalic = chosen->Italic;
}

void CommonDialog::ShowColor() {
    const auto chosen = ShowColorDialog(Color, Flags);
    if (!chosen) {
        if (CancelError) Cancelled();
        return;
    }
    Color = *chosen;
}

void CommonDialog::ShowSave() {
    const auto chosen = ShowSaveDialog(SaveRequest{DialogTitle, Filter, FilterIndex, FileName, Flags});
    if (!chosen) {
        if (CancelError) Cancelled();
        return;
    }
    FileName = chosen->FileName;
    FilterIndex = chosen->FilterIndex;
}

void CommonDialog::ShowOpen() {
    const auto chosen = ShowOpenDialog(OpenRequest{DialogTitle, Filter, FilterIndex, Flags});
    if (!chosen) {
        if (CancelError) Cancelled();
        return;
    }
    QString result;
    if (chosen->Files.size() == 1) {
        result = chosen->Files.first();
    } else if (chosen->Files.size() > 1) {
        // The control's form of a multiple selection: the folder, then each name after a NUL.
        result = QFileInfo(chosen->Files.first()).absolutePath();
        for (const QString& file : chosen->Files) result += QChar(u'\0') + QFileInfo(file).fileName();
    }
    if (MaxFileSize > 0 && result.size() > MaxFileSize) {
        FileName.clear();
        throw ProgramError(
            cdlBufferTooSmall,
            QStringLiteral("The FileName buffer is too small to store the selected file name(s)."),
            QStringLiteral("CommonDialog"));
    }
    FileName = result;
    FilterIndex = chosen->FilterIndex;
}

namespace {

// The next answer queued, taken off the queue; none (the user cancelled) when none is left.
template <typename Choice>
std::optional<Choice> TakeNext(std::deque<std::optional<Choice>>& queue) {
    std::optional<Choice> answer;
    if (!queue.empty()) {
        answer.swap(queue.front());
        queue.pop_front();
    }
    return answer;
}

}  // namespace

ScriptedDialogs::ScriptedDialogs() {
    SetOpenDialogFunction([this](const OpenRequest& request) -> std::optional<OpenChoice> {
        openRequests_.push_back(request);
        return TakeNext(opens_);
    });
    SetSaveDialogFunction([this](const SaveRequest& request) -> std::optional<SaveChoice> {
        saveRequests_.push_back(request);
        return TakeNext(saves_);
    });
    SetFontDialogFunction([this](const FontChoice& initial, int32_t flags) -> std::optional<FontChoice> {
        fontRequests_.push_back({initial, flags});
        return TakeNext(fonts_);
    });
    SetColorDialogFunction([this](gdi::COLORREF initial, int32_t flags) -> std::optional<gdi::COLORREF> {
        colorRequests_.push_back({initial, flags});
        return TakeNext(colors_);
    });
}

ScriptedDialogs::~ScriptedDialogs() {
    SetOpenDialogFunction({});
    SetSaveDialogFunction({});
    SetFontDialogFunction({});
    SetColorDialogFunction({});
}

}  // namespace ui
