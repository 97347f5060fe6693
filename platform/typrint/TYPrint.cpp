// The printer library over QPrinter and QPrinterInfo.

#include "platform/typrint/TYPrint.h"

#include <cups/cups.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "platform/common/WholeCharacters.h"
#include "platform/common/WholeFile.h"
#include "platform/common/WriteFailures.h"

namespace typrint {

namespace {

constexpr const char* SettingsHeader = "TYPrint settings 1";

// The readied printer: the QPrinter, what it was readied as, and the device context on it.
class Readied final : public gdi::PrintDevice {
public:
    std::unique_ptr<QPrinter> printer;
    QString deviceName;
    QString driverName;
    QString settingsPath;
    bool isPdf = false;
    QPrinterInfo info;  // null for the PDF printer
    QPointer<QWidget> parent;
    std::unique_ptr<gdi::DeviceContext> dc;
    // The unprintable strips of the portrait page, in points, read when the printer was last
    // put in portrait orientation (Qt keeps a layout's minimum margins as they were computed).
    QMarginsF portraitMargins;

    // The running job: written as a PDF file (the PDF printer's own file, or a spool file that
    // goes to the CUPS queue when the job ends) under a temporary name, and put under its own
    // only once every byte of it is proved on the disk: Qt's PDF writer says nothing of a write
    // that a full disk cut short.
    std::unique_ptr<common::WholeFile> jobFile;
    // The spool file's own name, held (an empty file) from the job's start to its end, when it
    // goes with whatever took the name.
    struct SpoolName {
        QString path;
        ~SpoolName() { ::unlink(QFile::encodeName(path).constData()); }
    };
    std::unique_ptr<SpoolName> spoolName;
    // A file the job was told to write to is replaced; the PDF printer's own file takes a name
    // that was free and replaces nothing the folder holds.
    bool replaceTarget = false;
    std::unique_ptr<QPdfWriter> writer;
    QString jobName;

    ~Readied() override {
        dc.reset();  // ends a job still running, while the printer still exists
    }

