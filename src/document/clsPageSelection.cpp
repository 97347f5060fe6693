// Selection, clickers and questions across all elements of a page (members of clsPage):
// selecting, counting, the IDs of the selection, the element of a clicker, giving and taking
// back clickers, binding the topmost selected picture and caption to their panels, picture names
// on the clickers, the size and content questions, the page's tab tooltip and its background.

#include "platform/common/WholeCharacters.h"
#include "src/core/Traced.h"
#include "src/db/tblImageClip.h"
#include "src/document/PageHost.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsCaption.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/document/clsSourceImage.h"
#include "src/printer/Printer.h"
#include "src/settings/clsUniqueInfo.h"

// Element slots count from 1: the loops over m_Elements run from 1 to m_ElementCount and pass over
// slot 0, so a page without elements falls straight through. Slot order is also stacking order,
// bottom first, which the searches for the topmost element rely on.
void clsPage::UnSelectAll() {
    Traced(QStringLiteral("clsPage.UnSelectAll"), [&] {
        for (int32_t i = 1; i <= m_ElementCount; ++i) m_Elements[size_t(i)]->UnSelectIt();
    });
}

void clsPage::SelectAll() {
    Traced(QStringLiteral("clsPage.SelectAll"), [&] {
        for (int32_t i = 1; i <= m_ElementCount; ++i) m_Elements[size_t(i)]->SelectIt();
    });
}

// Adds to the selection and unselects nothing: captions selected beforehand stay selected. For the
// pictures alone, UnSelectAll has to run first.
void clsPage::SelectPictures() {
    Traced(QStringLiteral("clsPage.SelectPictures"), [&] {
        for (int32_t i = 1; i <= m_ElementCount; ++i)
            if (m_Elements[size_t(i)]->IsPicture()) m_Elements[size_t(i)]->SelectIt();
    });
}

void clsPage::SelectCaptions() {
    Traced(QStringLiteral("clsPage.SelectCaptions"), [&] {
        for (int32_t i = 1; i <= m_ElementCount; ++i)
            if (m_Elements[size_t(i)]->IsCaption()) m_Elements[size_t(i)]->SelectIt();
    });
}

int32_t clsPage::CountSelected() const {
    return Traced(QStringLiteral("clsPage.CountSelected"), [&] {
        int32_t k = 0;
        for (int32_t i = 1; i <= m_ElementCount; ++i)
            if (m_Elements[size_t(i)]->IsSelected()) ++k;
        return k;
    });
}

int32_t clsPage::CountPicturesSelected() const {
    return Traced(QStringLiteral("clsPage.CountPicturesSelected"), [&] {
        int32_t k = 0;
        for (int32_t i = 1; i <= m_ElementCount; ++i)
            if (m_Elements[size_t(i)]->IsSelected() && m_Elements[size_t(i)]->IsPicture()) ++k;
        return k;
    });
}

int32_t clsPage::CountCaptionsSelected() const {
    return Traced(QStringLiteral("clsPage.CountCaptionsSelected"), [&] {
        int32_t k = 0;
        for (int32_t i = 1; i <= m_ElementCount; ++i)
            if (m_Elements[size_t(i)]->IsSelected() && m_Elements[size_t(i)]->IsCaption()) ++k;
        return k;
    });
}

// Replaces whatever ids held with a list that counts from 1 like the slots: ids[0] is a filler 0
// and the selected IDs follow, bottom first. With elements 12 and 40 selected, ids becomes {0, 12,
// 40} and the result is 2; with nothing selected it is {0} and the result 0. Callers must read
// from index 1 up to and including the result.
int32_t clsPage::SelectedIDArray(std::vector<int32_t>& ids) const {
    ids.assign(1, 0);
    for (int32_t i = 1; i <= m_ElementCount; ++i)
        if (m_Elements[size_t(i)]->IsSelected()) ids.push_back(m_Elements[size_t(i)]->ID());
    return int32_t(ids.size()) - 1;
}

