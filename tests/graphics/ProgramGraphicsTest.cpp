// The generated ProgramGraphics folder: every skin picture and face set the program loads by name
// is there, at the size of the table, in the format its extension names, opaque, with three
// distinct faces per face set, and with the contrast that the windows' own text colours need.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

struct Row {
    QString name;
    int width = 0;
    int height = 0;
    bool faces = false;
    QString look;
};

std::vector<Row> ReadTable() {
    std::vector<Row> rows;
    QFile file(QStringLiteral(TY_GRAPHICS_TABLE));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return rows;
    QTextStream in(&file);
    bool header = true;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (header) {
            header = false;
            continue;
        }
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() != 8) {
            ADD_FAILURE() << "malformed row: " << line.toStdString();
            continue;
        }
        rows.push_back({f[0], f[1].toInt(), f[2].toInt(), f[3] == QLatin1String("faces"), f[4]});
    }
    return rows;
}

const std::vector<Row>& Table() {
    static const std::vector<Row> rows = ReadTable();
    return rows;
}

const Row* Find(const QString& name) {
    for (const Row& r : Table())
        if (r.name == name) return &r;
    return nullptr;
}

QString PathOf(const QString& file) { return QDir(QStringLiteral(TY_GRAPHICS_FOLDER)).filePath(file); }

QStringList FilesOf(const Row& r) {
    if (!r.faces) return {r.name};
    return {r.name + "Ready.png", r.name + "Depressed.png", r.name + "Grey.png"};
}