    bool JobRunning() const { return writer != nullptr; }
    gdi::PrinterGeometry Geometry() const override;
    QPagedPaintDevice* BeginJob(const QString& docName, const QString& output) override;
    bool EndJob(bool deliver) override;
};

struct State {
    std::unique_ptr<Readied> readied;
    QString pdfFolder;
    QString lastPdfFile;
    QStringList writtenPdfFiles;
    QString lastJobError;
    SetupDialogFunction dialog;
};

State& S() {
    static State state;
    return state;
}

int ToDots(double points, int dpi) { return int(std::lrint(points / 72.0 * dpi)); }

gdi::PrinterGeometry Readied::Geometry() const {
    gdi::PrinterGeometry g;
    if (!printer) return g;
    const int dpi = printer->resolution();
    QPageLayout portrait = printer->pageLayout();
    portrait.setOrientation(QPageLayout::Portrait);
    const QRect full = portrait.fullRectPixels(dpi);
    const int left = ToDots(portraitMargins.left(), dpi);
    const int top = ToDots(portraitMargins.top(), dpi);
    const int right = ToDots(portraitMargins.right(), dpi);
    const int bottom = ToDots(portraitMargins.bottom(), dpi);
    g.dpiX = dpi;
    g.dpiY = dpi;
    g.paperWidth = full.width();
    g.paperHeight = full.height();
    g.offsetX = left;
    g.offsetY = top;
    g.printableWidth = std::max(0, full.width() - left - right);
    g.printableHeight = std::max(0, full.height() - top - bottom);
    if (printer->pageLayout().orientation() == QPageLayout::Landscape) {
        // The portrait paper turned: the two directions trade places.
        std::swap(g.dpiX, g.dpiY);
        std::swap(g.paperWidth, g.paperHeight);
        std::swap(g.offsetX, g.offsetY);
        std::swap(g.printableWidth, g.printableHeight);
    }
    return g;
}

// A file name for a PDF job from its name: characters that cannot or should not stand in a file
// name become "_".
QString CleanFileBase(const QString& docName) {
    QString base;
    for (QChar c : docName) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            base.append(QLatin1Char('_'));
        else
            base.append(c);
    }
    base = base.trimmed();
    while (base.startsWith(QLatin1Char('.'))) base.remove(0, 1);
    base = common::LeftWhole(base, 100).trimmed();
    if (base.isEmpty()) base = QStringLiteral("TYPhotoAlbum");
    return base;
}

// The free names of a job's PDF file in the folder, in turn: "<doc>.pdf", then "<doc> (2).pdf",
// "<doc> (3).pdf"... past every entry of the folder.
common::FreeNames PdfFileNames(const QString& folder, const QString& docName) {
    const QString base = CleanFileBase(docName);
    return common::FreeNames(
        [folder, base](int n) {
            return folder + QLatin1Char('/') + base +
                   (n == 1 ? QStringLiteral(".pdf") : QStringLiteral(" (%1).pdf").arg(n));
        },
        1, std::numeric_limits<int>::max());
}

QPagedPaintDevice* Readied::BeginJob(const QString& docName, const QString& output) {
    if (!printer || JobRunning()) return nullptr;
    S().lastJobError.clear();
    QString target = output;
    replaceTarget = !target.isEmpty();
    std::optional<common::FreeNames> pdfNames;
    if (isPdf && target.isEmpty()) {
        const QString folder = PdfOutputFolder();
        if (const int err = common::MakeFolders(folder)) {
            S().lastJobError = common::CannotMakeFolderText(folder, err);
            return nullptr;
        }
        pdfNames = PdfFileNames(folder, docName);
        target = pdfNames->Next();
    }
    if (target.isEmpty()) {
        // A queue's job is written to a spool file of ours and handed to CUPS at its end, so
        // that a queue that refuses it is known.
        QByteArray name = QFile::encodeName(QDir::tempPath() + QStringLiteral("/TYPrintJob-XXXXXX.pdf"));
        const int fd = ::mkstemps(name.data(), 4);
        if (fd < 0) {
            S().lastJobError = common::WriteFailureReason(errno);
            return nullptr;
        }
        ::close(fd);
        spoolName = std::make_unique<SpoolName>();
        spoolName->path = QFile::decodeName(name);
        target = spoolName->path;
        replaceTarget = true;
    }
    jobFile = std::make_unique<common::WholeFile>(target);
    if (isPdf && !replaceTarget && pdfNames) {
        // The name was free when the job began; a file another program makes under it before the
        // job ends sends the job's file to the next free name after it.
        jobFile->SetNextFreeName([names = *pdfNames]() mutable { return names.Next(); });
    }
    if (!jobFile->open(QIODevice::WriteOnly)) {
        S().lastJobError = jobFile->Reason();
        jobFile.reset();
        spoolName.reset();
        return nullptr;
    }
    if (isPdf && !spoolName) S().lastPdfFile = target;
    writer = std::make_unique<QPdfWriter>(jobFile.get());
    writer->setResolution(printer->resolution());
    QPageLayout layout = printer->pageLayout();
    layout.setUnits(QPageLayout::Point);
    layout.setMinimumMargins(QMarginsF(0, 0, 0, 0));
    layout.setMargins(QMarginsF(0, 0, 0, 0));
    writer->setPageLayout(layout);
    writer->setTitle(docName);
    writer->setCreator(QStringLiteral("TYPhotoAlbum"));
    jobName = docName;
    return writer.get();
}

namespace {

// Hands the spool file to the queue: false (and why) when the print system refuses the job.
bool SubmitToQueue(const Readied& r, const QString& file) {
    cups_option_t* options = nullptr;
    int count = 0;
    const QPageSize size = r.printer->pageLayout().pageSize();
    if (size.id() != QPageSize::Custom)
        count = cupsAddOption("media", size.key().toUtf8().constData(), count, &options);
    const char* sides = "one-sided";
    if (r.printer->duplex() == QPrinter::DuplexLongSide) sides = "two-sided-long-edge";
    if (r.printer->duplex() == QPrinter::DuplexShortSide) sides = "two-sided-short-edge";
    count = cupsAddOption("sides", sides, count, &options);
    count = cupsAddOption("print-color-mode",
                          r.printer->colorMode() == QPrinter::GrayScale ? "monochrome" : "color", count,
                          &options);
    const int job =
        cupsPrintFile2(CUPS_HTTP_DEFAULT, r.deviceName.toUtf8().constData(),
                       QFile::encodeName(file).constData(), r.jobName.toUtf8().constData(), count, options);
    cupsFreeOptions(count, options);
    if (job > 0) return true;
    S().lastJobError = QString::fromUtf8(cupsLastErrorString());
    if (S().lastJobError.isEmpty()) S().lastJobError = QStringLiteral("the print system refused the job");
    return false;
}

}  // namespace

bool Readied::EndJob(bool deliver) {
    if (!JobRunning()) return false;
    // The painter has ended: the PDF is complete in its device.
    writer.reset();
    bool ok = deliver;
    if (deliver) {
        // A file that could not be written whole is removed here, and what had its name before
        // keeps it: a cut file is neither named as saved nor handed to a queue.
        ok = jobFile->Commit(replaceTarget);
        if (!ok)
            S().lastJobError = jobFile->Reason();
        else if (spoolName)
            ok = SubmitToQueue(*this, jobFile->FileName());
        else if (isPdf) {
            S().lastPdfFile = jobFile->FileName();
            S().writtenPdfFiles.append(jobFile->FileName());
        }
    } else {
        jobFile->Discard();
    }
    jobFile.reset();
    spoolName.reset();  // removes the spool file
    return ok;
}

QPageSize PdfDefaultPageSize() {
    return QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize(QPageSize::Letter)
                                                                      : QPageSize(QPageSize::A4);
}

void RememberPortraitMargins(Readied& r) {
    // The program draws on the whole paper (full-page mode) and keeps clear of the unprintable
    // strips itself: a layout's own margins would only move the origin.
    // Setting the paper again makes the print engine work out its unprintable strips for the
    // portrait page (a layout keeps the ones of the orientation it had when the paper was set).
    r.printer->setPageSize(r.printer->pageLayout().pageSize());
    r.printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    QPageLayout layout = r.printer->pageLayout();
    layout.setUnits(QPageLayout::Point);
    r.portraitMargins = layout.minimumMargins();
}

void SetOrientation(Readied& r, QPageLayout::Orientation orientation) {
    if (r.JobRunning()) return;  // a running job keeps its page
    r.printer->setPageOrientation(orientation);
    if (orientation == QPageLayout::Portrait) RememberPortraitMargins(r);
    gdi::RefreshPrinterDC(r.dc.get());
}

// Dots per inch from a resolution as options write it: "600dpi", "1200x600dpi", "236dpcm"; 0 when
// the text is no resolution.
int ParseResolution(const QString& text) {
    QString t = text.trimmed().toLower();
    double perInch = 1.0;
    if (t.endsWith(QLatin1String("dpi"))) {
        t.chop(3);
    } else if (t.endsWith(QLatin1String("dpcm"))) {
        t.chop(4);
        perInch = 2.54;
    } else {
        return 0;
    }
    int best = 0;
    for (const QString& part : t.split(QLatin1Char('x'))) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value <= 0) return 0;
        best = std::max(best, int(std::lrint(value * perInch)));
    }
    return best;
}