// Counts by type whether or not the elements are selected, unlike CountPicturesSelected and
// CountCaptionsSelected.
int32_t clsPage::CountElTypes(int32_t elType) const {
    return Traced(QStringLiteral("clsPage.CountElTypes"), [&] {
        int32_t k = 0;
        for (int32_t i = 1; i <= m_ElementCount; ++i)
            if (m_Elements[size_t(i)]->ElType() == elType) ++k;
        return k;
    });
}

int32_t clsPage::CountPictures() const { return CountElTypes(tblPageElement::etPicture); }
int32_t clsPage::CountCaptions() const { return CountElTypes(tblPageElement::etCaption); }

// The shape number is taken from the clip's table record, not from the clip object, so a shape
// changed only in memory is not counted until it reaches the table.
int32_t clsPage::CountShapes() const {
    return Traced(QStringLiteral("clsPage.CountShapes"), [&] {
        int32_t k = 0;
        for (int32_t i = 1; i <= m_ElementCount; ++i) {
            const clsPageElement& e = *m_Elements[size_t(i)];
            if (!e.IsPicture()) continue;
            // The lookup has to succeed before the shape number is read: the getter takes no ID
            // and answers for the record found here. A picture without a record is passed over.
            if (!tblImageClip::tblImageClipFindByPageElementID(e.ID())) continue;
            bool isNull = false;
            const int32_t shape = tblImageClip::tblImageClipGetShapeNumber(isNull);
            // A null shape number and a 0 both count as having no shape.
            if (!isNull && shape > 0) ++k;
        }
        return k;
    });
}

namespace {
// Lists the source paths of the pictures that pick accepts, one to a line, bottom first. Pick and
// the path both work on the element's clip, so each picture among the first n elements must have
// one.
template <class Pick>
QString JoinPaths(const std::vector<std::unique_ptr<clsPageElement>>& elements, int32_t n, Pick pick) {
    QString list;
    bool first = true;
    for (int32_t i = 1; i <= n; ++i) {
        const clsPageElement& e = *elements[size_t(i)];
        if (!e.IsPicture() || !pick(*e.ImageClip())) continue;
        // The separator depends on the flag and not on the list being empty, because an accepted
        // clip without a source image adds an empty path. Such a clip followed by one at a.jpg
        // gives "\r\na.jpg", so the number of lines still matches the number of pictures accepted.
        if (!first) list += QStringLiteral("\r\n");
        first = false;
        list += e.ImageClip()->SourceImage() ? e.ImageClip()->SourceImage()->FullPath() : QString();
    }
    return list;
}
}  // namespace

int32_t clsPage::MissingImageCount() const {
    int32_t k = 0;
    for (int32_t i = 1; i <= m_ElementCount; ++i)
        if (m_Elements[size_t(i)]->IsPicture() && m_Elements[size_t(i)]->ImageClip()->SourceImageMissing())
            ++k;
    return k;
}

// Uses the same test as MissingImageCount, so the list has as many lines as that count; the two
// must change together.
QString clsPage::MissingImageList() const {
    return JoinPaths(m_Elements, m_ElementCount,
                     [](const clsImageClip& c) { return c.SourceImageMissing(); });
}

int32_t clsPage::UnloadableImageCount() const {
    int32_t k = 0;
    for (int32_t i = 1; i <= m_ElementCount; ++i)
        if (m_Elements[size_t(i)]->IsPicture() && m_Elements[size_t(i)]->ImageClip()->SourceImageUnLoadable())
            ++k;
    return k;
}

QString clsPage::UnloadableImageList() const {
    return JoinPaths(m_Elements, m_ElementCount,
                     [](const clsImageClip& c) { return c.SourceImageUnLoadable(); });
}

// Looks at selected pictures only; captions are left out even when selected. With none selected
// the result is 0.
double clsPage::MaxHeight() const {
    return Traced(QStringLiteral("clsPage.MaxHeight"), [&] {
        double v = 0;
        for (int32_t i = 1; i <= m_ElementCount; ++i) {
            const clsPageElement& e = *m_Elements[size_t(i)];
            if (e.IsPicture() && e.IsSelected() && e.PEHeight() > v) v = e.PEHeight();
        }
        return v;
    });
}

