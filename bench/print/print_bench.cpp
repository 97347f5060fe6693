// Printing ten Letter pages of eight 24-megapixel photos to the PDF printer, against ImageMagick
// laying the same 80 pictures out at the same sizes into a ten-page PDF.
//
// print_bench WORKDIR MASTERDB [RUNS [PAGES]]: writes the 80 photo-like 6000 x 4000 JPEGs and an album of
// ten pages (the page bench's layout on every page, each page with photos of its own) in WORKDIR,
// then RUNS times (3 by default), alternately:
//   - ours: the print loop the printing panel runs (modPrinting::DoPrint over pages 1 to 10, one
//     copy) on the PDF printer, the album loaded afresh with no picture in memory; every page is a
//     print job and a PDF file of its own;
//   - ImageMagick: each page's eight photos decoded and resized to the size in printer pixels the
//     print gives them, written as JPEGs of the quality and chroma subsampling the PDF printer
//     writes photos with, and the eighty laid out at the print's places on ten Letter pages of
//     one PDF. ImageMagick places one picture per PDF page, and its security policy (Debian's
//     default) refuses the PDF writer: the PDF is laid out here around ImageMagick's JPEGs as its
//     own PDF writer does (each JPEG one DCT-coded picture, put in undecoded).
//   - img2pdf (for reference, when installed): the 80 photos wrapped undecoded into a PDF, what
//     writing the pictures costs without any decoding.
// Every PDF is checked with pdfinfo: ten Letter pages in all.
//
// PAGES (10 by default) prints fewer pages for a quick look (a profile of one page).
//
// Prints the medians and ends with "worst ratio R": the print over ImageMagick.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/PageBenchAlbum.h"
#include "platform/common/ProgramError.h"
#include "platform/typrint/TYPrint.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "src/controls/SkinnedButtons.h"
#include "src/controls/frmProgress.h"
#include "src/document/clsUnit.h"
#include "src/printing/modPrinting.h"
#include "tests/support/DocumentStandIns.h"

