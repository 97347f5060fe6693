// The image object's undo ring, its single-pixel and palette access, and its one-line description.
//
// The ring keeps earlier buffers in fixed slots: slots 0 .. levels - 1 hold the undo steps, the
// oldest first; the slots after them hold the redo steps, the next one to redo first. Undo and
// redo only swap buffers between the current one and a slot, so each step's text stays in its
// slot: the text of an undone step becomes the text of the next redo.

#include <QLocale>

#include "platform/common/ProgramError.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Support.h"

namespace {

const QString kPixelSource = QStringLiteral("ImgX.Pixel");
const QString kPaletteSource = QStringLiteral("ImgX.Palette");
const QString kNoData = QStringLiteral("The ImgX object does not contain any image data.");

}  // namespace

// ---- The ring ---------------------------------------------------------------------------------------

void ImgX::f_FeedUndoRing(const QString& undoText) {
    if (undoText.compare(QLatin1String("No Undo"), Qt::CaseInsensitive) == 0) return;
    if (pBuffer->IsEmpty() || undoCapacity_ <= 0) return;
    // A new step makes the redo levels meaningless.
    for (int32_t i = undoLevels_; i < undoLevels_ + redoLevels_; ++i) {
        undoTexts_[size_t(i)].clear();
        undoBuffers_[size_t(i)].reset();
    }
    redoLevels_ = 0;
    if (undoLevels_ == undoCapacity_) {
        undoBuffers_[0].reset();
        for (int32_t i = 1; i < undoLevels_; ++i) {
            undoBuffers_[size_t(i - 1)] = std::move(undoBuffers_[size_t(i)]);
            undoTexts_[size_t(i - 1)] = std::move(undoTexts_[size_t(i)]);
        }
        undoTexts_[size_t(undoLevels_ - 1)].clear();
        --undoLevels_;
    }
    // Parked pictures of few colours wait at one byte a pixel.
    pBuffer->ConserveMemory(true);
    pBuffer->f_SetOwner(nullptr);
    undoBuffers_[size_t(undoLevels_)] = std::move(pBuffer);
    undoTexts_[size_t(undoLevels_)] = undoText.trimmed();
    ++undoLevels_;
    // f_CommitBuffer installs the new buffer in place of this empty one.
    pBuffer = std::make_unique<ImgX_Buffer>();
    pBuffer->f_SetOwner(this);
}

void ImgX::UndoAddLevel(const QString& UndoText) {
    if (IsEmpty()) return;
    auto copy = pBuffer->Copy(true, 0);
    if (!copy || copy->IsEmpty())
        f_RaiseFailure(ImgXErr::OutOfMemory, QStringLiteral("ImgX.UndoAddLevel.GlobalAlloc"),
                       QStringLiteral("Out Of Memory"));
    f_CommitBuffer(std::move(copy), UndoText);
}

void ImgX::LetUndoCount(int32_t Count) {
    if (Count <= 0) {
        undoCapacity_ = undoLevels_ = redoLevels_ = 0;
        undoBuffers_.clear();
        undoTexts_.clear();
        return;
    }
    if (Count < undoCapacity_) {
        undoBuffers_.clear();
        undoTexts_.clear();
        undoLevels_ = redoLevels_ = 0;
    }
    undoBuffers_.resize(size_t(Count));
    undoTexts_.resize(size_t(Count));
    undoCapacity_ = Count;
}

QString ImgX::UndoText(int32_t UndoItem) const {
    if (UndoItem < 0 || UndoItem >= undoLevels_) return {};
    return undoTexts_[size_t(undoLevels_ - 1 - UndoItem)];
}

QString ImgX::RedoText(int32_t RedoItem) const {
    if (RedoItem < 0 || RedoItem >= redoLevels_) return {};
    return undoTexts_[size_t(undoLevels_) + size_t(RedoItem)];
}

void ImgX::Undo() {
    if (undoLevels_ == 0) return;
    pBuffer->ConserveMemory(true);
    std::unique_ptr<ImgX_Buffer>& slot = undoBuffers_[size_t(undoLevels_ - 1)];
    pBuffer->f_SetOwner(nullptr);
    std::swap(pBuffer, slot);
    pBuffer->f_SetOwner(this);
    --undoLevels_;
    ++redoLevels_;
    if (attr_.ChangedEvents && Changed) Changed();
}

