// The faces the tests draw with are the same on every machine: each name the program uses
// resolves, the way the program resolves it, to one file of fonts-liberation or
// fonts-dejavu-core. A machine whose own font cache hides a folder would otherwise draw the
// captions, the windows' labels and the golden pictures in another face.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QFontInfo>
#include <QRawFont>

#include "platform/gdi/Gdi.h"

namespace {

const QString kLiberation = QStringLiteral("/usr/share/fonts/truetype/liberation/");
const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/");

// A font file's 'head' table holds its own checksum and dates: equal tables, same file.
QByteArray HeadOf(const QRawFont& font) { return font.fontTable("head"); }

QFont Logical(const char* face, int weight = gdi::FW_NORMAL, bool italic = false) {
    gdi::LogFont lf;
    lf.lfHeight = -16;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfFaceName = QString::fromUtf8(face);
    return gdi::MakeQFont(lf);
}

QFont Widget(const char* face, bool bold = false, QFont::StyleHint hint = QFont::AnyStyle) {
    QFont font(QString::fromUtf8(face));
    font.setPixelSize(13);
    font.setBold(bold);
    if (hint != QFont::AnyStyle) font.setStyleHint(hint);
    return font;
}

}  // namespace

TEST(TestFonts, TheSuitesFontConfigurationIsInForce) {
    const QString conf = qEnvironmentVariable("FONTCONFIG_FILE");
    EXPECT_EQ(conf.toStdString(),
              (qEnvironmentVariable("TY_TEST_BINARY_DIR") + QStringLiteral("/test-fonts/fonts.conf"))
                  .toStdString());
    EXPECT_TRUE(QFileInfo::exists(conf)) << conf.toStdString();
}

TEST(TestFonts, EachNameTheProgramUsesResolvesToItsFile) {
    struct Case {
        const char* what;
        QFont font;
        QString file;
    };
    QFont applicationFont = QApplication::font();
    applicationFont.setPixelSize(13);
    const Case cases[] = {
        // Qt's own default face, that of every widget without a font of its own.
        {"the application's font", applicationFont, kDejaVu + "DejaVuSans.ttf"},
        {"sans-serif", Widget("sans-serif"), kDejaVu + "DejaVuSans.ttf"},
        {"sans-serif bold", Widget("sans-serif", true), kDejaVu + "DejaVuSans-Bold.ttf"},
        // The utilities' windows name "MS Sans Serif" as it stands.
        {"MS Sans Serif as a widget's font", Widget("MS Sans Serif", true), kDejaVu + "DejaVuSans-Bold.ttf"},
        // Buttons and boxes of the album program name "Arial" as it stands.
        {"Arial as a widget's font", Widget("Arial"), kLiberation + "LiberationSans-Regular.ttf"},
        {"Arial bold as a widget's font", Widget("Arial", true), kLiberation + "LiberationSans-Bold.ttf"},
        // The recap window's "Fixedsys", mapped and hinted as a typewriter face.
        {"Fixedsys as the recap's font", Widget("Liberation Mono", false, QFont::TypeWriter),
         kLiberation + "LiberationMono-Regular.ttf"},
        // Device-context fonts, as captions, metafiles and the page's labels make them.
        {"Arial", Logical("Arial"), kLiberation + "LiberationSans-Regular.ttf"},
        {"Arial bold italic", Logical("Arial", gdi::FW_BOLD, true),
         kLiberation + "LiberationSans-BoldItalic.ttf"},
        {"Helvetica", Logical("Helvetica"), kLiberation + "LiberationSans-Regular.ttf"},
        {"Times New Roman", Logical("Times New Roman"), kLiberation + "LiberationSerif-Regular.ttf"},
        {"Courier New", Logical("Courier New"), kLiberation + "LiberationMono-Regular.ttf"},
        {"MS Sans Serif", Logical("MS Sans Serif"), kLiberation + "LiberationSans-Regular.ttf"},
        {"System", Logical("System"), kLiberation + "LiberationSans-Regular.ttf"},
        {"no face", Logical(""), kLiberation + "LiberationSans-Regular.ttf"},
        {"Fixedsys", Logical("Fixedsys"), kLiberation + "LiberationMono-Regular.ttf"},
        // A face a caption names that no machine of ours has.
        {"a face nobody has", Logical("No Such Face 42"), kDejaVu + "DejaVuSans.ttf"},
        {"DejaVu Serif", Logical("DejaVu Serif"), kDejaVu + "DejaVuSerif.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFileInfo::exists(c.file)) << c.file.toStdString() << " (scripts/setup installs it)";
        const QRawFont expected(c.file, 16);
        ASSERT_TRUE(expected.isValid());
        const QRawFont drawn = QRawFont::fromFont(c.font);
        ASSERT_TRUE(drawn.isValid());
        EXPECT_TRUE(HeadOf(drawn) == HeadOf(expected))
            << "drawn with " << QFontInfo(c.font).family().toStdString() << " "
            << drawn.styleName().toStdString() << ", not " << c.file.toStdString();
    }
}
