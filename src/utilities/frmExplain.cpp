/*
 * Shows the help texts of the tool windows in one small floating window. A tool calls the Explain
 * method for its subject and passes itself along; that method joins its paragraphs into a single
 * text and hands it to Show with a caption. Show replaces whatever was displayed before, makes the
 * window visible and then fits it under the calling window. From then on the resize event keeps
 * the text box matched to the window's size. The texts quote button captions and messages of the
 * tools, so a change there has to be repeated here.
 */
#include "src/utilities/frmExplain.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStringList>

#include "platform/ui/ScreenMetrics.h"
#include "src/core/Traced.h"
#include "src/utilities/modTYUtilitiesShell.h"

using modTYUtilities::TwipsToPixelsX;
using modTYUtilities::TwipsToPixelsY;

namespace {

// Kept in one place because ExplainDiagnostics builds it into two of its paragraphs.
const QString kSupport = QStringLiteral("support@tessaly.example");

// Every paragraph, the last one included, ends with two line breaks.
QString Paragraphs(const QStringList& parts) {
    QString text;
    // A part may hold single line breaks of its own, as the headed entries do. Parts "a" and "b"
    // give "a\n\nb\n\n", which shows as two blocks with a blank line between them; an empty list
    // gives an empty text.
    for (const QString& p : parts) text += p + QStringLiteral("\n\n");
    return text;
}

// The program's icon: a small album page drawn once.
QIcon ProgramIcon() {
    // A QPixmap needs a running GUI application, so this can be called from the window's
    // constructor but must not be used to initialise a global.
    QPixmap pm(32, 32);
    // A new pixmap's content is undefined. Without this fill, the margin around the page could
    // show leftover pixels instead of being see-through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(40, 40, 90));
    p.setBrush(QColor(250, 245, 230));
    // The one-pixel outline adds one to the width and height of a rectangle. This page covers x 3
    // to 28 and y 2 to 29, which still fits the 32 by 32 pixmap.
    p.drawRect(3, 2, 25, 27);
    p.setBrush(QColor(70, 130, 180));
    // The picture on the page, covering x 7 to 24 and y 6 to 18. The first caption line below it
    // runs over the same 7 to 24, and the second stops at 20 like the end of a paragraph.
    p.drawRect(7, 6, 17, 12);
    p.setPen(QColor(40, 40, 90));
    p.drawLine(7, 22, 24, 22);
    p.drawLine(7, 25, 20, 25);
    return QIcon(pm);
}

}  // namespace

// Has no Qt parent: the widgets passed to the Explain methods serve for placing it and do not own
// it, so closing a tool does not delete this window. As a Qt::Tool window it does not keep the
// application running once the ordinary windows are closed.
frmExplain::frmExplain() : QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmExplain"));
    setWindowTitle(QStringLiteral("Explain this Function"));
    setWindowIcon(ProgramIcon());
    // The window is still hidden, so Qt holds the resize event back until it is shown. By then
    // txtExplain, which Form_Resize uses without a check, has been created.
    resize(TwipsToPixelsX(6195), TwipsToPixelsY(4425));
    txtExplain = new QPlainTextEdit(this);
    txtExplain->setObjectName(QStringLiteral("txtExplain"));
    // A scroll bar that is always present keeps the text width the same for short and long texts,
    // so the lines do not wrap differently from one explanation to the next.
    txtExplain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    font.setBold(true);
    txtExplain->setFont(font);
    txtExplain->setGeometry(0, 0, TwipsToPixelsX(6015), TwipsToPixelsY(4215));
    // A placeholder, like the window title above; Show replaces both before the window becomes
    // visible.
    txtExplain->setPlainText(QStringLiteral("Explain this Function"));
}

void frmExplain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Runs after the base handler for user resizing as well as for the resize in Show, so the text
    // box needs no separate call there.
    Form_Resize();
}