double clsPage::MinHeight() const {
    return Traced(QStringLiteral("clsPage.MinHeight"), [&] {
        // Starting from the largest dimension means any smaller picture replaces it: heights of
        // 2880 and 4320 give 2880. With no picture selected the limit itself comes back, so the
        // result can then exceed MaxHeight's 0.
        double v = Printer::ImageSizer().MaxDimensionTwips();
        for (int32_t i = 1; i <= m_ElementCount; ++i) {
            const clsPageElement& e = *m_Elements[size_t(i)];
            if (e.IsPicture() && e.IsSelected() && e.PEHeight() < v) v = e.PEHeight();
        }
        return v;
    });
}

double clsPage::MaxWidth() const {
    return Traced(QStringLiteral("clsPage.MaxWidth"), [&] {
        // Unlike MaxHeight, this starts from the sizer's minimum width, so the result is never
        // below that, also when no picture is selected.
        double v = Printer::ImageSizer().MinWidthTwips();
        for (int32_t i = 1; i <= m_ElementCount; ++i) {
            const clsPageElement& e = *m_Elements[size_t(i)];
            if (e.IsPicture() && e.IsSelected() && e.PEWidth() > v) v = e.PEWidth();
        }
        return v;
    });
}

double clsPage::MinWidth() const {
    return Traced(QStringLiteral("clsPage.MinWidth"), [&] {
        double v = Printer::ImageSizer().MaxDimensionTwips();
        for (int32_t i = 1; i <= m_ElementCount; ++i) {
            const clsPageElement& e = *m_Elements[size_t(i)];
            if (e.IsPicture() && e.IsSelected() && e.PEWidth() < v) v = e.PEWidth();
        }
        return v;
    });
}

// Picks the text by position on the paper, not by stacking: the caption whose frame starts highest
// wins, then the file name of the bottom picture, then "Blank Page".
QString clsPage::PageTabToolTip() const {
    return Traced(QStringLiteral("clsPage.PageTabToolTip"), [&] {
        const double paperHeight = Printer::PrinterInfo().PaperHeight(m_IsPortrait);
        double limit = paperHeight;
        QString text = QStringLiteral("Blank Page");
        for (int32_t i = 1; i <= m_ElementCount; ++i) {
            const clsPageElement& e = *m_Elements[size_t(i)];
            if (!e.IsCaption()) continue;
            // Captions at 3000 and 700 leave the text of the one at 700. Of two at the same height
            // the lower in the stack stays, as the comparison is strict. A frame that starts at or
            // beyond the paper's height is not considered.
            if (e.Caption()->FrameTop() < limit) {
                text = e.Caption()->Text();
                limit = e.Caption()->FrameTop();
            }
        }
        // The limit is still the paper height only if no caption was taken. A caption with empty
        // text lowers it too, so the tooltip is then empty and no picture name replaces it.
        if (limit >= paperHeight) {
            for (int32_t i = 1; i <= m_ElementCount; ++i) {
                const clsPageElement& e = *m_Elements[size_t(i)];
                if (!e.IsPicture()) continue;
                if (e.ImageClip()->SourceImage()) text = e.ImageClip()->SourceImage()->FileName();
                // The search ends at the first picture even if it has no source image; the text
                // then stays "Blank Page".
                break;
            }
        }
        return common::LeftWhole(text, 20);
    });
}

// The page keeps ownership of the element returned, so the caller must not delete it.
clsPageElement* clsPage::PageElementByClickerIndex(int32_t lngClickerIndex) const {
    return Traced(QStringLiteral("clsPage.PageElementByClickerIndex"), [&] {
        return m_Elements[size_t(SlotByClicker(lngClickerIndex,
                                               QStringLiteral("clsPage.PageElementByClickerIndex")))]
            .get();
    });
}

void clsPage::InstallClickers() {
    Traced(QStringLiteral("clsPage.InstallClickers"), [&] {
        for (int32_t i = 1; i <= m_ElementCount; ++i) m_Elements[size_t(i)]->AllocClicker();
    });
}

