// Help pages, their context map and the help window on QTextBrowser.

#include "platform/ui/HelpService.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextStream>
#include <QUrl>
#include <QVBoxLayout>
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

bool Show(const QString& page) {
    if (page.isEmpty() || !QFileInfo(page).isFile()) return false;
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
    // A topic the map lacks, or whose page is gone, opens the contents rather than nothing.
    const QString page = HelpPageForContext(context);
    if (!page.isEmpty() && QFileInfo(page).isFile()) return Show(page);
    return Show(HelpContentsPage());
}

void SetHelpViewerFunction(HelpViewerFunction fn) { Installed() = std::move(fn); }

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Help"));
    browser_ = new QTextBrowser(this);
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
        if (QFileInfo(HelpContentsPage()).isFile()) ShowPage(HelpContentsPage());
    });
    connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Help") : title);
    });
    resize(640, 520);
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
