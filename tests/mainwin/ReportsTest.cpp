// The property reports: the page report's list from the top of the stacking order down with its
// limit, the caption and picture reports line by line in the user's unit, and the cut at 1024
// characters, each shown in a plain OK box under its title.

#include <QImage>
#include <QTemporaryDir>

#include "CharacterSamples.h"
#include "MainWindowFixture.h"
#include "src/core/modMain.h"
#include "src/document/clsCaption.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPageElement.h"
#include "src/document/clsUnit.h"
#include "support/ShortFolder.h"

namespace {

// The reports end their lines with this pair, the last line included, so the expected texts add it
// after each line.
const QString CRLF = QStringLiteral("\r\n");

// Each test puts elements on the first page of a two-page album, runs a Properties item through
// the window's menu handler and compares the text of the recorded message box.
class ReportsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        QImage picture(60, 45, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        ASSERT_TRUE(pictures.isValid()) << pictures.Problem();
        // The markup in the name lets the tests see that a report passes it on as plain
        // characters.
        picturePath = pictures.path() + QStringLiteral("/red <b>frame.png");
        ASSERT_TRUE(picture.save(picturePath, "PNG"));
        UseFixedFirstPictureWidth();
        window = &Load(MakeAlbum(QStringLiteral("Reports"), 2));
        page = window->CurrentPage();
    }

    // Positions are in twips, x before y. The reports write them the other way round, top before
    // left.
    clsPageElement& AddCaption(const QString& text, float x = 1440, float y = 1440) {
        page->AddPageElement(2, x, y, QString(), text);
        return Top();
    }
    clsPageElement& AddPicture(float x = 2880, float y = 1440) {
        page->AddPageElement(1, x, y, picturePath, QString());
        // As after every addition: the repaint loads the picture.
        window->RenderPage();
        // Looked up after the repaint, since that can change the stacking order. A new picture is
        // in the foreground and still on top at this point.
        return Top();
    }
    // Z-orders start at 1, so the count is the place of the topmost element; the page must hold at
    // least one.
    clsPageElement& Top() { return *page->PageElementByZOrder(page->PageElementCount()); }

    // Runs the report item of the element's menu and gives the one box it showed.
    ui::MessageRecord Report(const QString& item, const clsPageElement* element = nullptr) {
        // Emptied first, so the count of one below covers this report alone.
        messages.Clear();
        // The element reports take their subject from this index. The page report needs none and
        // passes null, which leaves the index as it was.
        if (element) window->lngHitClickerIndex = element->ClickerIndex();
        if (item == QStringLiteral("Page Properties..."))
            window->objCanvasPopup_ItemClick(item);
        else if (item == QStringLiteral("Caption Properties..."))
            window->objCaptionPopup_ItemClick(item);
        else
            window->objPicturePopup_ItemClick(item);
        EXPECT_EQ(messages.Shown().size(), 1u);
        // The count is checked with EXPECT because ASSERT needs a function that returns void. An
        // empty record is returned if no box came, so that back() is not called on an empty list.
        return messages.Shown().empty() ? ui::MessageRecord{} : messages.Shown().back();
    }

    static QString Unit() { return QStringLiteral("in ") + document::CurrentUnit->Name(); }
    // Converts to the user's unit and formats with the program's own FormatDecimal: at 1440 twips
    // to the unit, 3600 gives 2.5. The rounding itself is checked against fixed texts in a
    // separate test.
    static QString Len(double twips) {
        return modMain::FormatDecimal(twips / document::CurrentUnit->TwipsPerThis());
    }

    // The album keeps a picture's folder in 128 characters.
    testsupport::TemporaryFolder pictures{testsupport::PictureFolderTemplate(QStringLiteral("ty-reports"))};
    QString picturePath;
    mainwin::frmMain* window = nullptr;
    clsPage* page = nullptr;
};

TEST_F(ReportsTest, PageReportListsTheElementsFromTheTopDown) {
    ui::MessageRecord r = Report(QStringLiteral("Page Properties..."));
    // The title has two spaces after "Elements", and the comparison depends on both.
    EXPECT_EQ(r.Title, QStringLiteral("Elements  of Page 1"));
    EXPECT_EQ(r.Text, QStringLiteral("Blank Page"));
    EXPECT_EQ(r.Style, ui::vbOKOnly) << "no icon, not system-modal";

    // Twenty characters, of which the report keeps the first sixteen, "Exactly twenty c".
    AddCaption(QStringLiteral("Exactly twenty chars"));
    AddPicture().LetBackgroundFlag(true);
    AddCaption(QStringLiteral("Short")).LetBackgroundFlag(true);
    AddPicture();
    r = Report(QStringLiteral("Page Properties..."));
    // File names shown as they are, markup and all.
    // The repaint after the last picture put the background elements beneath the others.
    EXPECT_EQ(r.Text, QStringLiteral("red <b>frame.png") + CRLF + QStringLiteral("Exactly twenty c") + CRLF +
                          QStringLiteral("BK-Short") + CRLF + QStringLiteral("BK-red <b>frame.png") + CRLF);
}