// A stated resolution the program can draw at; 0 for one that makes no sense.
int Sensible(int dpi) { return dpi >= 1 && dpi <= 10000 ? dpi : 0; }

// The default resolution (dots per inch) the print system states for the queue; 0 when it states
// none or the queue is unknown. A queue whose two directions differ gives the finer one.
int QueueResolution(const QString& queue) {
    if (queue.isEmpty()) return 0;
    const QByteArray name = queue.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest) return 0;
    int dpi = 0;
    // The user's own defaults for the queue (lpoptions) come first.
    for (const char* option : {"printer-resolution", "Resolution"}) {
        if (dpi) break;
        if (const char* value = cupsGetOption(option, dest->num_options, dest->options))
            dpi = Sensible(ParseResolution(QString::fromUtf8(value)));
    }
    if (!dpi) {
        if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
            ipp_attribute_t* a = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
            if (a && ippGetValueTag(a) == IPP_TAG_RESOLUTION) {
                int y = 0;
                ipp_res_t units = IPP_RES_PER_INCH;
                const int x = ippGetResolution(a, 0, &y, &units);
                const double perInch = units == IPP_RES_PER_CM ? 2.54 : 1.0;
                dpi = Sensible(int(std::lrint(std::max(x, y) * perInch)));
            }
            cupsFreeDestInfo(info);
        }
    }
    cupsFreeDests(1, dest);
    return dpi;
}