// Every picture file and face root that the windows, panels, dialogs and menus load from the
// ProgramGraphics folder, collected from their descriptions (false: one picture, true: a face
// root of three pictures). Kept apart from the table so that a row dropped from it fails here.
const std::vector<std::pair<const char*, bool>> kLoadedNames = {
    // dialogs, windows and menus
    {"Dialog220x160.jpg", false},
    {"Dialog300x240.jpg", false},
    {"SummaryBackground.jpg", false},
    {"ShapesDialog.jpg", false},
    {"PreviewBackground.jpg", false},
    {"Splash.jpg", false},
    {"TYPhotoAlbum.png", false},
    {"PictureWindowTitleBar.png", false},
    {"MnuBackground.jpg", false},
    {"MnuHilight.jpg", false},
    {"MnuTopLeft.png", false},
    {"MnuTopRight.png", false},
    {"MnuBottomLeft.png", false},
    {"MnuBottomRight.png", false},
    {"MnuLeft.png", false},
    {"MnuRight.png", false},
    {"MnuTop.png", false},
    {"MnuBottom.png", false},
    // tool window tabs, panel title bars and bodies
    {"AlbumIcon.png", false},
    {"PageIcon.png", false},
    {"PictureIcon.png", false},
    {"CaptionIcon.png", false},
    {"AlignIcon.png", false},
    {"FXIcon.png", false},
    {"PrintingIcon.png", false},
    {"AlbumTitlebar.png", false},
    {"PageTitlebar.png", false},
    {"PictureTitlebar.png", false},
    {"CaptionTitlebar.png", false},
    {"AlignTitlebar.png", false},
    {"FXTitlebar.png", false},
    {"PrintingTitlebar.png", false},
    {"AlbumBody.jpg", false},
    {"PageBody.jpg", false},
    {"PictureBody.jpg", false},
    {"CaptionBody.jpg", false},
    {"AlignBody.jpg", false},
    {"FXBody.jpg", false},
    {"PrintingBody.jpg", false},
    {"PictureMoveLeftEdge.png", false},
    {"PictureMoveRightEdge.png", false},
    {"PictureMoveTopEdge.png", false},
    {"PictureMoveBottomEdge.png", false},
    // shared faces, title-bar buttons and small step buttons
    {"Button88X25", true},
    {"FXSetMattingWidth", true},
    {"OtherHelp", true},
    {"OtherMinimize", true},
    {"OtherClose", true},
    {"OtherLittleBigUp", true},
    {"OtherLittleBigDown", true},
    {"OtherLittleLittleUp", true},
    {"OtherLittleLittleDown", true},
    // selection group and colour buttons
    {"MarkEverything", true},
    {"MarkNothing", true},
    {"MarkPictures", true},
    {"MarkCaptions", true},
    {"AlbumBGColor", true},
    {"CaptionChangeColor", true},
    {"CaptionChangeBGColor", true},
    {"FXSetMattingColor", true},
    {"PrintingSelectColor", true},
    // album panel
    {"AlbumNew", true},
    {"AlbumOpen", true},
    {"AlbumRename", true},
    {"AlbumDelete", true},
    {"AlbumContents", true},
    // page panel
    {"PageGoTo", true},
    {"PageMoveTo", true},
    {"PageBottom", true},
    {"PageTop", true},
    {"PageInsert1", true},
    {"PageInsert5", true},
    {"PageDelete", true},
    {"PageLock", true},
    {"PageUnLock", true},
    {"PagePortrait", true},
    {"PageLandscape", true},
    {"PageRadioTop", true},
    {"PageRadioBottom", true},
    {"PagePreview", true},
    {"PageSaveAs", true},
    // picture panel and shape picker
    {"PictureAdd", true},
    {"PictureWidth", true},
    {"PictureHeight", true},
    {"ShapeSmall", true},
    {"ShapeLarge", true},
    {"ShapesMore", true},
    {"PictureCroppingSetIncrement", true},
    {"PictureCroppingIncrementUp", true},
    {"PictureCroppingIncrementDown", true},
    {"PictureLeftEdgeLeft", true},
    {"PictureLeftEdgeRight", true},
    {"PictureRightEdgeLeft", true},
    {"PictureRightEdgeRight", true},
    {"PictureTopEdgeUp", true},
    {"PictureTopEdgeDown", true},
    {"PictureBottomEdgeUp", true},
    {"PictureBottomEdgeDown", true},
    {"PictureZoomIn", true},
    {"PictureZoomOut", true},
    {"PictureRemoveCropping", true},
    {"PictureCropToPrintable", true},
    // align panel
    {"AlignLeftOfLeftmost", true},
    {"AlignRightOfRightmost", true},
    {"AlignTopOfHighest", true},
    {"AlignBottomOfLowest", true},
    {"PictureTallAsTallest", true},
    {"PictureWideAsWidest", true},
    {"PictureShortAsShortest", true},
    {"PictureNarrowAsNarrowest", true},
    {"AlignSetNudgeIncrement", true},
    {"AlignNudgeIncrementUp", true},
    {"AlignNudgeIncrementDown", true},
    {"AlignNudgeLeft", true},
    {"AlignNudgeRight", true},
    {"AlignNudgeUp", true},
    {"AlignNudgeDown", true},
    {"AlignCenterHorizontal", true},
    {"AlignCenterVertical", true},
    {"AlignSpaceOutHorizontal", true},
    {"AlignSpaceOutVertical", true},
    {"AlignCascade", true},
    {"AlignTile", true},
    // caption panel
    {"CaptionAdd1", true},
    {"CaptionAdd5", true},
    {"CaptionTop", true},
    {"CaptionChangeFont", true},
    {"CaptionAlign", true},
    {"CaptionSetMargin", true},
    {"CaptionMarginUp", true},
    {"CaptionMarginDown", true},
    {"CaptionSave", true},
    {"CaptionLoad", true},
    {"CaptionDefault", true},
    // effects panel
    {"FXMattingUp", true},
    {"FXMattingDown", true},
    {"Fx0", true},
    {"Fx90", true},
    {"Fx180", true},
    {"Fx270", true},
    {"FXFlipHorizontal", true},
    {"FXFlipVertical", true},
    {"FXBrightness", true},
    {"FXResetBrightness", true},
    {"FXContrast", true},
    {"FXResetContrast", true},
    {"FXBlur", true},
    {"FXSharpen", true},
    {"FXSetBlurSharpen", true},
    {"FXResetBlurSharpen", true},
    {"FXGreyScale", true},
    {"FXColor", true},
    // printing panel
    {"PrintingStart", true},
    {"PrintingAdjust", true},
    {"PrintingRestore", true},
    {"PrintingInches", true},
    {"PrintingCm", true},
    {"PrintingWindowBig", true},
    {"PrintingWindowSmall", true},
    {"PrintingWindowReset", true},
    {"PrintingHotkeys", true},
    {"PrintingHelp", true},
};