TEST_F(ReportsTest, PageReportStopsAfterThirtyOneLinesOnlyWhenElementsAreLeftOut) {
    struct Case {
        int elements;
        bool dots;
    } cases[] = {{30, false}, {31, false}, {32, true}, {40, true}};
    // Counts across the cases, as the page is not emptied between them: the second case adds one
    // caption to the thirty already there.
    int added = 0;
    for (const Case& c : cases) {
        for (; added < c.elements; ++added) AddCaption(QStringLiteral("C") + QString::number(added + 1));
        const QString text = Report(QStringLiteral("Page Properties...")).Text;
        QString expected;
        // Runs over at most 31 captions from the top: 30 elements give C30 to C1, 32 give C32 to
        // C2 and 40 give C40 to C10.
        for (int z = c.elements; z > c.elements - std::min(c.elements, 31); --z)
            expected += QStringLiteral("C") + QString::number(z) + CRLF;
        // The dots come after the last line break and have none of their own.
        if (c.dots) expected += QStringLiteral(" ...");
        EXPECT_EQ(text, expected) << c.elements << " elements";
    }
}

TEST_F(ReportsTest, CaptionReportGivesFontPlaceSizeTextAndLayer) {
    // 3600 twips from the left and 1440 from the top, which the report shows as top 1.0 and left
    // 2.5. The line break inside the text has to come through unchanged.
    clsPageElement& element = AddCaption(QStringLiteral("Two\r\nlines"), 3600, 1440);
    AddPicture();
    clsCaption& caption = *element.Caption();
    caption.LetFontName(QStringLiteral("Arial"));
    caption.LetFontSize(10.5f);
    struct Case {
        bool bold, italic;
        int32_t alignment;
        bool background;
        const char* font;
        const char* last;
    } cases[] = {
        {false, false, 1, false, "Font:\tArial 10.5pt ", "Left Justified, In the Foreground"},
        {true, false, 2, true, "Font:\tArial 10.5pt Bold ", "Centered, In the Background"},
        {true, true, 3, false, "Font:\tArial 10.5pt Bold Italic", "Right Justified, In the Foreground"},
        {false, true, 7, false, "Font:\tArial 10.5pt Italic", "Left Justified, In the Foreground"},
    };
    for (const Case& c : cases) {
        caption.LetFontBold(c.bold);
        caption.LetFontItalic(c.italic);
        caption.LetAlignment(c.alignment);
        element.LetBackgroundFlag(c.background);
        const ui::MessageRecord r = Report(QStringLiteral("Caption Properties..."), &element);
        EXPECT_EQ(r.Title, QStringLiteral("Properties of Page Element 1 - Caption"));
        // Built after the font has been set for this case, because the frame's height and width
        // are read from the caption here and may differ from one font to the next.
        const QString expected = QLatin1String(c.font) + CRLF + CRLF + QStringLiteral("\tTop\tLeft") + CRLF +
                                 QStringLiteral("Render :\t") + QStringLiteral("1.0\t2.5\t") + Unit() + CRLF +
                                 CRLF + QStringLiteral("\tHeight\tWidth") + CRLF +
                                 QStringLiteral("Render :\t") + Len(caption.FrameHeight()) +
                                 QStringLiteral("\t") + Len(caption.FrameWidth()) + QStringLiteral("\t") +
                                 Unit() + CRLF + CRLF + QStringLiteral("Text: Two\r\nlines") + CRLF + CRLF +
                                 QLatin1String(c.last) + CRLF;
        EXPECT_EQ(r.Text, expected) << c.font;
    }
}

TEST_F(ReportsTest, LengthsAreWrittenWithOneOrTwoDecimalsInTheUnit) {
    // The fixed texts below hold for a unit of 1440 twips, so the test stops at once if another
    // unit is current.
    ASSERT_DOUBLE_EQ(document::CurrentUnit->TwipsPerThis(), 1440.0);
    struct Case {
        float top;
        const char* shown;
    } cases[] = {{1440, "1.0"}, {3600, "2.5"}, {3240, "2.25"}, {1446, "1.0"}};
    for (const Case& c : cases) {
        // The left stays at 1440 twips in all cases, which is the 1.0 expected behind the changing
        // top.
        clsPageElement& element = AddCaption(QStringLiteral("x"), 1440, c.top);
        const QStringList lines = Report(QStringLiteral("Caption Properties..."), &element).Text.split(CRLF);
        // The position is the fourth line, after the font, a blank line and the column heads. The
        // size is asserted because indexing past the end would stop the program.
        ASSERT_GE(lines.size(), 4);
        EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Render :\t") + QLatin1String(c.shown) +
                                        QStringLiteral("\t1.0\t")))
            << lines[3].toStdString();
    }
}