void ApplyDefaults(Readied& r) {
    r.printer->setPageOrientation(QPageLayout::Portrait);
    // Qt would draw every printer at its own high resolution: the page is drawn at the one the
    // printer states instead.
    const int dpi = r.isPdf ? PdfPrinterResolution : QueueResolution(r.deviceName);
    r.printer->setResolution(dpi > 0 ? dpi : FallbackResolution);
    if (r.isPdf) {
        r.printer->setPageSize(PdfDefaultPageSize());
        r.printer->setColorMode(QPrinter::Color);
        r.printer->setDuplex(QPrinter::DuplexNone);
    } else {
        // A new QPrinter keeps A4 whatever the printer's default paper is.
        const QPageSize size = r.info.defaultPageSize();
        if (size.isValid()) r.printer->setPageSize(size);
        r.printer->setColorMode(r.info.defaultColorMode());
        r.printer->setDuplex(r.info.defaultDuplexMode());
    }
    r.printer->setCopyCount(1);
    RememberPortraitMargins(r);
}

// The settings file: a header line, then key=value lines. False when the file cannot be read or
// does not hold settings this library wrote.
bool ReadSettings(Readied& r, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    if (f.size() > 64 * 1024) return false;
    QTextStream in(&f);
    if (in.readLine() != QLatin1String(SettingsHeader)) return false;
    int pageId = -1;
    double widthPt = 0, heightPt = 0;
    int colorMode = -1, duplex = -1;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty()) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) return false;
        const QString key = line.left(eq);
        bool ok = false;
        const double value = QLocale::c().toDouble(line.mid(eq + 1), &ok);
        if (!ok || !std::isfinite(value)) return false;
        if (key == QLatin1String("PageSize"))
            pageId = int(value);
        else if (key == QLatin1String("PageWidthPt"))
            widthPt = value;
        else if (key == QLatin1String("PageHeightPt"))
            heightPt = value;
        else if (key == QLatin1String("ColorMode"))
            colorMode = int(value);
        else if (key == QLatin1String("Duplex"))
            duplex = int(value);
        else
            return false;
    }
    if (pageId < 0 || pageId > int(QPageSize::LastPageSize) || colorMode < 0 || colorMode > 1 || duplex < 0 ||
        duplex > int(QPrinter::DuplexShortSide))
        return false;
    QPageSize size;
    if (pageId == int(QPageSize::Custom)) {
        if (widthPt < 1 || heightPt < 1 || widthPt > 14400 || heightPt > 14400) return false;
        size = QPageSize(QSizeF(widthPt, heightPt), QPageSize::Point);
    } else {
        size = QPageSize(QPageSize::PageSizeId(pageId));
    }
    if (!size.isValid()) return false;
    r.printer->setPageOrientation(QPageLayout::Portrait);
    r.printer->setPageSize(size);
    r.printer->setColorMode(QPrinter::ColorMode(colorMode));
    r.printer->setDuplex(QPrinter::DuplexMode(duplex));
    RememberPortraitMargins(r);
    return true;
}

// Written to a temporary name and renamed into place.
void WriteSettings(const Readied& r) {
    if (r.settingsPath.isEmpty()) return;
    QSaveFile f(r.settingsPath);
    if (!f.open(QIODevice::WriteOnly)) return;
    const QPageSize size = r.printer->pageLayout().pageSize();
    const QSizeF pt = size.size(QPageSize::Point);
    QTextStream out(&f);
    out << SettingsHeader << "\n";
    out << "PageSize=" << int(size.id()) << "\n";
    out << "PageWidthPt=" << QLocale::c().toString(pt.width(), 'g', 10) << "\n";
    out << "PageHeightPt=" << QLocale::c().toString(pt.height(), 'g', 10) << "\n";
    out << "ColorMode=" << int(r.printer->colorMode()) << "\n";
    out << "Duplex=" << int(r.printer->duplex()) << "\n";
    out.flush();
    f.commit();
}

int32_t RealSetupDialog(QPrinter& printer, QWidget* parent) {
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

}  // namespace

std::vector<PrinterEntry> Printers() {
    std::vector<PrinterEntry> list;
    bool anyDefault = false;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        list.push_back({info.printerName(), info.makeAndModel(), info.isDefault()});
        anyDefault = anyDefault || info.isDefault();
    }
    list.push_back({QString::fromLatin1(PdfPrinterName), QString::fromLatin1(PdfDriverName), !anyDefault});
    return list;
}

QString DefaultPrinterName() {
    const QString name = QPrinterInfo::defaultPrinterName();
    return name.isEmpty() ? QString::fromLatin1(PdfPrinterName) : name;
}

PrinterEntry DefaultPrinter() {
    const QString name = DefaultPrinterName();
    for (const PrinterEntry& p : Printers())
        if (p.DeviceName == name) return p;
    return {name, QString(), true};
}

