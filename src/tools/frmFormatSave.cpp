/*
 * Asks for a format name in a modal dialog and stores a caption's format under it. DoIt drives the
 * whole exchange: it reuses or creates the single instance, resets list and name box, runs the
 * dialog, then finds or creates the style record and copies the format into it. Typing and list
 * picks meet in the name box, whose change handler enforces the length limit with the help of
 * strLastGoodName. blnIgnoreChange marks text set by the dialog itself, so that handler does not
 * react to its own correction.
 */
#include "src/tools/frmFormatSave.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <memory>

#include "platform/ui/InputBox.h"
#include "src/controls/frmFormatLoad.h"
#include "src/core/Traced.h"
#include "src/db/tblCaptionStyle.h"
#include "src/document/clsCaption.h"
#include "src/settings/CopyCaptionFormat.h"
#include "src/settings/clsCaptionStyle.h"

namespace tools {

namespace {
// The function-local static is constructed on first use, and the pointer in it stays null until
// DoIt creates the dialog. The returned reference lets callers fill or reset it.
std::unique_ptr<frmFormatSave>& Instance() {
    static std::unique_ptr<frmFormatSave> instance;
    return instance;
}
}  // namespace

frmFormatSave::frmFormatSave()
    : controls::SkinnedDialog(QStringLiteral("frmFormatSave"),
                              controls::ProgramFace(QStringLiteral("Dialog300x240.jpg")),
                              QColor(128, 0, 128)) {
    Traced(QStringLiteral("frmFormatSave.Form_Load"), [&] {
        setWindowTitle(QStringLiteral("Save Current Format"));
        lblPrompt = NewLabel(QStringLiteral("What do you want to call\r\nthis Caption Format?"), 85, 23,
                             Qt::AlignHCenter);
        lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
        TxtFormatName = NewInputBox(imgFormatName, 12, 61, 276, 23, Qt::AlignLeft);
        TxtFormatName->setObjectName(QStringLiteral("TxtFormatName"));
        imgFormatName->setObjectName(QStringLiteral("imgFormatName"));
        QObject::connect(TxtFormatName, &QLineEdit::textChanged, this, [this] { TxtFormatName_Change(); });
        MakeOKButton(96, 58);
        MakeCancelButton(96, 155);
        lbxFormats = new QListWidget(this);
        lbxFormats->setObjectName(QStringLiteral("lbxFormats"));
        lbxFormats->setGeometry(23, 131, 255, 89);
        lbxFormats->setFont(controls::DialogFont());
        QPalette pal = lbxFormats->palette();
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::Text, Qt::black);
        lbxFormats->setPalette(pal);
        lbxFormats->setSelectionMode(QAbstractItemView::SingleSelection);
        // The names come in the order of the name index, which compares without regard to case.
        lbxFormats->setSortingEnabled(false);
        // Delete is caught in eventFilter, since the list is a plain QListWidget without a key
        // handler of its own.
        lbxFormats->installEventFilter(this);
        // A pick is a selection: the list's taking the focus makes an entry current, not picked.
        QObject::connect(lbxFormats, &QListWidget::itemSelectionChanged, this,
                         [this] { lbxFormats_Click(); });
        FillList();
    });
}

frmFormatSave* frmFormatSave::Loaded() { return Instance().get(); }

void frmFormatSave::Unload() { Instance().reset(); }

void frmFormatSave::FillList() {
    controls::ListWidgetSink sink(lbxFormats);
    // Refilling changes the selection; with signals blocked until return, lbxFormats_Click cannot
    // overwrite the name box meanwhile.
    const QSignalBlocker quiet(lbxFormats);
    tblCaptionStyle::tblCaptionStyleFillList(sink);
    lbxFormats->setCurrentRow(-1);
    lbxFormats->clearSelection();
}

void frmFormatSave::SetName(const QString& name) {
    blnIgnoreChange = true;
    TxtFormatName->setText(name);
    blnIgnoreChange = false;
}

void frmFormatSave::DoIt(clsCaption& caption) {
    if (!Instance()) Instance() = std::make_unique<frmFormatSave>();
    frmFormatSave& dialog = *Instance();
    dialog.move(controls::BesideToolWindow(51, 309));
    dialog.FillList();
    // The fallback name is cleared along with the box. Otherwise a first entry that is too long
    // would bring back a name from the previous use.
    dialog.strLastGoodName.clear();
    dialog.SetName(QString());
    dialog.ShowModal();
    // The name exactly as typed, blanks and all; it only ever reaches the database as a value.
    const QString name = dialog.TxtFormatName->text();
    if (dialog.Cancelled() || name.isEmpty()) return;
    int32_t id = 0;
    if (tblCaptionStyle::tblCaptionStyleFindByName(name)) {
        bool isNull = false;
        // The lookup takes no name, so it relies on the record just found and has to follow the
        // find directly.
        id = tblCaptionStyle::tblCaptionStyleGetID(isNull);
    } else {
        id = tblCaptionStyle::tblCaptionStyleCreate(name);
    }
    clsCaptionStyle style;
    style.Load(id);
    // The style is the target and comes first; the caption is the source.
    modUtilities::CopyCaptionFormat(style, caption);
    // This destroys the dialog, so the reference above must not be used afterwards; the name was
    // copied out earlier.
    Instance().reset();
}

void frmFormatSave::Activated() { TxtFormatName->setFocus(Qt::OtherFocusReason); }

void frmFormatSave::TxtFormatName_Change() {
    Traced(QStringLiteral("frmFormatSave.TxtFormatName_Change"), [&] {
        if (blnIgnoreChange) return;
        const QString text = TxtFormatName->text();
        // A name of 128 characters is accepted and remembered; one of 129 is replaced by the last
        // accepted text.
        if (text.size() <= kMaxName) {
            strLastGoodName = text;
            return;
        }
        // An edit that would make the name too long is undone whole, a paste included.
        SetName(strLastGoodName);
        ui::Beep();
    });
}

QListWidgetItem* frmFormatSave::SelectedEntry() const {
    const QList<QListWidgetItem*> selected = lbxFormats->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void frmFormatSave::lbxFormats_Click() {
    // The text is set directly, not through SetName, so the change handler runs and the picked
    // name becomes the last good one.
    if (QListWidgetItem* item = SelectedEntry()) TxtFormatName->setText(item->text());
}

void frmFormatSave::lbxFormats_KeyDown() {
    Traced(QStringLiteral("frmFormatSave.lbxFormats_KeyDown"), [&] {
        // The last saved format stays; with nothing selected there is nothing to delete.
        QListWidgetItem* item = SelectedEntry();
        if (lbxFormats->count() < 2 || !item) return;
        if (!controls::DeleteFormatConfirmationSeat()->ConfirmDeleteFormat()) return;
        // The id travels with the list entry as user data, so deletion does not depend on the
        // name. The item must not be used after FillList, which rebuilds the list.
        tblCaptionStyle::tblCaptionStyleDeleteByID(item->data(Qt::UserRole).toInt());
        FillList();
        // Signals are live again here, so selecting the first row also puts its name into the name
        // box.
        lbxFormats->setCurrentRow(0);
    });
}

bool frmFormatSave::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbxFormats && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        lbxFormats_KeyDown();
        // The key counts as handled even if nothing was deleted, so the list itself does not see
        // it.
        return true;
    }
    return controls::SkinnedDialog::eventFilter(watched, event);
}

}  // namespace tools