struct Stats {
    double luminance = 0;   // mean, 0..255
    double spread = 0;      // standard deviation of the luminance: the contrast
    double saturation = 0;  // mean HSV saturation, 0..255
    double red = 0, green = 0, blue = 0;
};

Stats StatsOf(const QImage& in) {
    const QImage img = in.convertToFormat(QImage::Format_RGB32);
    Stats s;
    double sum = 0, sum2 = 0, sat = 0, r = 0, g = 0, b = 0;
    const double n = double(img.width()) * img.height();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            const double l = 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue();
            sum += l;
            sum2 += l * l;
            sat += c.hsvSaturation();
            r += c.red();
            g += c.green();
            b += c.blue();
        }
    s.luminance = sum / n;
    s.spread = std::sqrt(std::max(0.0, sum2 / n - s.luminance * s.luminance));
    s.saturation = sat / n;
    s.red = r / n;
    s.green = g / n;
    s.blue = b / n;
    return s;
}

QImage Load(const QString& file) { return QImage(PathOf(file)); }

TEST(ProgramGraphics, TableHoldsEveryNameTheProgramLoadsAndNoOther) {
    ASSERT_FALSE(Table().empty()) << "cannot read " << TY_GRAPHICS_TABLE;
    QSet<QString> listed;
    for (const auto& [name, faces] : kLoadedNames) {
        listed.insert(QString::fromLatin1(name));
        const Row* row = Find(QString::fromLatin1(name));
        ASSERT_NE(row, nullptr) << name << " is loaded by the program but has no row";
        EXPECT_EQ(row->faces, faces) << name << ": face set and single picture mixed up";
    }
    QSet<QString> seen;
    for (const Row& r : Table()) {
        EXPECT_TRUE(listed.contains(r.name)) << r.name.toStdString() << " is not loaded by the program";
        EXPECT_FALSE(seen.contains(r.name)) << r.name.toStdString() << " has two rows";
        seen.insert(r.name);
        if (!r.faces) {
            EXPECT_TRUE(r.name.endsWith(".jpg") || r.name.endsWith(".png")) << r.name.toStdString();
        } else {
            EXPECT_FALSE(r.name.contains(QLatin1Char('.'))) << r.name.toStdString();
        }
    }
}

TEST(ProgramGraphics, EveryRowIsMadeAtItsSizeInItsFormatAndOpaque) {
    ASSERT_FALSE(Table().empty());
    QSet<QString> expected;
    for (const Row& r : Table()) {
        for (const QString& file : FilesOf(r)) {
            expected.insert(file);
            SCOPED_TRACE(file.toStdString());
            QImageReader reader(PathOf(file));
            ASSERT_TRUE(QFileInfo::exists(PathOf(file))) << "not made";
            EXPECT_EQ(reader.format(), file.endsWith(".jpg") ? QByteArray("jpeg") : QByteArray("png"));
            const QImage img = reader.read();
            ASSERT_FALSE(img.isNull());
            EXPECT_EQ(img.width(), r.width);
            EXPECT_EQ(img.height(), r.height);
            // The program keeps skin pictures at 24 bits per pixel: transparency would be lost.
            EXPECT_FALSE(img.hasAlphaChannel());
        }
    }
    // Nothing stale: the folder holds exactly the table's pictures.
    const QStringList present =
        QDir(QStringLiteral(TY_GRAPHICS_FOLDER)).entryList({"*.png", "*.jpg"}, QDir::Files);
    for (const QString& f : present) EXPECT_TRUE(expected.contains(f)) << f.toStdString() << " is stale";
    EXPECT_EQ(present.size(), expected.size());
}

