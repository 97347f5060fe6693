// The source image: where a picture file is said to live, the refusals of the file check with
// their exact texts, loading and turning, and pictures that cannot be read.

#include <QDir>

#include "document/ClipTestFixture.h"
#include "src/document/clsSourceImage.h"

namespace {

// Expected paths are built from this value as it is when the test runs, so no case depends on
// where the program folder lies.
QString ProgramFolder() { return ui::ProgramFolder(); }

const QString kTitle = QStringLiteral("Tessaly Explanation");

// The texts are compared whole, so the blank after the last full stop counts as much as the words.
// A change to the wording of a refusal has to be made here too.
QString GifText(const QString& path) {
    return QStringLiteral("The file requested '") + path +
           QStringLiteral(
               "' is a gif. This image type is patented by Unisys, and may not be opened without a "
               "licence, which we have not purchased, because it would result in a higher price for "
               "the Ravar Ovido program. Supported types are .jpg .bmp .png .psd .tif .pcx .tga .wmf "
               ".emf. Try converting the file to one of these types. ");
}
QString UnknownText(const QString& path) {
    return QStringLiteral("The file requested '") + path +
           QStringLiteral(
               "' is an unkown image type. Known types are .jpg .bmp .png .psd .tif .pcx .tga .wmf "
               ".emf. Try converting the file to one of these types. ");
}
// The two sentences are parted by a carriage return and a line feed, and the comparison tells that
// pair from a bare line feed.
QString SmallText(const QString& path) {
    return QStringLiteral("The file requested '") + path +
           QStringLiteral(
               "' is smaller than 24 by 24 pixels.\r\nThis program cannot load such a small image.");
}

}  // namespace

class SourceImageTest : public ClipDbTest {};

// Load alone forms the full path from the row. A single blank stands for the program folder
// itself, a folder starting with a slash is used as it is, and any other is put beneath the
// program folder: with /app as that folder, Pics/2004 and a.jpg give /app/Pics/2004/a.jpg.
TEST_F(SourceImageTest, FullPathFollowsTheStoredFolder) {
    struct Case {
        QString storedPath, fileName, fullPath;
    };
    const Case cases[] = {
        {QStringLiteral(" "), QStringLiteral("a.jpg"), ProgramFolder() + QStringLiteral("/a.jpg")},
        {QStringLiteral("/data/Pics"), QStringLiteral("a.jpg"), QStringLiteral("/data/Pics/a.jpg")},
        {QStringLiteral("Pics/2004"), QStringLiteral("a.jpg"),
         ProgramFolder() + QStringLiteral("/Pics/2004/a.jpg")},
        // The user's letter case is kept.
        {QStringLiteral("/Data/Holiday PICS"), QStringLiteral("Beach.JPG"),
         QStringLiteral("/Data/Holiday PICS/Beach.JPG")},
    };
    for (const Case& c : cases) {
        const int32_t id = tblSourceImage::tblSourceImageCreate(c.fileName, c.storedPath);
        clsSourceImage s;
        s.Load(id);
        EXPECT_EQ(s.FullPath(), c.fullPath) << c.storedPath.toStdString();
        EXPECT_EQ(s.Path(), c.storedPath);
        // Load does not look at the file. Until LoadImage or CheckImageFile has run, the object
        // counts as both missing and unloadable, so a picture nobody has checked is not taken for
        // a usable one.
        EXPECT_FALSE(s.FileLoaded());
        EXPECT_TRUE(s.SourceImageMissing());
        EXPECT_TRUE(s.SourceImageUnLoadable());
        EXPECT_FALSE(s.SourceImageUsable());
    }
}