void frmExplain::Form_Resize() {
    const ui::ScreenMetrics m = ui::Screen();
    const QRect frame = frameGeometry();
    // The frame's pixels are turned into twips so that the margins below can be given in twips.
    // The outer frame is measured, so the margins have to cover the title bar and borders too.
    const int heightTwips = frame.height() * m.TwipsPerPixelY;
    const int widthTwips = frame.width() * m.TwipsPerPixelX;
    txtExplain->move(0, 0);
    // The 400 twips leave room for the title bar and borders. At 15 twips to the pixel, a frame
    // 295 pixels high is 4425 twips, and the box gets 4025 twips, about 268 pixels. At 900 twips
    // or less, which is 60 pixels, the height is left as it was, so the box cannot shrink to
    // nothing or go negative.
    if (heightTwips - 400 > 500) txtExplain->resize(txtExplain->width(), TwipsToPixelsY(heightTwips - 400));
    // Width is handled separately, so a window too low for a new height can still get a new width.
    // The limit here is 600 twips, or 40 pixels at the same scale, and the height just set is
    // kept.
    if (widthTwips - 100 > 500) txtExplain->resize(TwipsToPixelsX(widthTwips - 100), txtExplain->height());
}

// Caption and text are replaced before show(), so the window never appears with the previous
// tool's explanation. When it is already visible, the same call changes the text and moves the
// window under the new caller.
void frmExplain::Show(QWidget& parent, const QString& caption, const QString& text) {
    setWindowTitle(caption);
    txtExplain->clear();
    txtExplain->setPlainText(text);
    show();
    // Placed once shown, when the window system has given the window its frame: the outer edges
    // touch the parent's bottom edge, with the parent's left edge and outer width.
    const QRect p = parent.frameGeometry();
    // resize() sets the inner size, so the frame's own width is taken off first. For a parent 700
    // pixels wide and a frame adding 16, the inner width becomes 684 and the outer width matches
    // at 700. The height stays as the user or the constructor left it.
    resize(p.width() - (frameGeometry().width() - width()), height());
    // Top plus height is the first row below the parent, while QRect::bottom() would give the
    // parent's last row and make the two frames overlap by one pixel.
    const QPoint wanted(p.left(), p.top() + p.height());
    move(wanted);
    const QPoint off = wanted - frameGeometry().topLeft();
    // Asks once more when the frame did not land where it was wanted. There is no loop, so a
    // window system that insists on its own placement is left to have its way.
    if (!off.isNull()) move(pos() + off);
}

// Each QStringLiteral in the list is one paragraph. The quoted pieces inside it are joined by the
// compiler with nothing between them, so a piece that ends mid-sentence must carry its own
// trailing space. The "\n" after a tool's name puts the name on a line of its own, directly above
// its description.
void frmExplain::ExplainUtilities(QWidget& parent) {
    Show(parent, QStringLiteral("Explaining Utilities..."),
         Paragraphs({
             QStringLiteral(
                 "Tessaly Utilities is a companion program to Tessaly's Ravar Ovido. It contains tools to do "
                 "a number of tasks that should be fairly rare, and that don't fit well into the user "
                 "interface of the main program."),
             QStringLiteral(
                 "Each of the buttons on the main window leads to a separate tool in a separate dialog. "
                 "When you dismiss the tool dialog, the main window will reappear."),
             QStringLiteral(
                 "Here are short descriptions of the tool each button leads to. Detailed explanations of "
                 "each tool can be seen by pressing the Explain button on that tool's dialog."),
             QStringLiteral("Settings:\nThis tool allows you to change a few settings that are stored in the "
                            "database, but are not accessible from the main program."),
             QStringLiteral(
                 "Picture Locations:\nSometimes, the folders in which your original picture files are "
                 "stored change. This tool allows you to change the Tessaly database so that the pictures "
                 "are still found."),
             QStringLiteral(
                 "Diagnostics:\nIf you have a program error, this tool will collect information which "
                 "you can then send to Tessaly support, so that we can determine what the problem is, "
                 "and how to fix it."),
             QStringLiteral(
                 "Copy Pages:\nThis tool allows you to make copies of pages, within the same album, or "
                 "in another album."),
             QStringLiteral(
                 "Copy Albums:\nThis tool allows you to make copies of whole albums, within the current "
                 "database file, or in another database file."),
             QStringLiteral(
                 "Undelete Albums:\nThis tool allows you to restore albums which have been deleted using "
                 "the main program."),
             QStringLiteral(
                 "Delete Pages:\nThis tool allows you to get rid of pages in an album, or just particular "
                 "pictures or captions on a page. This can be used to fix some problems that would "
                 "otherwise make a page or album unusable."),
             QStringLiteral(
                 "Read from CD:\nThis tool allows you to import an album from a 'bundle' that has been "
                 "saved  to a CD. It is a way to move an album from one PC to another."),
             QStringLiteral(
                 "Create CD Bundle:\nThis tool  allows you to export an album, and all the original "
                 "picture filesthat it requires, to a 'bundle' in a folder on your hard drive. This "
                 "folder can then be burned to a CD, then moved to another PC."),
             QStringLiteral("Exit:\nThis quits the Tessaly Utilites program."),
         }));
}