TEST(ProgramGraphics, SizesFollowTheNamesAndTheLayouts) {
    // A size written in the name ("Dialog300x240.jpg", "Button88X25") is the picture's size.
    static const QRegularExpression sized(QStringLiteral("(\\d+)[xX](\\d+)"));
    for (const Row& r : Table()) {
        const auto m = sized.match(r.name);
        if (!m.hasMatch()) continue;
        EXPECT_EQ(r.width, m.captured(1).toInt()) << r.name.toStdString();
        EXPECT_EQ(r.height, m.captured(2).toInt()) << r.name.toStdString();
    }
    struct Fixed {
        const char* name;
        int w, h;
    };
    // Fixed by the windows that show them: the tabs are 51 by 39, title bars span the 400-pixel
    // tool window from y 39 to the body at y 54, the bodies fill it down to 570, the dialogs centre
    // their caption buttons as 88 pixels wide.
    const Fixed fixed[] = {
        {"AlbumIcon.png", 51, 39},
        {"PrintingIcon.png", 51, 39},
        {"AlbumTitlebar.png", 400, 15},
        {"PrintingTitlebar.png", 400, 15},
        {"AlbumBody.jpg", 400, 516},
        {"PrintingBody.jpg", 400, 516},
        {"PictureWindowTitleBar.png", 0, 15},
    };
    for (const Fixed& f : fixed) {
        const Row* r = Find(QString::fromLatin1(f.name));
        ASSERT_NE(r, nullptr) << f.name;
        if (f.w) {
            EXPECT_EQ(r->width, f.w) << f.name;
        }
        EXPECT_EQ(r->height, f.h) << f.name;
    }
    EXPECT_EQ(Find("FXSetMattingWidth")->width, 88);
    // The album summary holds its console down to 388 and the Done button from 399.
    EXPECT_GE(Find("SummaryBackground.jpg")->height, 399 + Find("FXSetMattingWidth")->height);
    // The shape picker holds the 4 by 4 grid from (10, 10) on an 88-pixel pitch, the scroll bar
    // at x 362 (21 wide, 349 high) and the Cancel button at (140, 362).
    const Row* picker = Find("ShapesDialog.jpg");
    const Row* large = Find("ShapeLarge");
    EXPECT_LE(large->width, 88);
    EXPECT_LE(10 + 88 * 3 + large->width, 362);
    EXPECT_GE(picker->width, 362 + 21);
    EXPECT_GE(picker->height, 362 + Find("Button88X25")->height);
    // Neighbouring step buttons stand 13 pixels apart, one above the other.
    for (const char* n : {"OtherLittleBigUp", "PictureCroppingIncrementUp", "FXMattingUp", "CaptionMarginUp",
                          "AlignNudgeIncrementDown"})
        EXPECT_LE(Find(n)->height, 13) << n;
    // The colour swatch (34 by 19 at 8, 8) lies inside every colour button.
    for (const Row& r : Table())
        if (r.look == "button-swatch") {
            EXPECT_GE(r.width, 8 + 34) << r.name.toStdString();
            EXPECT_GE(r.height, 8 + 19) << r.name.toStdString();
        }
}

