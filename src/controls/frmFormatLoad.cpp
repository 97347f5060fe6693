// The "Load Saved Format" dialog.

#include "src/controls/frmFormatLoad.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <cmath>

#include "platform/common/ProgramError.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/PictureBox.h"
#include "src/controls/frmConfirm.h"
#include "src/core/Traced.h"
#include "src/db/tblCaptionStyle.h"
#include "src/document/DocumentHost.h"
#include "src/document/clsCaption.h"
#include "src/document/clsCaptionStyleViewingFont.h"
#include "src/imaging/modShapes.h"
#include "src/printer/modUtilitiesFont.h"
#include "src/settings/CopyCaptionFormat.h"
#include "src/settings/clsCaptionStyle.h"

namespace controls {

namespace {
// Keeps one dialog in a function-local pointer: DoIt makes it when needed, refills its list, runs
// it modally and copies the chosen style into the caption. The style ID stored under Qt::UserRole
// in each row links the list to the style table; the sample, the deletion and the final load all
// read it from there. Selecting a row redraws the sample. The Delete key, caught by an event
// filter on the list, goes through a replaceable confirmation before the style is deleted and the
// list filled again.
class AskDeleteFormat final : public DeleteFormatConfirmation {
public:
    bool ConfirmDeleteFormat() override { return frmConfirm::ConfirmDeleteFormat(); }
};
}  // namespace

core::Seat<DeleteFormatConfirmation>& DeleteFormatConfirmationSeat() {
    return core::SeatOf<DeleteFormatConfirmation, AskDeleteFormat>();
}

namespace {

std::unique_ptr<frmFormatLoad>& Instance() {
    static std::unique_ptr<frmFormatLoad> instance;
    return instance;
}

}  // namespace

void ListWidgetSink::Clear() { list_->clear(); }

// The list is unsorted, so a new entry goes last and count - 1 is its row, the index SetItemData
// takes. With sorting on, an ID could end up on another name.
int ListWidgetSink::AddItem(const QString& text) {
    list_->addItem(text);
    return list_->count() - 1;
}

void ListWidgetSink::SetItemData(int index, int32_t data) {
    list_->item(index)->setData(Qt::UserRole, int(data));
}

QImage frmFormatLoad::SampleFace() {
    QImage face(kSampleWidth, kSampleHeight, QImage::Format_RGB32);
    for (int y = 0; y < kSampleHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(face.scanLine(y));
        // Squares of 8 pixels alternate by the parity of their column plus row: x = 8, y = 0 gives
        // 1, grey; x = 8, y = 8 gives 2, white.
        for (int x = 0; x < kSampleWidth; ++x)
            row[x] = ((x / 8 + y / 8) % 2 == 0) ? qRgb(255, 255, 255) : qRgb(212, 212, 212);
    }
    DrawSunkenEdge(face, QColor(115, 115, 115), QColor(0, 0, 0), QColor(175, 175, 175),
                   QColor(215, 215, 215));
    return face;
}

frmFormatLoad::frmFormatLoad()
    : SkinnedDialog(QStringLiteral("frmFormatLoad"), ProgramFace(QStringLiteral("Dialog300x240.jpg")),
                    QColor(128, 0, 128)) {
    Traced(QStringLiteral("frmFormatLoad.Form_Load"), [&] {
        setWindowTitle(QStringLiteral("Load Saved Format"));
        lblPrompt = NewLabel(QStringLiteral("Which format do you want to load?"), 62, 19, Qt::AlignHCenter);
        lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
        lbxFormats = new QListWidget(this);
        lbxFormats->setObjectName(QStringLiteral("lbxFormats"));
        lbxFormats->setGeometry(23, 41, 255, 89);
        lbxFormats->setFont(DialogFont());
        QPalette pal = lbxFormats->palette();
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::Text, Qt::black);
        lbxFormats->setPalette(pal);
        lbxFormats->setSelectionMode(QAbstractItemView::SingleSelection);
        // The table module gives the names in the order of its name index, which compares without
        // regard to case as a list box sorts; the widget keeps that order.
        lbxFormats->setSortingEnabled(false);
        lbxFormats->installEventFilter(this);
        // Row -1 means that no row is current, so there is no style to draw and the old sample
        // stays.
        QObject::connect(lbxFormats, &QListWidget::currentRowChanged, this, [this](int row) {
            if (row >= 0) ShowSampleText();
        });
        picSample = new ui::PictureBox(this);
        picSample->setObjectName(QStringLiteral("picSample"));
        picSample->SetPicture(SampleFace());
        picSample->move(23, 136);
        MakeOKButton(204, 58);
        MakeCancelButton(204, 155);
        FillList();
    });
}

void frmFormatLoad::FillList() {
    ListWidgetSink sink(lbxFormats);
    // Blocks the list's signals until the function returns, so no sample is drawn from a
    // half-filled list. A caller that wants a sample must select a row afterwards.
    const QSignalBlocker quiet(lbxFormats);
    tblCaptionStyle::tblCaptionStyleFillList(sink);
}