// Holds the text for Copy Pages, in spite of the general name. The steps follow the order in which
// the user fills in the dialog, because choosing the source album is what sets the page number
// lists.
void frmExplain::ExplainTools(QWidget& parent) {
    Show(
        parent, QStringLiteral("Explaining Copy Pages..."),
        Paragraphs({
            QStringLiteral(
                "This tool makes one or more copies of a single page, or of a range of pages, either in "
                "the same album or in another album. Only the main Tessaly database file is used by "
                "this tool."),
            QStringLiteral(
                "First choose the source album from the list near the top of the dialog. This will set "
                "the 'from'  and 'to' page number drop downs to contain the number of pages in the "
                "selected album."),
            QStringLiteral(
                "Then choose the first and last page of the range to copy. If you want to make more "
                "than one copy, type in the number you want in the slot to the right of the page number "
                "drop downs."),
            QStringLiteral(
                "Choose the album the copies go to from the lower list. By default, the copies will be "
                "placed at the end of the album. If you want to insert them after an earlier page, then "
                "select that page from the page number drop down to the right of the destination "
                "album."),
            QStringLiteral("Finally, press the 'Press here to Copy the Pages' button. That will do the job."),
        }));
}

// The doubled backslashes in the sample folders are C++ escapes; the user sees C:\Pictures and
// D:\DigitalPics. The warning to move the pictures first belongs early in the text, ahead of the
// steps that change the database.
void frmExplain::ExplainLocations(QWidget& parent) {
    Show(parent, QStringLiteral("Explaining Picture Locations..."),
         Paragraphs({
             QStringLiteral(
                 "This tool changes the folders where your picture files are found. Tessaly's Ravar Ovido "
                 "does does not make copies of these original picture files, but just stores the file "
                 "names and folders where they are found in the database. If you move your pictures to "
                 "a new computer or a new hard drive, this tool re-locates all of them at once."),
             QStringLiteral(
                 "You pick a starting pattern, the old location, and a replacement pattern, the new "
                 "location. Do not try to do this until your pictures are in their new locations."),
             QStringLiteral(
                 "There  is a list box showing all the folders that contain picture files in your Tessaly "
                 "database. Clicking a folder puts it in the slot below the list. However, you may want "
                 "to change all sub-folders of C:\\Pictures to be sub-folders of D:\\DigitalPics. In "
                 "this case, you can trim the source pattern down by pressing the '<' button above it. "
                 "If you trim too much, you can press the '>' button to restore the next sub-folder."),
             QStringLiteral(
                 "To select the destination path, press the 'Find new Pattern' button. This will summon a "
                 "file open dialog. Navigate to the folder you wish to use as the replacement pattern, and "
                 "select any file in that folder. Then the new folder should appear in the slot."),
             QStringLiteral(
                 "When both the old and new patterns are correct, press the 'Do the Replacements' button, "
                 "and all the file locations in the Tessaly database will be changed accordingly."),
         }));
}

// The advice to burn the whole folder matters to the import: frmCDIn works out where the pictures
// lie from the path of the database file the user picks, so the file and its pictures must stay
// together.
void frmExplain::ExplainCreateBundle(QWidget& parent) {
    Show(parent, QStringLiteral("Explaining Create CD Bundle..."),
         Paragraphs({
             QStringLiteral(
                 "This tool allows you to create a folder containing a special Tessaly database file, as "
                 "well as all the picture files which are used in one particular album. It does not write "
                 "a CD itself: you burn the folder, a 'CD Bundle', with your CD writer's own program. The "
                 "complementary tool,  'Read from CD', can then be used to get this album back into the "
                 "main Tessaly database, on another PC, or at another time, possibly after a disk "
                 "crash."),
             QStringLiteral(
                 "Select the album and press the 'Press here to Create the CD Export Bundle' button. This "
                 "will first check whether all the picture files in the album are in place where they "
                 "should be. If some are missing you are told so: 'OK' goes ahead without them, 'Cancel' "
                 "stops so that you can put them back first. The  details of the missing files will be "
                 "found in the text box at the bottom of this dialog."),
             QStringLiteral(
                 "After the operaton is complete, the name of the special database file will appear to "
                 "the right of the words 'Destination MDB File' on the dialog. Write that file's folder "
                 "and everything in it to a CD. You can put as many of these 'Bundles' on a CD as there "
                 "is space for."),
         }));
}

