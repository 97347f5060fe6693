// A real printer queue whose unprintable strips differ on every side: a private print server
// (its own socket and folders, started and stopped by the test) with one queue described by a
// small PPD. Turned to landscape, the printer's offsets and printable size trade places as the
// turned paper's do; on a printer with equal strips (the PDF printer) a mix-up would not show.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <cstdlib>

#include "platform/gdi/GdiPrinter.h"
#include "platform/typrint/TYPrint.h"
#include "support/ShortFolder.h"
#include "support/ToolsNeeded.h"

namespace {

// Letter, 612 x 792 points; imageable area from (18, 54) to (576, 720): 18 points at the left,
// 36 at the right, 72 at the top, 54 at the bottom.
constexpr double kLeft = 18, kRight = 36, kTop = 72, kBottom = 54, kPaperW = 612, kPaperH = 792;

constexpr const char* kPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "UNEVEN.PPD"
*Manufacturer: "Test"
*Product: "(Uneven)"
*ModelName: "Uneven Margins"
*ShortNickName: "Uneven Margins"
*NickName: "Uneven Margins"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: Letter
*PageRegion Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea Letter/Letter: "18 54 576 720"
*DefaultPaperDimension: Letter
*PaperDimension Letter/Letter: "612 792"
*DefaultResolution: 600dpi
)PPD";

bool Write(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Runs a command of the print system's client; true when it succeeds.
bool Client(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class PrivatePrintServer {
public:
    // Empty when the server runs with the queue "Uneven"; else why not.
    QString Start() {
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/sbin"});
        const QString lpadmin =
            QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {"/usr/sbin", "/sbin"});
        if (cupsd.isEmpty() || lpadmin.isEmpty()) return QStringLiteral("cupsd or lpadmin is not installed");
        if (!dir_.isValid()) return QStringLiteral("no temporary folder");
        const QString d = dir_.path();
        for (const char* sub : {"root", "spool", "cache", "state", "log"})
            QDir(d).mkpath(QString::fromLatin1(sub));
        socket_ = d + QStringLiteral("/cups.sock");
        const QByteArray conf = "Listen " + socket_.toUtf8() +
                                "\nLogLevel warn\n<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                "<Location /admin>\nOrder allow,deny\nAllow all\n</Location>\n"
                                "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n";
        const QByteArray files = "ServerRoot " + d.toUtf8() + "/root\nRequestRoot " + d.toUtf8() +
                                 "/spool\nCacheDir " + d.toUtf8() + "/cache\nStateDir " + d.toUtf8() +
                                 "/state\nErrorLog " + d.toUtf8() + "/log/error_log\nAccessLog " +
                                 d.toUtf8() + "/log/access_log\nPageLog " + d.toUtf8() +
                                 "/log/page_log\nFileDevice Yes\n";
        if (!Write(d + QStringLiteral("/cupsd.conf"), conf) ||
            !Write(d + QStringLiteral("/root/cupsd.conf"), conf) ||
            !Write(d + QStringLiteral("/cups-files.conf"), files) ||
            !Write(d + QStringLiteral("/Uneven.ppd"), kPpd))
            return QStringLiteral("cannot write the server's files");
        server_.setProgram(cupsd);
        server_.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/cupsd.conf"),
                              QStringLiteral("-s"), d + QStringLiteral("/cups-files.conf")});
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start();
        if (!server_.waitForStarted(10000)) return QStringLiteral("cupsd did not start");
        qputenv("CUPS_SERVER", socket_.toUtf8());
        bool up = false;
        for (int i = 0; i < 100 && !up; ++i) {
            up = Client(QStringLiteral("lpstat"), {QStringLiteral("-r")}) && QFile::exists(socket_);
            if (!up) QThread::msleep(50);
        }
        if (!up) return QStringLiteral("cupsd does not answer: ") + QString::fromUtf8(server_.readAll());
        if (!Client(lpadmin, {QStringLiteral("-p"), QStringLiteral("Uneven"), QStringLiteral("-E"),
                              QStringLiteral("-v"), QStringLiteral("file:///dev/null"), QStringLiteral("-P"),
                              d + QStringLiteral("/Uneven.ppd")}))
            return QStringLiteral("lpadmin could not add the queue");
        // The client library keeps the server it first used: point it at ours.
        if (void* cups = dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD)) {
            using SetServer = void (*)(const char*);
            if (auto set = reinterpret_cast<SetServer>(dlsym(cups, "cupsSetServer"))) set(nullptr);
            dlclose(cups);
        }
        return {};
    }
    ~PrivatePrintServer() {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000)) server_.kill();
            server_.waitForFinished(5000);
        }
        qunsetenv("CUPS_SERVER");
    }

