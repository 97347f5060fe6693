// Help pages, their context map and the help window on QTextBrowser.

#include "platform/ui/HelpService.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextStream>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <utility>

#include "platform/ui/ProgramFolder.h"

namespace ui {

namespace {

HelpViewerFunction& Installed() {
    static HelpViewerFunction fn;
    return fn;
}

QPointer<HelpWindow>& TheWindow() {
    static QPointer<HelpWindow> window;
    return window;
}

// Whether the page would show anything in the help window: text, or a picture. The page is read
// as the window reads it (HTML, in the encoding it declares), without laying it out.
bool ShowsSomething(const QString& page) {
    QFile file(page);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    QTextDocument document;
    document.setHtml(decoder.isValid() ? QString(decoder(bytes)) : QString::fromUtf8(bytes));
    // A picture stands in the plain text as the object replacement character, which is no blank.
    return !document.toPlainText().trimmed().isEmpty();
}

// A page the help can show: a file with something to show in it (an empty or blank one would open
// a blank window), lying in the help folder once every symbolic link on its way is followed, so
// that a link placed among the pages cannot show a file from elsewhere on the disk.
bool Showable(const QString& page) {
    if (page.isEmpty()) return false;
    const QFileInfo info(page);
    if (!info.isFile() || info.size() <= 0) return false;
    const QString folder = QFileInfo(HelpFolder()).canonicalFilePath();
    const QString real = info.canonicalFilePath();
    return !folder.isEmpty() && real.startsWith(folder + QLatin1Char('/')) && ShowsSomething(real);
}

// The help window's browser: links between the pages and Back and Forward go through the same
// check as the pages the program asks for; a page that fails it leaves the page shown. Qt's own
// backward() and forward() load the page of the history without doSetSource, so Back and Forward
// (buttons and keys) go through Step.
class HelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    // One step back (-1) or forward (1) in the history, to a page that can still be shown.
    void Step(int direction) {
        const QUrl target = historyUrl(direction);
        if (target.isEmpty() || (target.isLocalFile() && !Showable(target.toLocalFile()))) return;
        if (direction < 0)
            backward();
        else
            forward();
    }

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override {
        if (name.isLocalFile() && !Showable(name.toLocalFile())) return;
        QTextBrowser::doSetSource(name, type);
    }
    void keyPressEvent(QKeyEvent* event) override {
        const bool alt = event->modifiers() & Qt::AltModifier;
        // Alt+Left and Alt+Right are the browser's own keys for backward() and forward().
        if (alt && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
            Step(event->key() == Qt::Key_Left ? -1 : 1);
            event->accept();
            return;
        }
        QTextBrowser::keyPressEvent(event);
    }
};

bool Show(const QString& page) {
    if (!Showable(page)) return false;
    if (const HelpViewerFunction fn = Installed()) {
        fn(page);
        return true;
    }
    if (!TheWindow()) TheWindow() = new HelpWindow;
    TheWindow()->ShowPage(page);
    return true;
}

}  // namespace

QString HelpFolder() { return ProgramFilesFolder() + QStringLiteral("/help"); }

QString HelpContentsPage() { return HelpFolder() + QStringLiteral("/index.html"); }

QString HelpFile() { return HelpFolder() + QStringLiteral("/TYHelpV1.chm"); }

QString HelpPageForContext(int32_t context) {
    QFile map(HelpFile());
    if (!map.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream in(&map);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab <= 0) continue;
        bool ok = false;
        const int32_t number = line.left(tab).trimmed().toInt(&ok);
        if (!ok || number != context) continue;
        const QString page = line.mid(tab + 1).trimmed();
        // Pages live in the help folder; a map line cannot point outside it.
        if (page.isEmpty() || page.contains(QLatin1String("..")) || page.startsWith(QLatin1Char('/')))
            return {};
        return HelpFolder() + QLatin1Char('/') + page;
    }
    return {};
}

bool ShowHelpContents() { return Show(HelpContentsPage()); }

bool ShowHelpContext(int32_t context) {
    // A topic the map lacks, or whose page is gone or cannot be shown, opens the contents rather
    // than nothing.
    return Show(HelpPageForContext(context)) || Show(HelpContentsPage());
}

void SetHelpViewerFunction(HelpViewerFunction fn) { Installed() = std::move(fn); }

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Help"));
    auto* browser = new HelpBrowser(this);
    browser_ = browser;
    browser_->setOpenExternalLinks(true);
    auto* contents = new QPushButton(QStringLiteral("Contents"), this);
    back_ = new QPushButton(QStringLiteral("Back"), this);
    forward_ = new QPushButton(QStringLiteral("Forward"), this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(contents);
    bar->addWidget(back_);
    bar->addWidget(forward_);
    bar->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(browser_, 1);
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(contents, &QPushButton::clicked, this, [this] {
        if (Showable(HelpContentsPage())) ShowPage(HelpContentsPage());
    });
    connect(back_, &QPushButton::clicked, browser, [browser] { browser->Step(-1); });
    connect(forward_, &QPushButton::clicked, browser, [browser] { browser->Step(1); });
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Help") : title);
    });
    resize(640, 520);
    // Every key reaches the window before the focused control, as in the program's other windows.
    create();
    windowHandle()->installEventFilter(this);
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void HelpWindow::ShowPage(const QString& pagePath) {
    browser_->setSource(QUrl::fromLocalFile(pagePath));
    show();
    raise();
    activateWindow();
}

HelpWindow* CurrentHelpWindow() { return TheWindow().data(); }

void CloseHelpWindow() {
    if (TheWindow()) {
        TheWindow()->close();
        delete TheWindow().data();
    }
}

ScriptedHelp::ScriptedHelp() {
    SetHelpViewerFunction([this](const QString& page) { pages_.push_back(page); });
}

ScriptedHelp::~ScriptedHelp() { SetHelpViewerFunction({}); }

}  // namespace ui