TEST_F(SourceImageTest, LoadStoresAFolderInsideTheProgramFolderRelative) {
    struct Case {
        QString stored, expected;
    };
    // The third case has no slash after the program folder. With /app as that folder the stored
    // value is /appOther/x, a neighbour and not a subfolder, so a bare comparison of the leading
    // characters would wrongly shorten it. The second case shows that the program folder itself
    // becomes a single blank, not an empty text.
    const Case cases[] = {
        {ProgramFolder() + QStringLiteral("/Photos/Trip"), QStringLiteral("Photos/Trip")},
        {ProgramFolder(), QStringLiteral(" ")},
        {ProgramFolder() + QStringLiteral("Other/x"), ProgramFolder() + QStringLiteral("Other/x")},
        {QStringLiteral("/elsewhere/Photos"), QStringLiteral("/elsewhere/Photos")},
    };
    for (const Case& c : cases) {
        const int32_t id = tblSourceImage::tblSourceImageCreate(QStringLiteral("a.png"), c.stored);
        clsSourceImage s;
        s.Load(id);
        EXPECT_EQ(s.Path(), c.expected);
        tblSourceImage::tblSourceImageGoToID(id);
        // Reading the column through the table, not the object, shows that Load changed the row as
        // well as its own copy.
        bool n = true;
        EXPECT_EQ(tblSourceImage::tblSourceImageGetPath(n), c.expected) << "written back";
    }
}

TEST_F(SourceImageTest, NullNameAndFolderAreRepairedAndWrittenBack) {
    const int32_t id = tblSourceImage::tblSourceImageCreate(QStringLiteral("a.png"), QStringLiteral("/x"));
    // SetNull is given a cursor and a column but no id, so the row just created has to be the
    // current one here.
    SetNull(db::CursorOf(QStringLiteral("tblSourceImage")), "FileName");
    SetNull(db::CursorOf(QStringLiteral("tblSourceImage")), "Path");
    clsSourceImage s;
    s.Load(id);
    EXPECT_EQ(s.FileName(), QStringLiteral("FileNameMissing"));
    EXPECT_EQ(s.Path(), QStringLiteral("PathMissing"));
    tblSourceImage::tblSourceImageGoToID(id);
    bool n = true;
    EXPECT_EQ(tblSourceImage::tblSourceImageGetFileName(n), QStringLiteral("FileNameMissing"));
    EXPECT_EQ(tblSourceImage::tblSourceImageGetPath(n), QStringLiteral("PathMissing"));
    // The placeholder texts are used like any other folder and name. They lead to no file, so the
    // picture ends up missing, and no message is shown.
    s.LoadImage(0);
    EXPECT_TRUE(s.SourceImageMissing());
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(SourceImageTest, LetPathStoresRelativeAndWritesOnlyChanges) {
    const int32_t id = tblSourceImage::tblSourceImageCreate(QStringLiteral("a.png"), QStringLiteral("/x"));
    clsSourceImage s;
    s.Load(id);
    const QString fullBefore = s.FullPath();
    s.LetPath(ProgramFolder() + QStringLiteral("/In/Here"));
    EXPECT_EQ(s.Path(), QStringLiteral("In/Here"));
    // LetPath changes the stored folder only. Whoever needs the full path of the new folder has to
    // call Load again.
    EXPECT_EQ(s.FullPath(), fullBefore) << "the full path is the one Load formed";
    // This also sets the row for tblSourceImagePutPath below, which takes no id.
    tblSourceImage::tblSourceImageGoToID(id);
    bool n = true;
    EXPECT_EQ(tblSourceImage::tblSourceImageGetPath(n), QStringLiteral("In/Here"));
    // Setting the held value writes nothing: a change made behind the object's back stays.
    tblSourceImage::tblSourceImagePutPath(QStringLiteral("/changed"));
    s.LetPath(QStringLiteral("In/Here"));
    tblSourceImage::tblSourceImageGoToID(id);
    EXPECT_EQ(tblSourceImage::tblSourceImageGetPath(n), QStringLiteral("/changed"));
}

TEST_F(SourceImageTest, FileCheckRefusalsAndAcceptances) {
    // The content is of type 1, the same as in smallest.jpg, which is accepted. So it is the
    // extension that gets this file refused, in whatever letter case it is written.
    const QString jpegAsGif = MakePicture(QStringLiteral("photo.Gif"), 40, 40, 1);
    const QString pngAsJpg = MakePicture(QStringLiteral("png-with-jpeg-extension.jpg"), 40, 30, 2);
    const QString text = PictureFolder() + QStringLiteral("/notes-named.jpg");
    // The extension is a known one here, so the refusal has to come from looking at the content.
    WriteFile(text, "This is a shopping list, not a picture.\n");
    // One short side is enough for a refusal: 23 by 500 and 500 by 23 both fail, while 24 by 24 is
    // just large enough.
    const QString narrow = MakePicture(QStringLiteral("narrow.jpg"), 23, 500, 1);
    const QString low = MakePicture(QStringLiteral("low.png"), 500, 23, 2);
    const QString smallest = MakePicture(QStringLiteral("smallest.jpg"), 24, 24, 1);
    const QString missing = PictureFolder() + QStringLiteral("/gone.jpg");
    struct Case {
        QString path;
        // After a check the two flags exclude each other in these cases: a file that is gone is
        // missing but not unloadable, unlike the state after Load alone, where both are set.
        bool missing, unloadable;
        QString message;  // empty: no message
    };
    const Case cases[] = {
        {jpegAsGif, false, true, GifText(jpegAsGif)},
        {pngAsJpg, false, false, {}},
        {text, false, true, UnknownText(text)},
        {narrow, false, true, SmallText(narrow)},
        {low, false, true, SmallText(low)},
        {smallest, false, false, {}},
        {missing, true, false, {}},
    };
    for (const Case& c : cases) {
        messages.Clear();
        clsSourceImage s;
        s.CheckImageFile(c.path);
        EXPECT_EQ(s.SourceImageMissing(), c.missing) << c.path.toStdString();
        EXPECT_EQ(s.SourceImageUnLoadable(), c.unloadable) << c.path.toStdString();
        EXPECT_EQ(s.SourceImageUsable(), !c.missing && !c.unloadable);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages.Shown().empty()) << c.path.toStdString();
        } else {
            // An assertion that ends the test, because the lines below index the first message.
            ASSERT_EQ(messages.Shown().size(), 1u) << c.path.toStdString();
            EXPECT_EQ(messages.Shown()[0].Text.toStdString(), c.message.toStdString());
            EXPECT_EQ(messages.Shown()[0].Title, kTitle);
            EXPECT_EQ(messages.Shown()[0].Style, ui::vbOKOnly | ui::vbSystemModal);
        }
    }
}