void ImgX::Redo() {
    if (redoLevels_ == 0) return;
    pBuffer->ConserveMemory(true);
    std::unique_ptr<ImgX_Buffer>& slot = undoBuffers_[size_t(undoLevels_)];
    pBuffer->f_SetOwner(nullptr);
    std::swap(pBuffer, slot);
    pBuffer->f_SetOwner(this);
    ++undoLevels_;
    --redoLevels_;
    if (attr_.ChangedEvents && Changed) Changed();
}

// ---- Pixels and palette -------------------------------------------------------------------------

void ImgX::LetPixel(int32_t X, int32_t Y, uint32_t Color) {
    if (IsEmpty()) f_RaiseFailure(ErrNo::InvalidCall, kPixelSource, kNoData);
    pBuffer->ConserveMemory(false);
    gdi::COLORREF c = 0;
    if (!gdi::OleTranslateColor(Color, c) || c == gdi::CLR_INVALID)
        f_RaiseFailure(ErrNo::InvalidCall, kPixelSource, QStringLiteral("Invalid Color Parameter"));
    if (X < 0 || X >= Width())
        f_RaiseFailure(ErrNo::InvalidCall, kPixelSource, QStringLiteral("Invalid value for X."));
    if (Y < 0 || Y >= Height())
        f_RaiseFailure(ErrNo::InvalidCall, kPixelSource, QStringLiteral("Invalid value for Y."));
    isChanged_ = true;
    // The caches were dropped above, before the pixel changes behind their back.
    pBuffer->ChangeColorDepth(24, true);
    uint8_t* p = pBuffer->Pointer() + (size_t(Y) * size_t(Width()) + size_t(X)) * 3;
    p[0] = uint8_t(c & 0xFF);
    p[1] = uint8_t((c >> 8) & 0xFF);
    p[2] = uint8_t((c >> 16) & 0xFF);
}

uint32_t ImgX::Pixel(int32_t X, int32_t Y) {
    if (IsEmpty()) f_RaiseFailure(ErrNo::InvalidCall, kPixelSource, kNoData);
    if (X < 0 || X >= Width())
        f_RaiseFailure(ErrNo::InvalidCall, kPixelSource, QStringLiteral("Invalid value for X."));
    if (Y < 0 || Y >= Height())
        f_RaiseFailure(ErrNo::InvalidCall, kPixelSource, QStringLiteral("Invalid value for Y."));
    const size_t at = size_t(Y) * size_t(Width()) + size_t(X);
    if (pBuffer->ColorDepth() == 24) {
        const uint8_t* p = pBuffer->Pointer() + at * 3;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
    const uint32_t entry = pBuffer->Palette()[pBuffer->Pointer()[at]];
    const uint32_t red = (entry >> 16) & 0xFF, green = (entry >> 8) & 0xFF, blue = entry & 0xFF;
    return red | green << 8 | blue << 16;
}

uint32_t ImgX::Palette(uint8_t Index) {
    if (IsEmpty()) f_RaiseFailure(ErrNo::InvalidCall, kPaletteSource, kNoData);
    if (pBuffer->ColorDepth() != 8)
        f_RaiseFailure(ErrNo::InvalidCall, kPaletteSource,
                       QStringLiteral("The ImgX object does not contain image data with a palette."));
    return pBuffer->Palette()[Index];
}

void ImgX::LetPalette(uint8_t Index, uint32_t NewVal) {
    if (IsEmpty()) f_RaiseFailure(ErrNo::InvalidCall, kPaletteSource, kNoData);
    if (pBuffer->ColorDepth() != 8)
        f_RaiseFailure(ErrNo::InvalidCall, kPaletteSource,
                       QStringLiteral("The ImgX object does not contain image data with a palette."));
    const int32_t translated = pSupport->TranslateColor(NewVal, 0);
    if (translated == -1)
        f_RaiseFailure(ErrNo::InvalidCall, kPaletteSource, QStringLiteral("Bad Color Parameter"));
    ImgX_Buffer::PaletteTable table = pBuffer->Palette();
    table[Index] = uint32_t(translated);
    pBuffer->LetPalette(table);
    pBuffer->Refresh();
}

// ---- Description ---------------------------------------------------------------------------------

QString ImgX::Info() {
    if (Width() == 0) return QStringLiteral("No Image");
    QString text;
    if (!attr_.LastFileName.isEmpty()) text = attr_.LastFileName.toUpper() + QStringLiteral("  -  ");
    // The colour count with the system's thousands separator.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    text += QString::number(Width()) + QLatin1Char('X') + QString::number(Height()) +
            QStringLiteral(" Pixels  -  ") + locale.toString(qlonglong(Colors())) + QStringLiteral(" Colors");
    return text;
}