frmFormatLoad* frmFormatLoad::Loaded() { return Instance().get(); }

void frmFormatLoad::Unload() { Instance().reset(); }

bool frmFormatLoad::DoIt(clsCaption& objTheCaption) {
    if (!Instance()) Instance() = std::make_unique<frmFormatLoad>();
    frmFormatLoad& dialog = *Instance();
    dialog.move(BesideToolWindow(51, 309));
    // Refilled at each call, because a dialog kept after a Cancel still holds the names of its
    // last showing.
    dialog.FillList();
    dialog.ShowModal();
    if (dialog.Cancelled()) return false;
    const int row = dialog.lbxFormats->currentRow();
    // With no saved format there is nothing to load: OK is a Cancel.
    if (row < 0) return false;
    const int32_t id = dialog.lbxFormats->item(row)->data(Qt::UserRole).toInt();
    clsCaptionStyle style;
    style.Load(id);
    modUtilities::CopyCaptionFormat(objTheCaption, style);
    document::Main().ScreenFontRecalcRequest();
    // Destroys the object that dialog refers to, so everything needed from it, here the ID, must
    // be read before this.
    Instance().reset();
    return true;
}

void frmFormatLoad::Activated() {
    Traced(QStringLiteral("frmFormatLoad.Form_Activate"), [&] {
        // Keeps a row that is already current when the window is activated again. Otherwise
        // selecting row 0 also draws the first sample, through currentRowChanged.
        if (lbxFormats->currentRow() < 0 && lbxFormats->count() > 0) lbxFormats->setCurrentRow(0);
        lbxFormats->setFocus(Qt::OtherFocusReason);
    });
}

void frmFormatLoad::ShowSampleText() {
    Traced(QStringLiteral("frmFormatLoad.ShowSampleText"), [&] {
        const int row = lbxFormats->currentRow();
        if (row < 0) return;
        clsCaptionStyle style;
        style.Load(lbxFormats->item(row)->data(Qt::UserRole).toInt());
        // A fresh face wipes the previous sample before the new one is drawn over it.
        picSample->SetPicture(SampleFace());
        gdi::HDC hdc = picSample->hDC();
        // A transparent style leaves the checkerboard showing through. Otherwise the style's
        // background colour covers it, starting 2 pixels in from the sunken edge.
        if (!style.BgTransparent())
            modShapes::TYDrawShape(0, hdc, 2, 2, kSampleWidth - 3, kSampleHeight - 3,
                                   int32_t(gdi::RGB(style.BgRed(), style.BgGreen(), style.BgBlue())), 1,
                                   true);
        const QString sample = QStringLiteral("Sample Text");
        gdi::HFONT font = CreateViewingFont(style, sample);
        gdi::SelectedObject selected(hdc, font);
        if (!font || !hdc) throw ProgramError{-1, QStringLiteral("Failed"), QStringLiteral("SelectObject")};
        gdi::SetBkMode(hdc, gdi::TRANSPARENT);
        gdi::SetTextColor(hdc, gdi::RGB(style.FgRed(), style.FgGreen(), style.FgBlue()));
        gdi::SIZE extent{};
        gdi::GetTextExtentPoint32(hdc, sample, extent);
        // Centres the text, with halves rounded to the even number in the default rounding mode:
        // an extent of 100 gives 155 / 2 = 77.5, so 78, and one of 102 gives 76.5, so 76. Text
        // wider than the area gets a negative left and loses both ends.
        const int left = int(std::nearbyint(double(kSampleWidth - extent.cx) / 2.0));
        const int top = int(std::nearbyint(double(kSampleHeight - extent.cy) / 2.0));
        modUtilities::APIDrawText(sample, hdc, left, top, extent.cx, extent.cy);
        picSample->Refresh();
        // The font must leave the device context before it is deleted; GDI objects are not to be
        // deleted while selected.
        selected.Restore();
        gdi::DeleteObject(font);
    });
}

void frmFormatLoad::lbxFormats_KeyDown() {
    Traced(QStringLiteral("frmFormatLoad.lbxFormats_KeyDown"), [&] {
        // The last saved format is never deleted: the dialog needs one to load.
        if (lbxFormats->count() < 2) return;
        if (lbxFormats->currentRow() < 0) return;
        if (!DeleteFormatConfirmationSeat()->ConfirmDeleteFormat()) return;
        tblCaptionStyle::tblCaptionStyleDeleteByID(lbxFormats->currentItem()->data(Qt::UserRole).toInt());
        FillList();
        // The refill ran with signals blocked, so this selection is what replaces the deleted
        // format's sample.
        lbxFormats->setCurrentRow(0);
    });
}

// Delete is consumed even when nothing gets deleted, so the list never handles that key itself;
// other events go on to the base class.
bool frmFormatLoad::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbxFormats && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        lbxFormats_KeyDown();
        return true;
    }
    return SkinnedDialog::eventFilter(watched, event);
}

}  // namespace controls