TEST_F(SourceImageTest, LoadTurnsThePictureAndSetRotationTurnsItBack) {
    MakePicture(QStringLiteral("wide.png"), 300, 200);
    clsSourceImage s;
    s.Load(SourceRow(QStringLiteral("wide.png")));
    s.LoadImage(1);
    ASSERT_TRUE(s.SourceImageUsable());
    EXPECT_TRUE(s.FileLoaded());
    EXPECT_EQ(s.FileType(), 2);
    EXPECT_EQ(s.PixelsWide(), 200);
    EXPECT_EQ(s.PixelsHigh(), 300);
    EXPECT_EQ(s.AppliedRotation(), 1);
    {
        // A clockwise quarter turn brings the green top-left quarter to the top-right corner.
        auto image = s.ImageX();
        ASSERT_TRUE(image);
        // The mask drops the top byte, so only the three colour bytes are compared. Turned
        // clockwise, pixel (0, 0) of the 300 by 200 picture lands at (199, 0), and the bottom-left
        // corner, which is red, lands at (0, 0).
        EXPECT_EQ(image->Pixel(199, 0) & 0xFFFFFF, gdi::RGB(0, 200, 0));
        EXPECT_EQ(image->Pixel(0, 0) & 0xFFFFFF, gdi::RGB(220, 0, 0));
    }
    // The argument is the rotation to end up with, not a turn to add. Asking for 1 when 1 is
    // already applied leaves the width at 200; a further quarter turn would make it 300.
    s.SetRotation(1);
    EXPECT_EQ(s.PixelsWide(), 200);
    s.SetRotation(0);
    EXPECT_EQ(s.PixelsWide(), 300);
    EXPECT_EQ(s.PixelsHigh(), 200);
    auto image = s.ImageX();
    EXPECT_EQ(image->Pixel(0, 0) & 0xFFFFFF, gdi::RGB(0, 200, 0));
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(SourceImageTest, ImageXGivesIndependentImages) {
    MakePicture(QStringLiteral("a.png"), 40, 30);
    clsSourceImage s;
    s.Load(SourceRow(QStringLiteral("a.png")));
    s.LoadImage(0);
    auto first = s.ImageX();
    auto second = s.ImageX();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    // Painting on one image must reach neither the other copy nor the picture the object holds,
    // from which the later call to ImageX is served.
    first->LetPixel(0, 0, gdi::RGB(1, 2, 3));
    EXPECT_EQ(second->Pixel(0, 0) & 0xFFFFFF, gdi::RGB(0, 200, 0));
    EXPECT_EQ(s.ImageX()->Pixel(0, 0) & 0xFFFFFF, gdi::RGB(0, 200, 0));
    // Unloaded: the sizes stay, the picture is gone.
    s.UnLoadImage();
    EXPECT_EQ(s.PixelsWide(), 40);
    // After unloading, the data holds one element, not none, so an emptiness test would not
    // recognise an unloaded picture.
    EXPECT_EQ(s.PictureBytes().Data.size(), 1u);
}

TEST_F(SourceImageTest, APictureThatCannotBeReadOnlyMarksItUnloadable) {
    // A JPEG whose header is whole but whose picture data is cut off and scrambled, and a file
    // that looks like a PNG but is not one; the program goes on and the row stays as it was.
    const QString good = MakePicture(QStringLiteral("damaged.jpg"), 64, 64, 1);
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // Of 900 bytes, say, the first 300 are kept and 150 to 299 are overwritten with 0xFF, so the
    // file still starts as a JPEG and fails only once its picture data is read.
    bytes.truncate(bytes.size() / 3);
    for (qsizetype i = bytes.size() / 2; i < bytes.size(); ++i) bytes[i] = char(0xFF);
    WriteFile(good, bytes);
    // The eight bytes are the PNG signature; the 40 letters after it form no valid chunk.
    WriteFile(PictureFolder() + QStringLiteral("/fake.png"),
              QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'x'));
    for (const QString& name : {QStringLiteral("damaged.jpg"), QStringLiteral("fake.png")}) {
        messages.Clear();
        const int32_t id = SourceRow(name);
        clsSourceImage s;
        s.Load(id);
        s.LoadImage(0);
        // FileLoaded is true although there is no picture and ImageX gives null. SourceImageUsable
        // is the one to ask before drawing.
        EXPECT_TRUE(s.FileLoaded());
        EXPECT_FALSE(s.SourceImageMissing()) << name.toStdString();
        EXPECT_TRUE(s.SourceImageUnLoadable()) << name.toStdString();
        EXPECT_EQ(s.ImageX(), nullptr);
        EXPECT_FALSE(Globals::FatalError);
        tblSourceImage::tblSourceImageGoToID(id);
        bool n = true;
        EXPECT_EQ(tblSourceImage::tblSourceImageGetFileName(n), name);
        EXPECT_EQ(tblSourceImage::tblSourceImageGetPath(n), PictureFolder());
    }
}