TEST(ProgramGraphics, ThreeFacesOfASetDifferAsTheirStatesDo) {
    for (const Row& r : Table()) {
        if (!r.faces) continue;
        SCOPED_TRACE(r.name.toStdString());
        const QImage ready = Load(r.name + "Ready.png");
        const QImage down = Load(r.name + "Depressed.png");
        const QImage grey = Load(r.name + "Grey.png");
        ASSERT_FALSE(ready.isNull() || down.isNull() || grey.isNull());
        EXPECT_NE(ready, down) << "Depressed is a copy of Ready";
        EXPECT_NE(ready, grey) << "Grey is a copy of Ready";
        EXPECT_NE(down, grey) << "Grey is a copy of Depressed";
        const Stats sr = StatsOf(ready), sd = StatsOf(down), sg = StatsOf(grey);
        // Pressed in: darker. Disabled: no more colourful and clearly flatter than up.
        EXPECT_LT(sd.luminance, sr.luminance - 5);
        EXPECT_LE(sg.saturation, sr.saturation);
        EXPECT_LT(sg.spread, sr.spread);
    }
}

TEST(ProgramGraphics, BackgroundsCarryTheTextColoursOfTheirWindows) {
    // Dialogs and title bars carry white labels; the panel bodies black prompts.
    for (const char* dark :
         {"Dialog220x160.jpg", "Dialog300x240.jpg", "SummaryBackground.jpg", "ShapesDialog.jpg",
          "PictureWindowTitleBar.png", "AlbumTitlebar.png", "FXTitlebar.png"})
        EXPECT_LT(StatsOf(Load(dark)).luminance, 90) << dark;
    // The splash window writes its step line near the top and its version near the foot in black.
    const QImage splash = Load("Splash.jpg");
    EXPECT_GT(StatsOf(splash.copy(20, 14, 440, 36)).luminance, 200);
    EXPECT_GT(StatsOf(splash.copy(58, 300, 200, 22)).luminance, 200);
    for (const char* light : {"AlbumBody.jpg", "PageBody.jpg", "PictureBody.jpg", "CaptionBody.jpg",
                              "AlignBody.jpg", "FXBody.jpg", "PrintingBody.jpg"})
        EXPECT_GT(StatsOf(Load(light)).luminance, 200) << light;
    // Popup menus: black item text on the background, white on the highlight strip, whose
    // colours the menu style names (200, 200, 255) and (0, 0, 128).
    const Stats bg = StatsOf(Load("MnuBackground.jpg")), hi = StatsOf(Load("MnuHilight.jpg"));
    EXPECT_NEAR(bg.red, 200, 6);
    EXPECT_NEAR(bg.green, 200, 6);
    EXPECT_NEAR(bg.blue, 255, 6);
    EXPECT_NEAR(hi.red, 0, 6);
    EXPECT_NEAR(hi.green, 0, 6);
    EXPECT_NEAR(hi.blue, 128, 6);
    // Menu edges are stretched along their length, so every line along it must be uniform.
    for (const char* edge : {"MnuTop.png", "MnuBottom.png", "MnuLeft.png", "MnuRight.png"}) {
        const QImage img = Load(edge);
        const bool horizontal = QByteArray(edge) == "MnuTop.png" || QByteArray(edge) == "MnuBottom.png";
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                EXPECT_EQ(img.pixel(x, y), horizontal ? img.pixel(0, y) : img.pixel(x, 0)) << edge;
    }
}

TEST(ProgramGraphics, CaptionFacesCarryTheirTextAndLabelFacesStayPlain) {
    // Buttons whose caption is a label over the face (value buttons, dialog buttons, the font and
    // alignment buttons) have a plain face: no dark ink in their middle. Buttons without a label
    // show their caption or glyph on the face itself.
    auto darkPixels = [](const QImage& img) {
        int dark = 0;
        for (int y = 3; y < img.height() - 3; ++y)
            for (int x = 3; x < img.width() - 3; ++x)
                if (qGray(img.pixel(x, y)) < 110) ++dark;
        return dark;
    };
    for (const Row& r : Table()) {
        if (!r.faces || r.look == "button-swatch" || r.look == "button-radio") continue;
        const int dark = darkPixels(Load(r.name + "Ready.png"));
        if (r.look == "button-plain" || r.look == "button-shape-well")
            EXPECT_EQ(dark, 0) << r.name.toStdString();
        else
            EXPECT_GT(dark, 3) << r.name.toStdString();
    }
}

}  // namespace