bool IsPdfFileNameOf(const QString& fileName, const std::function<bool(const QString& base)>& isJobBase) {
    if (!fileName.endsWith(QLatin1String(".pdf"))) return false;
    const QString base = fileName.chopped(4);
    if (isJobBase(base)) return true;
    // A copy's number, as PdfFileNames counts them: 2, 3, ... without a leading zero.
    static const QRegularExpression copy(QStringLiteral("^(.*) \\(([2-9]|[1-9][0-9]+)\\)$"));
    const QRegularExpressionMatch m = copy.match(base);
    return m.hasMatch() && isJobBase(m.captured(1));
}

void SetPdfOutputFolder(const QString& folder) { S().pdfFolder = folder; }

QString PdfOutputFolder() {
    if (!S().pdfFolder.isEmpty()) return S().pdfFolder;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return docs.isEmpty() ? QDir::homePath() : docs;
}

QString LastPdfFile() { return S().lastPdfFile; }

QStringList WrittenPdfFiles() { return S().writtenPdfFiles; }

QString LastJobError() { return S().lastJobError; }

int32_t TYReadyPrinter(QWidget* parent, const QString& deviceName, const QString& driverName,
                       const QString& settingsPath) {
    TYReleasePrinter();
    auto r = std::make_unique<Readied>();
    r->deviceName = deviceName;
    r->driverName = driverName;
    r->settingsPath = settingsPath;
    r->parent = parent;
    if (deviceName == QLatin1String(PdfPrinterName)) {
        r->isPdf = true;
        r->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        r->printer->setOutputFormat(QPrinter::PdfFormat);
    } else {
        if (deviceName.isEmpty()) return 0;
        r->info = QPrinterInfo::printerInfo(deviceName);
        if (r->info.isNull()) return 0;
        r->printer = std::make_unique<QPrinter>(r->info, QPrinter::HighResolution);
        if (!r->printer->isValid()) return 0;
    }
    r->printer->setFullPage(true);
    ApplyDefaults(*r);
    if (!settingsPath.isEmpty()) {
        if (QFileInfo::exists(settingsPath)) {
            if (!ReadSettings(*r, settingsPath)) return 0;
        } else {
            WriteSettings(*r);
        }
    }
    r->dc = gdi::CreatePrinterDC(*r);
    S().readied = std::move(r);
    return 1;
}

gdi::HDC TYPrinterDC() { return S().readied ? S().readied->dc.get() : nullptr; }

int32_t TYReleasePrinter() {
    S().readied.reset();
    return 1;
}

int32_t TYSetupDialog() {
    Readied* r = S().readied.get();
    if (!r) return 0;
    const SetupDialogFunction& fn = S().dialog;
    const int32_t result =
        fn ? fn(*r->printer, r->parent.data()) : RealSetupDialog(*r->printer, r->parent.data());
    if (result != 2) {
        if (r->printer->pageLayout().orientation() == QPageLayout::Portrait)
            RememberPortraitMargins(*r);
        else
            r->printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        WriteSettings(*r);
        gdi::RefreshPrinterDC(r->dc.get());
    }
    return result;
}

void TYSetPortrait() {
    if (Readied* r = S().readied.get()) SetOrientation(*r, QPageLayout::Portrait);
}

void TYSetLandscape() {
    if (Readied* r = S().readied.get()) SetOrientation(*r, QPageLayout::Landscape);
}

void TYDefaultSettings() {
    Readied* r = S().readied.get();
    if (!r || r->JobRunning()) return;
    ApplyDefaults(*r);
    WriteSettings(*r);
    gdi::RefreshPrinterDC(r->dc.get());
}

QPrinter* ReadiedPrinter() { return S().readied ? S().readied->printer.get() : nullptr; }

void SetSetupDialogFunction(SetupDialogFunction fn) { S().dialog = std::move(fn); }

ScriptedSetupDialog::ScriptedSetupDialog() {
    SetSetupDialogFunction([this](QPrinter& printer, QWidget*) -> int32_t {
        ++shown_;
        if (answers_.empty()) return 2;
        Answer a = std::move(answers_.front());
        answers_.pop_front();
        if (a.change) a.change(printer);
        return a.result;
    });
}

ScriptedSetupDialog::~ScriptedSetupDialog() { SetSetupDialogFunction({}); }

}  // namespace typrint