namespace {

using namespace bench::page;
using bench::Clock;
using bench::Seconds;

int kPages = 10;
// What the PDF printer writes a photo with (Qt's PDF engine: JPEG of quality 94, libjpeg's
// default 2 x 2 chroma subsampling).
constexpr int kJpegQuality = 94;
constexpr double kLetterWPt = 612, kLetterHPt = 792;

// One photo as the print places it: its file, its size in printer pixels and its place on the
// paper in points from the top-left corner.
struct Placed {
    std::string photo;
    int w = 0, h = 0;
    double leftPt = 0, topPt = 0, widthPt = 0, heightPt = 0;
};

// The places of MakeAlbum's photos, in printer pixels as the picture clip rounds them.
std::vector<Placed> Placements(const std::vector<std::string>& names, const std::string& dir, double dpi) {
    std::vector<Placed> out;
    const double cellW = kPrintW / 2, cellH = kPrintH / 4;
    const double width = 3.6 * 1440, height = width * kPhotoH / kPhotoW;
    const double pixPerTwip = dpi / 1440;
    for (size_t n = 0; n < names.size(); ++n) {
        const int i = int(n % kPhotos), col = i % 2, row = i / 2;
        Placed p;
        p.photo = dir + "/" + names[n];
        p.w = int(std::lrint(pixPerTwip * width));
        p.h = int(std::lrint(pixPerTwip * height));
        p.leftPt = (kMargin + col * cellW + (cellW - width) / 2) / 20;
        p.topPt = (kMargin + row * cellH + (cellH - height) / 2) / 20;
        p.widthPt = width / 20;
        p.heightPt = height / 20;
        out.push_back(p);
    }
    return out;
}

// A PDF of pages of JPEG pictures, each put in as it is (DCTDecode) at its place. False when a
// file cannot be read or written.
bool WriteJpegPdf(const QString& path, const std::vector<std::vector<std::pair<Placed, QString>>>& pages) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    std::vector<qint64> offsets(1, 0);
    auto begin = [&](int object) {
        if (int(offsets.size()) <= object) offsets.resize(size_t(object) + 1);
        offsets[size_t(object)] = out.pos();
        out.write(QByteArray::number(object) + " 0 obj\n");
    };
    out.write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    int next = 3;
    QByteArray kids;
    for (const auto& page : pages) {
        const int pageObject = next++, contentObject = next++;
        kids += QByteArray::number(pageObject) + " 0 R ";
        QByteArray content, resources;
        std::vector<int> imageObjects;
        for (const auto& [place, jpeg] : page) {
            QFile f(jpeg);
            if (!f.open(QIODevice::ReadOnly)) return false;
            const QByteArray bytes = f.readAll();
            const int image = next++;
            imageObjects.push_back(image);
            begin(image);
            out.write("<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(place.w) +
                      " /Height " + QByteArray::number(place.h) +
                      " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
                      QByteArray::number(bytes.size()) + " >>\nstream\n");
            out.write(bytes);
            out.write("\nendstream\nendobj\n");
            resources += "/Im" + QByteArray::number(image) + " " + QByteArray::number(image) + " 0 R ";
            content += "q " + QByteArray::number(place.widthPt, 'f', 3) + " 0 0 " +
                       QByteArray::number(place.heightPt, 'f', 3) + " " +
                       QByteArray::number(place.leftPt, 'f', 3) + " " +
                       QByteArray::number(kLetterHPt - place.topPt - place.heightPt, 'f', 3) + " cm /Im" +
                       QByteArray::number(image) + " Do Q\n";
        }
        begin(contentObject);
        out.write("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
                  "endstream\nendobj\n");
        begin(pageObject);
        out.write("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                  QByteArray::number(contentObject) + " 0 R /Resources << /XObject << " + resources +
                  ">> >> >>\nendobj\n");
    }
    begin(1);
    out.write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    begin(2);
    out.write("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(qsizetype(pages.size())) +
              " >>\nendobj\n");
    const qint64 xref = out.pos();
    out.write("xref\n0 " + QByteArray::number(qsizetype(offsets.size())) + "\n0000000000 65535 f \n");
    for (size_t i = 1; i < offsets.size(); ++i)
        out.write(QByteArray::number(offsets[i]).rightJustified(10, '0') + " 00000 n \n");
    out.write("trailer\n<< /Size " + QByteArray::number(qsizetype(offsets.size())) +
              " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
    return out.error() == QFileDevice::NoError;
}

// The page count and page size (points) of a PDF through pdfinfo; false when it cannot be read
// or its pages differ in size.
bool PdfPages(const QString& path, int& pages, double& widthPt, double& heightPt) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {QStringLiteral("-l"), QStringLiteral("-1"), path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return false;
    const QString text = QString::fromLocal8Bit(p.readAllStandardOutput());
    const auto count =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(text);
    if (!count.hasMatch()) return false;
    pages = count.captured(1).toInt();
    widthPt = heightPt = -1;
    auto sizes = QRegularExpression(QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                    QRegularExpression::MultilineOption)
                     .globalMatch(text);
    int seen = 0;
    while (sizes.hasNext()) {
        const auto m = sizes.next();
        const double w = m.captured(1).toDouble(), h = m.captured(2).toDouble();
        if (seen++ && (std::abs(w - widthPt) > 0.5 || std::abs(h - heightPt) > 0.5)) return false;
        widthPt = w;
        heightPt = h;
    }
    return seen == pages;
}

// The files of one output: ten Letter pages in all. False (with a message) otherwise.
bool CheckPdfs(const char* who, const QStringList& files, int expectedPages) {
    int total = 0;
    for (const QString& f : files) {
        int pages = 0;
        double w = 0, h = 0;
        if (!PdfPages(f, pages, w, h)) {
            std::fprintf(stderr, "%s: pdfinfo cannot read %s\n", who, f.toLocal8Bit().constData());
            return false;
        }
        if (std::abs(w - kLetterWPt) > 0.5 || std::abs(h - kLetterHPt) > 0.5) {
            std::fprintf(stderr, "%s: %s has pages of %.1f x %.1f pt, not Letter\n", who,
                         f.toLocal8Bit().constData(), w, h);
            return false;
        }
        total += pages;
    }
    if (total != expectedPages) {
        std::fprintf(stderr, "%s: %d pages in %d files, not %d\n", who, total, int(files.size()),
                     expectedPages);
        return false;
    }
    return true;
}

qint64 TotalSize(const QStringList& files) {
    qint64 size = 0;
    for (const QString& f : files) size += QFileInfo(f).size();
    return size;
}

QStringList PdfsIn(const QString& folder) {
    QStringList files;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        files << folder + QLatin1Char('/') + name;
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: print_bench WORKDIR MASTERDB [RUNS [PAGES]]\n");
        return 2;
    }
    QApplication app(argc, argv);
    const std::string dir = argv[1];
    const QString qdir = QString::fromStdString(dir);
    const QString master = QString::fromLocal8Bit(argv[2]);
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    if (argc > 4) kPages = std::clamp(std::atoi(argv[4]), 1, 10);
    // The PDF printer takes Letter paper from a US locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // No message box may wait for an answer: any message the print shows is recorded and ends
    // the bench, and so does an end of the program (its error report is in the folder's log).
    ui::ScriptedMessages messages;
    ui::SetProcessEndFunction(ui::ThrowingProcessEnd());
    const auto showMessages = [&messages] {
        for (const ui::MessageRecord& m : messages.Shown())
            std::fprintf(stderr, "message \"%s\": %s\n", m.Title.toLocal8Bit().constData(),
                         m.Text.toLocal8Bit().constData());
    };