// Opened from frmCDIn's Explain button. The last paragraph reflects the import, which passes the
// bundle's picture folder to TYCopyAlbum: the album depends on the CD or folder it was imported
// from, and the text has to change if that does.
void frmExplain::ExplainImportBundle(QWidget& parent) {
    Show(parent, QStringLiteral("Explaining Read from CD..."),
         Paragraphs({
             QStringLiteral(
                 "This tool is a complement to the 'Create CD Bundle' tool. It brings the album of a "
                 "bundle into the database on another computer, for instance at friends, relatives or a "
                 "copy shop that prints it. Of course, the PC you restore onto must have Tessaly's Ravar "
                 "Ovido installed."),
             QStringLiteral(
                 "Press the 'Find' button. This will bring up a file open dialog. Select the bundle's "
                 "special database file on the CD, then press the 'Import' button; the rest is "
                 "automatic."),
             QStringLiteral(
                 "When the process is complete, the bundled album will be contained in the main Tessaly "
                 "database on the target PC, and the pictures will be looked for where they sit, on the "
                 "CD."),
         }));
}

// Says what an empty list means, so that a user with no deleted albums does not take it for a
// failure.
void frmExplain::ExplainUnDelAlbum(QWidget& parent) {
    Show(parent, QStringLiteral("Explaining UnDelete Albums..."),
         Paragraphs({
             QStringLiteral(
                 "This tool allows you to restore albums that have been deleted by using the Album Tab of "
                 "the main program, or by using another part of this Utilities program. This can be done "
                 "because deleted albums are not actually removed from the database, but just re-named, "
                 "and marked as deleted, so that they won't show up in album lists. Only the main "
                 "Tessaly database file is used by this tool."),
             QStringLiteral(
                 "The list box below the database file name will contain a list of all deleted albums. If "
                 "it is empty, no albums have been deleted. Select one or more of them and press the "
                 "'UnDelete Selected Albums' button."),
         }));
}

// The database name, the export folder and the button captions are plain text here and are not
// read from the program, so renaming one of them means editing this method too. The two ways to
// finish, into an existing file or into a new one, are kept in separate paragraphs to match the
// two buttons.
void frmExplain::ExplainCopyAlbum(QWidget& parent) {
    Show(parent, QStringLiteral("Explaining Copy Albums..."),
         Paragraphs({
             QStringLiteral(
                 "This tool copies one album. The new copy can be put in the same database file as the "
                 "original, or it can be put in a different Tessaly database file. By making several "
                 "copies you can build a database with any combination of albums."),
             QStringLiteral(
                 "The large text box near the top holds the folder and file name of the source database. "
                 "This starts out as the normal Tessaly database, TYPhotoAlbum.mdb, in the folder where "
                 "our main program and utilities are installed. The 'Find' button beside it picks "
                 "another database."),
             QStringLiteral(
                 "A drop down list of the albums contained in the source database appears right below "
                 "this text box. Select the album to copy from it."),
             QStringLiteral(
                 "Then choose the destination database: the 'Use Source as Destination' button copies "
                 "within the same database, and the 'Find' button to the right of the 'Destination MDB' "
                 "slot opens any other database file."),
             QStringLiteral(
                 "The Destination Album name is made up automatically, in such a way that it will not "
                 "duplicate the name of any existing album in the destination database file. There are 2 "
                 "buttons at the bottom of the dialog. Each one will cause an Album copy to be done."),
             QStringLiteral(
                 "If you have selected a destination database file, then just press the 'Press here to "
                 "use the MDBs listed above' button."),
             QStringLiteral(
                 "You can create a new Tessaly database file, and copy the source album into that empty "
                 "database by pressing the other button 'Press here to export the album to a new MDB'. "
                 "You can then copy further albums into that file. The result will appear in the "
                 "'ExportDB' folder, under the  Tessaly program folder. The filename will be based on  "
                 "the date you create the file."),
         }));
}

