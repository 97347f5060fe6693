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

// Whether the help window may load the address: a page of the help that can be shown, or an
// address that is no file (an anchor in the page shown). The one check of every way to a page.
bool MayLoad(const QUrl& url) { return !url.isLocalFile() || Showable(url.toLocalFile()); }

// The help window's browser: links between the pages and Back and Forward go through the same
// check as the pages the program asks for; a page that fails it leaves the page shown. Qt's own
// backward() and forward() load the page of the history without doSetSource, so Back and Forward
// (buttons and keys) go through Step.
class HelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    // How many steps back (-1) or forward (1) in the history the nearest page lies that can still
    // be shown; 0 when none does.
    int NearestShowable(int direction) const {
        const int count = direction < 0 ? backwardHistoryCount() : forwardHistoryCount();
        for (int steps = 1; steps <= count; ++steps)
            if (MayLoad(historyUrl(direction * steps))) return steps;
        return 0;
    }

    // Goes back (-1) or forward (1) to the nearest page of the history that can still be shown,
    // passing over pages that can no longer be (a page seen earlier that has since turned blank);
    // with none, the page shown stays. The pages passed over are not read.
    void Step(int direction) {
        const int steps = NearestShowable(direction);
        if (steps == 0) return;
        for (int i = 1; i <= steps; ++i) {
            passing_ = i < steps;
            if (direction < 0)
                backward();
            else
                forward();
        }
        passing_ = false;
    }

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override {
        if (!MayLoad(name)) return;
        QTextBrowser::doSetSource(name, type);
    }
    QVariant loadResource(int type, const QUrl& name) override {
        // A page passed over on the way through the history stands there only for a moment.
        if (passing_) return QStringLiteral("<html></html>");
        return QTextBrowser::loadResource(type, name);
    }

private:
    bool passing_ = false;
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
    connect(back_, &QPushButton::clicked, this, [this] { Step(-1); });
    connect(forward_, &QPushButton::clicked, this, [this] { Step(1); });
    // Back and Forward are enabled while a page that can be shown lies that way in the history.
    connect(browser_, &QTextBrowser::historyChanged, this, [this] { UpdateSteps(); });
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
    if (watched == windowHandle() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        // Alt+Left and Alt+Right, a browser's keys for Back and Forward, from any of its controls.
        if ((key->modifiers() & Qt::AltModifier) &&
            (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
            Step(key->key() == Qt::Key_Left ? -1 : 1);
            return true;
        }
    }
    // A page of the history may have turned blank, or come back, since the buttons were set: they
    // are set again as the window gets the keyboard and before a click reaches them.
    if (watched == windowHandle() &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress))
        UpdateSteps();
    return QWidget::eventFilter(watched, event);
}

void HelpWindow::Step(int direction) {
    static_cast<HelpBrowser*>(browser_)->Step(direction);
    // Where no step was taken, a page on the way has turned blank since: the button follows.
    UpdateSteps();
}

void HelpWindow::UpdateSteps() {
    const auto* browser = static_cast<const HelpBrowser*>(browser_);
    back_->setEnabled(browser->NearestShowable(-1) > 0);
    forward_->setEnabled(browser->NearestShowable(1) > 0);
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