    std::vector<std::string> names, paths;
    if (!MakePhotos(dir, names, paths, kPages)) return 1;
    auto database = bench::OpenWorkDatabase(dir, master);
    if (!database) return 1;
    OpenCursors(*database);
    document::HostStandIns host;
    document::PageStandIns pageStandIns;
    document::StandInStore store(database.get());
    core::ScopedInstall<document::AlbumStore> storeInstalled(document::StoreSeat(), store);
    Settings::UniqueInfo = std::make_unique<clsUniqueInfo>();
    Settings::UniqueInfo->Load(1);
    document::CurrentUnit = std::make_unique<clsUnit>();
    document::CurrentUnit->Load(Settings::UniqueInfo->UnitID());
    typrint::SetPdfOutputFolder(qdir + QStringLiteral("/pdf"));
    Printer::NewPrinterInfo();
    Printer::SetTYPrinter(std::make_unique<clsTYPrinter>());
    if (!Printer::TYPrinter().ReadyPrinter(nullptr, QString::fromLatin1(typrint::PdfPrinterName),
                                           QString::fromLatin1(typrint::PdfDriverName))) {
        std::fprintf(stderr, "the PDF printer cannot be readied\n");
        return 1;
    }
    Printer::NewImageSizer().SetImageDimensions();
    controls::RegisterSkinnedButtons();
    controls::RegisterProgressWindow();
    modPrinting::ResetPrinting();
    modPrinting::InstallPrintingHooks();
    const int32_t albumID = MakeAlbum(names, dir, kPages);
    // What the program's shut-down releases, before the database closes: every way out goes
    // through here once the document layer stands.
    const auto finish = [](int code) {
        document::CurrentAlbum.reset();
        controls::UnloadProgressWindow();
        Printer::ReleaseTYPrinter();
        document::CurrentUnit.reset();
        Settings::UniqueInfo.reset();
        return code;
    };

    const double dpi = Printer::PrinterInfo().PixPerInchX(true);
    std::vector<std::string> all;
    for (const auto& n : names) all.push_back(dir + "/" + n);
    const std::vector<Placed> placed = Placements(names, dir, dpi);
    const bool haveImg2pdf = !QStandardPaths::findExecutable(QStringLiteral("img2pdf")).isEmpty();