// The first paragraph gives the same description as the Settings entry in ExplainUtilities, so the
// two should be changed together. The 150 DPI default is fixed wording and does not follow the
// stored setting.
void frmExplain::ExplainSettings(QWidget& parent) {
    Show(parent, QStringLiteral("Explaining Settings..."),
         Paragraphs({
             QStringLiteral(
                 "This tool allows you to change a few settings that are stored in the database, but are "
                 "not accessible from the main program."),
             QStringLiteral(
                 "Album Starting Page:\nEach album has a starting page, which is remembered from your "
                 "last session. Sometimes, this page can become damaged in such a way that the main "
                 "program will fail when it tries to open the page. Changing the starting page lets the "
                 "album open again. The upper part of the Settings dialog allows you to do this task. "
                 "Select the album, then the new starting page number."),
             QStringLiteral(
                 "Starting Album:\nThe main program remembers the album you last worked on and opens that "
                 "when you start, so that you can pick up where you left off. You can choose another "
                 "album from the list in the middle of the dialog. You can also use this section of the "
                 "dialog to delete an album. This has the same effect as using the Delete button on the "
                 "album tab of the main program."),
             QStringLiteral(
                 "Virtual Print Resolution:\nFor some, few printers, there is a problem with printing "
                 "pictures that have been cropped using shapes other than rectangle. The main program "
                 "then offers 'Virtual Print Rendering': the page is rendered into a bitmap in memory, "
                 "and that image is sent to the printer. The higher the resolution of that memory image, "
                 "the better will be the quality of the print. However, using very high resolution can be "
                 "extremely slow, and can even cause some systems to crash. We have set the default "
                 "resolution to 150 dots per inch (DPI), because that seems safe on most PCs. Type a "
                 "higher setting into the text box near the bottom of the dialog."),
         }));
}

// Holds the text for Delete Pages; like ExplainTools, its name differs from the tool's caption. It
// also separates this tool from Settings, which can move the starting page away from a bad page
// but leaves that page in the album.
void frmExplain::ExplainRepairs(QWidget& parent) {
    Show(parent, QStringLiteral("Explaining Delete Pages..."),
         Paragraphs({
             QStringLiteral(
                 "Sometimes, an album can become 'stuck' because there is some problem with a particular "
                 "page that causes an error whenever the page is loaded. The 'Settings' tool can move the "
                 "starting page away from it, but the bad page will still fail when you reach it later. "
                 "This tool will allow you to delete any page of any album in the main Tessaly database "
                 "file. You can also delete specific page elements (pictures and captions) from a page, "
                 "which may be enough to cure some problems."),
             QStringLiteral(
                 "Select the album, then the number of the bad page. The startup page is marked with an "
                 "asterisk (*) for your convenience."),
             QStringLiteral("To delete the whole page, simply press the 'Delete Selected Page' button."),
             QStringLiteral(
                 "The list box below the page number will contain one line for each page element. The "
                 "'Show Details' check box near the bottom shows the file name and location of every "
                 "picture and the text of every caption. Select the elements to remove and press the "
                 "'Delete Selected Page Elements' button."),
         }));
}

// The first and last paragraphs are built from three strings joined with +, and each still counts
// as one entry of the list. The text relies on frmDiagnostics for the word 'Finished', which
// cmdRun_Click shows at the end of a good run, and for the silent copy: cmdCopy_Click shows no
// message and just beeps when the results are empty.
void frmExplain::ExplainDiagnostics(QWidget& parent) {
    Show(parent, QStringLiteral("Explaining Diagnostics..."),
         Paragraphs({
             QStringLiteral(
                 "This tool will gather together various pieces of information about your Tessaly "
                 "installation. You may read the results, but they are meant to be sent to us at ") +
                 kSupport + QStringLiteral("."),
             QStringLiteral(
                 "If you have a problem with the main program, you can get the information you need to "
                 "report to us by pressing the 'Run the Test' button. You will see folder names appear "
                 "in the status bar at the bottom of the dialog, as your hard drives are searched for "
                 "Tessaly files. Results will appear in the text box in the middle of the dialog."),
             QStringLiteral(
                 "When the job is finished, you will see 'Finished' in the status bar at the bottom of the "
                 "dialog. Then press the other button to copy the results to the clipboard. Nothing "
                 "visible will happen when you click this button. Then write a new e-mail to ") +
                 kSupport + QStringLiteral(", paste the results into it and send it."),
         }));
}