TEST_F(ReportsTest, PictureReportShowsTheCropLineOnlyForACroppedPicture) {
    clsPageElement& element = AddPicture(2880, 1440);
    clsImageClip& clip = *element.ImageClip();
    // Holds the clip by reference, so its sizes are read at each call and the same function serves
    // before and after the crop. The picture is 60 wide and 45 high, and the report puts the
    // height first.
    const auto expected = [&](bool cropped, bool matting) {
        QString text = QStringLiteral("File:\tred <b>frame.png") + CRLF + QStringLiteral("Path:\t") +
                       picturePath + CRLF + CRLF + QStringLiteral("\tTop\tLeft") + CRLF +
                       QStringLiteral("Render :\t1.0\t2.0\t") + Unit() + CRLF + CRLF +
                       QStringLiteral("\tHeight\tWidth") + CRLF +
                       QStringLiteral("Original:\t45\t60\tin pixels") + CRLF;
        if (cropped)
            text += QStringLiteral("Cropped:\t") + QString::number(clip.CropHeight()) + QStringLiteral("\t") +
                    QString::number(clip.CropWidth()) + QStringLiteral("\tin pixels") + CRLF;
        text += QStringLiteral("Render :\t") + Len(clip.RenderHeight()) + QStringLiteral("\t") +
                Len(clip.RenderWidth()) + QStringLiteral("\t") + Unit() + CRLF + CRLF +
                QStringLiteral("In the Foreground") + CRLF +
                (matting ? QStringLiteral("Has Matting") : QStringLiteral("No Matting")) + CRLF;
        return text;
    };
    ui::MessageRecord r = Report(QStringLiteral("Picture Properties..."), &element);
    EXPECT_EQ(r.Title, QStringLiteral("Properties of Page Element 1 - Picture"));
    EXPECT_EQ(r.Text, expected(false, false));

    // Narrower than the picture's 60 pixels, which makes it count as cropped; the frame thickness
    // set next is what turns No Matting into Has Matting.
    clip.LetCropWidth(40);
    clip.LetFrameThickness(60);
    ASSERT_TRUE(clip.IsCropped());
    r = Report(QStringLiteral("Picture Properties..."), &element);
    EXPECT_EQ(r.Text, expected(true, true));
}

TEST_F(ReportsTest, ReportLongerThan1024CharactersIsCut) {
    const QString text = QString(1100, QLatin1Char('w'));
    clsPageElement& element = AddCaption(text);
    const QString shown = Report(QStringLiteral("Caption Properties..."), &element).Text;
    EXPECT_EQ(shown.size(), 1024);
    // The place where the caption's text begins, after the font, place and size lines. It is used
    // again for the later captions, which works while their leading lines have the same length.
    const int start = shown.indexOf(QStringLiteral("Text: "));
    ASSERT_GT(start, 0);
    // Everything after the six characters of "Text: " is caption text, so the layer line has been
    // cut off as well. With a start of 100, 918 letters would be left.
    EXPECT_EQ(shown.mid(start + 6), QString(1024 - start - 6, QLatin1Char('w')));

    // A character that the cut falls inside is left out whole.
    for (const samples::Character& wide : samples::WideCharacters())
        for (qsizetype inside = 1; inside < wide.text.size(); ++inside) {
            // Leaves room for exactly this many units of the wide character before the limit. With
            // two units and inside at 1, the leading lines and the head fill 1023 places, and the
            // report has to end there, one short of 1024.
            const QString head(1024 - start - 6 - inside, QLatin1Char('w'));
            clsPageElement& cut = AddCaption(head + wide.text + QStringLiteral("tail"));
            const QString report = Report(QStringLiteral("Caption Properties..."), &cut).Text;
            // Neither part of the wide character nor anything of "tail" may follow the head.
            EXPECT_EQ(report.mid(start + 6), head) << wide.what << ", cut after unit " << inside;
        }
}

TEST_F(ReportsTest, PageReportCutsACaptionBeforeACharacterThatItsSixteenthUnitFallsInside) {
    for (const samples::Character& wide : samples::WideCharacters())
        for (qsizetype inside = 1; inside < wide.text.size(); ++inside) {
            // The same idea at the page report's limit of sixteen units: for a character of two
            // units the head is fifteen letters, and the character would straddle the limit.
            const QString head(16 - inside, QLatin1Char('c'));
            AddCaption(head + wide.text + QStringLiteral("tail"));
            const QString report = Report(QStringLiteral("Page Properties...")).Text;
            // The newest caption is on top, so it is the first line of the list; captions from
            // earlier passes are below it and do not matter.
            EXPECT_EQ(report.section(CRLF, 0, 0), head) << wide.what << ", cut after unit " << inside;
        }
}

}  // namespace