    std::vector<double> ours, magick, img2pdf;
    qint64 oursBytes = 0, magickBytes = 0;
    try {
        for (int r = 0; r < runs; ++r) {
            // Ours: the print loop, as the printing panel's print button runs it.
            const QString pdfFolder = qdir + QStringLiteral("/pdf%1").arg(r);
            QDir().mkpath(pdfFolder);
            typrint::SetPdfOutputFolder(pdfFolder);
            auto t0 = Clock::now();
            document::CurrentAlbum = std::make_unique<clsAlbum>();
            document::CurrentAlbum->Load(albumID);
            modPrinting::DoPrint(1, kPages, 1);
            document::CurrentAlbum.reset();
            ours.push_back(Seconds(t0));
            // The run ends with its notice of where the PDF printer put the pages; any other
            // message fails the benchmark.
            bool onlyTheNotice = true;
            for (const ui::MessageRecord& m : messages.Shown())
                if (!m.Text.contains(QStringLiteral("were saved as PDF files in the folder")))
                    onlyTheNotice = false;
            if (onlyTheNotice) messages.Clear();
            if (!messages.Shown().empty()) {
                showMessages();
                return finish(1);
            }
            const QStringList printed = PdfsIn(pdfFolder);
            if (!CheckPdfs("print", printed, kPages)) return finish(1);
            oursBytes = TotalSize(printed);
            QDir(pdfFolder).removeRecursively();

            // ImageMagick: each page's photos decoded, resized to their printed size and written as
            // JPEGs, then laid out on ten pages of one PDF.
            const QString jpegFolder = qdir + QStringLiteral("/magick%1").arg(r);
            QDir().mkpath(jpegFolder);
            t0 = Clock::now();
            std::vector<std::vector<std::pair<Placed, QString>>> pages(kPages);
            for (int p = 0; p < kPages; ++p) {
                // One convert per page: each photo read, resized and written in turn (the last
                // one as the command's output), so that only one is in memory at a time.
                std::vector<std::string> cmd = {"/usr/bin/convert", "-quality", std::to_string(kJpegQuality),
                                                "-sampling-factor", "2x2"};
                for (int i = 0; i < kPhotos; ++i) {
                    const Placed& pl = placed[size_t(p * kPhotos + i)];
                    const QString out = jpegFolder + QStringLiteral("/p%1-%2.jpg").arg(p).arg(i);
                    const std::string size = std::to_string(pl.w) + "x" + std::to_string(pl.h) + "!";
                    if (i + 1 < kPhotos)
                        cmd.insert(cmd.end(), {"(", pl.photo, "-resize", size, "-write", out.toStdString(),
                                               "+delete", ")"});
                    else
                        cmd.insert(cmd.end(), {pl.photo, "-resize", size, out.toStdString()});
                    pages[size_t(p)].push_back({pl, out});
                }
                if (bench::SpawnSeconds(cmd) < 0) {
                    std::fprintf(stderr, "convert failed on page %d\n", p + 1);
                    return finish(1);
                }
            }
            const QString magickPdf = jpegFolder + QStringLiteral("/album.pdf");
            if (!WriteJpegPdf(magickPdf, pages)) {
                std::fprintf(stderr, "could not write %s\n", magickPdf.toLocal8Bit().constData());
                return finish(1);
            }
            magick.push_back(Seconds(t0));
            if (!CheckPdfs("ImageMagick", {magickPdf}, kPages)) return finish(1);
            magickBytes = QFileInfo(magickPdf).size();
            QDir(jpegFolder).removeRecursively();

            // For reference: the photos put into a PDF without decoding them.
            if (haveImg2pdf) {
                const std::string out = dir + "/img2pdf.pdf";
                std::vector<std::string> cmd = {"img2pdf", "-o", out};
                cmd.insert(cmd.end(), all.begin(), all.end());
                const double s = bench::SpawnSeconds(cmd);
                if (s < 0) {
                    std::fprintf(stderr, "img2pdf failed\n");
                    return finish(1);
                }
                img2pdf.push_back(s);
                QFile::remove(QString::fromStdString(out));
            }
        }
    } catch (const ProgramError& e) {
        std::fprintf(stderr, "the print failed: %s\n", e.Description.toLocal8Bit().constData());
        return finish(1);
    } catch (const ui::ProcessEnded&) {
        std::fprintf(stderr, "the program ended during the print\n");
        showMessages();
        return finish(1);
    }

    const auto s = [](const std::vector<double>& v) { return bench::Median(v); };
    std::printf("\n%-64s %10s\n", "median of runs", "s");
    const std::string pages = std::to_string(kPages), photos = std::to_string(kPages * kPhotos);
    const auto line = [](const std::string& what, double seconds) {
        std::printf("%-64s %10.2f\n", what.c_str(), seconds);
    };
    line("print of " + pages + " pages to the PDF printer (load, render, write)", s(ours));
    line("ImageMagick: " + photos + " photos resized, laid out in a " + pages + "-page PDF", s(magick));
    if (haveImg2pdf)
        line("img2pdf: the " + photos + " photos undecoded (for reference)", s(img2pdf));
    else
        std::printf("%-64s %10s\n", "img2pdf: not installed (apt package img2pdf)", "-");
    std::printf(
        "\nruns %d, printer %.0f dpi, photos placed at %dx%d pixels, PDFs %.1f MB (print) and %.1f MB "
        "(ImageMagick)\n",
        runs, dpi, placed.front().w, placed.front().h, double(oursBytes) / 1e6, double(magickBytes) / 1e6);
    std::printf("\nworst ratio %.2f\n", s(ours) / s(magick));
    return finish(0);
}