private:
    // Holds the socket: its path must fit a socket address, however long TMPDIR is.
    QTemporaryDir dir_{
        testsupport::SocketFolderTemplate(QStringLiteral("cups"), QStringLiteral("cups.sock"))};
    QString socket_;
    QProcess server_;
};

struct Caps {
    int dpiX, dpiY, offsetX, offsetY, horz, vert, paperW, paperH;
};

Caps Read(gdi::HDC dc) {
    using namespace gdi;
    return {GetDeviceCaps(dc, LOGPIXELSX),      GetDeviceCaps(dc, LOGPIXELSY),
            GetDeviceCaps(dc, PHYSICALOFFSETX), GetDeviceCaps(dc, PHYSICALOFFSETY),
            GetDeviceCaps(dc, HORZRES),         GetDeviceCaps(dc, VERTRES),
            GetDeviceCaps(dc, PHYSICALWIDTH),   GetDeviceCaps(dc, PHYSICALHEIGHT)};
}

int Dots(double points, int dpi) { return int(std::lrint(points / 72.0 * dpi)); }

}  // namespace

TEST(LandscapeMargins, ThePrintersOffsetsAndPrintableSizeTradePlacesWhenThePaperIsTurned) {
    TY_NEEDS_TOOLS(QStringLiteral("cupsd"), QStringLiteral("lpadmin"));
    PrivatePrintServer server;
    const QString why = server.Start();
    if (!why.isEmpty()) {
        testsupport::CannotRun("no private print system: " + why.toStdString(), __FILE__, __LINE__);
        return;
    }
    ASSERT_NE(typrint::TYReadyPrinter(nullptr, QStringLiteral("Uneven"), QStringLiteral("Uneven Margins"),
                                      QString()),
              0);
    gdi::HDC dc = typrint::TYPrinterDC();
    ASSERT_NE(dc, nullptr);

    typrint::TYSetPortrait();
    const Caps p = Read(dc);
    ASSERT_GT(p.dpiX, 0);
    const int dpi = p.dpiX;
    EXPECT_EQ(p.paperW, Dots(kPaperW, dpi));
    EXPECT_EQ(p.paperH, Dots(kPaperH, dpi));
    EXPECT_EQ(p.offsetX, Dots(kLeft, dpi));
    EXPECT_EQ(p.offsetY, Dots(kTop, dpi));
    EXPECT_NEAR(p.horz, Dots(kPaperW - kLeft - kRight, dpi), 1);
    EXPECT_NEAR(p.vert, Dots(kPaperH - kTop - kBottom, dpi), 1);

    // The portrait page's top strip is the landscape page's left one, its left strip the top one.
    typrint::TYSetLandscape();
    const Caps l = Read(dc);
    EXPECT_EQ(l.offsetX, p.offsetY);
    EXPECT_EQ(l.offsetY, p.offsetX);
    EXPECT_EQ(l.horz, p.vert);
    EXPECT_EQ(l.vert, p.horz);
    EXPECT_EQ(l.paperW, p.paperH);
    EXPECT_EQ(l.paperH, p.paperW);
    EXPECT_EQ(l.dpiX, p.dpiY);
    EXPECT_EQ(l.dpiY, p.dpiX);

    // And back: portrait answers as before.
    typrint::TYSetPortrait();
    const Caps again = Read(dc);
    EXPECT_EQ(again.offsetX, p.offsetX);
    EXPECT_EQ(again.offsetY, p.offsetY);
    EXPECT_EQ(again.horz, p.horz);
    typrint::TYReleasePrinter();
}
