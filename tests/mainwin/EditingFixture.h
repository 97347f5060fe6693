#pragma once
// What the tests of the main window's editing commands share: the confirmation dialog's picture,
// picture files made on demand in a folder of the test's own, an answerer for the confirmation
// dialog that counts the questions, and the album as it stands in the database.

#include <QApplication>
#include <QTimer>
#include <functional>
#include <vector>

#include "MainWindowFixture.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/InputBox.h"
#include "src/controls/frmConfirm.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/controls/modUtilitiesText.h"
#include "src/core/modCommon.h"
#include "src/document/PageHost.h"
#include "src/document/clsPageElement.h"
#include "support/FindControl.h"
#include "support/ShortFolder.h"

using testsupport::Control;

namespace editing_fixture {

// Answers every confirmation dialog that opens while it lives, with OK or Cancel, and counts them.
class ConfirmAnswerer {
public:
    explicit ConfirmAnswerer(bool confirm) : confirm_(confirm) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* d = dynamic_cast<controls::frmConfirm*>(QApplication::activeModalWidget());
            if (!d || d == answered_) return;
            answered_ = d;
            ++asked_;
            prompts_.push_back(Control<QLabel>(d, "lblPrompt1").text());
            if (confirm_)
                d->pbutOK_Click();
            else
                d->pbutCancel_Click();
        });
        timer_.start();
    }
    int Asked() const { return asked_; }
    const std::vector<QString>& Prompts() const { return prompts_; }

private:
    QTimer timer_;
    bool confirm_;
    int asked_ = 0;
    controls::frmConfirm* answered_ = nullptr;
    std::vector<QString> prompts_;
};

// One page as the database holds it: its ID and its elements' IDs bottom first.
struct StoredPage {
    int32_t ID = 0;
    int32_t Ordinal = 0;
    std::vector<int32_t> Elements;
    std::vector<int32_t> ZOrders;
};

// The pages of the album as stored, in ordinal order.
inline std::vector<StoredPage> StoredPages(int32_t albumID) {
    clsAlbum album;
    album.Load(albumID);
    std::vector<StoredPage> pages;
    for (int32_t i = 1; i <= album.PageCount(); ++i) {
        clsPage* page = album.PageByOrdinal(i);
        StoredPage p;
        p.ID = page->ID();
        p.Ordinal = page->Ordinal();
        for (int32_t z = 1; z <= page->PageElementCount(); ++z) {
            p.Elements.push_back(page->PageElementByZOrder(z)->ID());
            p.ZOrders.push_back(page->PageElementByZOrder(z)->ZOrder());
        }
        pages.push_back(p);
    }
    return pages;
}

}  // namespace editing_fixture

class EditingTest : public MainWindowTest {
protected:
    // The picture size limits as the printing gives them.
    struct SizeLimits : modUtilities::PrintingObjects {
        double InitialMajorTwips() override { return Printer::ImageSizer().InitialMajorTwips(); }
        double MinWidthTwips() override { return Printer::ImageSizer().MinWidthTwips(); }
    } sizeLimits;
    core::ScopedInstall<modUtilities::PrintingObjects> sizeLimitsInstalled{modUtilities::PrintingSeat(),
                                                                           sizeLimits};

    void SetUp() override {
        MainWindowTest::SetUp();
        QImage dialog(220, 160, QImage::Format_RGB32);
        dialog.fill(QColor(0, 0, 128));
        ASSERT_TRUE(dialog.save(buttons::GraphicsFolder() + QStringLiteral("/Dialog220x160.jpg"), "JPG", 95));
        ui::SetBeepFunction([this] { ++beeps; });
        Globals::PictureFileFilter = modCommon::PictureFileFilterText();
        // The program's own measures of a new picture.
        UseProgramPictureMeasures();
        Settings::UniqueInfo->LetGoToNewPage(true);
        Settings::UniqueInfo->LetConfMultiDel(true);
    }
    void TearDown() override {
        // No command may end the program with an error report.
        EXPECT_TRUE(ReadLog().isEmpty()) << ReadLog().toStdString();
        ui::SetBeepFunction({});
        MainWindowTest::TearDown();
    }

    // A PNG picture of that size in the test's picture folder (or under the sub-folder given).
    QString Picture(const QString& name, int w = 40, int h = 30, const QString& folder = QString()) {
        const QString dir = folder.isEmpty() ? pictures.path() : folder;
        QDir().mkpath(dir);
        const QString path = dir + QLatin1Char('/') + name;
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(30, 140, 200));
        EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
        return path;
    }

    // The messages shown since the last look, their texts only.
    std::vector<QString> Shown() {
        std::vector<QString> texts;
        for (const ui::MessageRecord& m : messages.Shown()) texts.push_back(m.Text);
        messages.Clear();
        return texts;
    }

    // Short enough for the program's limit on picture folders, however long TMPDIR is.
    QTemporaryDir pictures{testsupport::PictureFolderTemplate(QStringLiteral("pictures"))};
    ui::ScriptedDialogs dialogs;
    int beeps = 0;
};