TEST_F(SourceImageTest, AFileThatComesBackIsSeenAtTheNextLoad) {
    // The row is made before the file exists, so the first LoadImage finds nothing.
    const int32_t id = SourceRow(QStringLiteral("later.png"));
    clsSourceImage s;
    s.Load(id);
    s.LoadImage(0);
    EXPECT_TRUE(s.SourceImageMissing());
    MakePicture(QStringLiteral("later.png"), 50, 40);
    // LoadImage looks at the file afresh each time, so an earlier missing result does not stick
    // and no second Load is needed.
    s.LoadImage(0);
    EXPECT_TRUE(s.SourceImageUsable());
    EXPECT_EQ(s.PixelsWide(), 50);
}

TEST_F(SourceImageTest, MetafilesAreMeasuredByRenderingThem) {
    for (const auto& [name, type] :
         {std::pair{QStringLiteral("drawing.wmf"), 7}, std::pair{QStringLiteral("drawing.emf"), 8}}) {
        MakePicture(name, 60, 40, type);
        const QString path = PictureFolder() + QLatin1Char('/') + name;
        // The expected size is taken from an independent rendering of the same file, not from the
        // 60 by 40 it was made with.
        ImgX rendered;
        rendered.Import().FromFile(path, 1, QString());
        clsSourceImage s;
        s.Load(SourceRow(name));
        s.LoadImage(0);
        ASSERT_TRUE(s.SourceImageUsable()) << name.toStdString();
        // Both kinds report type 7, even the .emf file made as type 8, so FileType cannot tell
        // them apart.
        EXPECT_EQ(s.FileType(), 7) << name.toStdString();
        EXPECT_EQ(s.PixelsWide(), rendered.Width());
        EXPECT_EQ(s.PixelsHigh(), rendered.Height());
        EXPECT_TRUE(messages.Shown().empty());
    }
}