void clsPage::RemoveClickers() {
    Traced(QStringLiteral("clsPage.RemoveClickers"), [&] {
        for (int32_t i = 1; i <= m_ElementCount; ++i) m_Elements[size_t(i)]->FreeClicker();
    });
}

void clsPage::ShowHidePictureNames() {
    document::ClickerPool& clickers = document::Clickers();
    // Labels are changed only for the page the clicker pool currently serves; a call on another
    // page does nothing.
    if (clickers.CurrentPage() != this) return;
    const bool show = Settings::UniqueInfo && Settings::UniqueInfo->ShowNames();
    for (int32_t i = 1; i <= m_ElementCount; ++i) {
        const clsPageElement& e = *m_Elements[size_t(i)];
        // An element without a clicker has no label to change.
        if (e.ClickerIndex() < 1) continue;
        // Captions, pictures without a source image and pages with names switched off get an empty
        // label, which also wipes a name shown earlier. Missing settings count as switched off.
        if (show && e.IsPicture() && e.ImageClip()->SourceImage())
            clickers.SetLabelCaption(e.ClickerIndex(), e.ImageClip()->SourceImage()->FileName());
        else
            clickers.SetLabelCaption(e.ClickerIndex(), QString());
    }
}

// Searches from the top slot down and stops at the first hit, so with several pictures selected
// the panel gets the topmost one. Selected captions are ignored, as RefreshCaptionTab handles them
// by itself.
void clsPage::RefreshPictureTab() {
    Traced(QStringLiteral("clsPage.RefreshPictureTab"), [&] {
        document::SelectionPanels& panels = document::Panels();
        for (int32_t i = m_ElementCount; i >= 1; --i) {
            clsPageElement& e = *m_Elements[size_t(i)];
            if (e.IsSelected() && e.IsPicture()) {
                panels.SetImageClip(e.ImageClip(), false);
                return;
            }
        }
        // Reached only when no picture is selected; without it the panel would stay bound to the
        // clip of an earlier selection.
        panels.ClearImageClip();
    });
}

void clsPage::RefreshCaptionTab() {
    Traced(QStringLiteral("clsPage.RefreshCaptionTab"), [&] {
        document::SelectionPanels& panels = document::Panels();
        for (int32_t i = m_ElementCount; i >= 1; --i) {
            clsPageElement& e = *m_Elements[size_t(i)];
            if (e.IsSelected() && e.IsCaption()) {
                panels.SetCaption(e.Caption());
                return;
            }
        }
        panels.ClearCaption();
    });
}

// The clips themselves stay on the page, and RenderToViewingWindow loads again any picture it
// finds not loaded.
void clsPage::UnLoadImages() {
    Traced(QStringLiteral("clsPage.UnLoadImages"), [&] {
        for (int32_t i = 1; i <= m_ElementCount; ++i)
            if (m_Elements[size_t(i)]->IsPicture()) m_Elements[size_t(i)]->ImageClip()->UnLoadImage();
    });
}

// Recomputes the colour that BgColor() hands to the drawing code, so it must run after a change to
// the album's or page's components; the preview, print and file methods call it before they fill.
// Red sits in the low byte, as in gdi::RGB, which lets the result be compared with kWhite: 255,
// 128, 0 gives 255 + 32768 + 0 = 33023. A current album is needed only when the page uses the
// album's background.
void clsPage::SetBgColor() {
    if (m_UseAlbumBackground) {
        const clsAlbum& a = document::CurrentAlbumOrRaise();
        m_BgColor = int32_t(a.DefBgRed()) + 256 * int32_t(a.DefBgGreen()) + 65536 * int32_t(a.DefBgBlue());
    } else {
        m_BgColor = int32_t(m_BgRed) + 256 * int32_t(m_BgGreen) + 65536 * int32_t(m_BgBlue);
    }
}

// Resets the background flag on the elements; the page's own colour, which SetBgColor computes, is
// not touched.
void clsPage::ClearBackground() {
    Traced(QStringLiteral("clsPage.ClearBackground"), [&] {
        for (int32_t i = 1; i <= m_ElementCount; ++i) m_Elements[size_t(i)]->LetBackgroundFlag(false);
    });
}
