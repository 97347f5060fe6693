// The command-line redirects: another database file for the run, and the opening page of the
// first album.

#include "src/database/modRedirect.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/ui/InputBox.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/database/modCommonStartup.h"

namespace modError {

namespace {

int32_t g_pageRedirectCount = 0;

std::optional<QStringList>& ArgumentsOverride() {
    static std::optional<QStringList> arguments;
    return arguments;
}

}  // namespace

QStringList CommandLineArguments() {
    if (const auto& a = ArgumentsOverride()) return *a;
    return ui::ProcessArguments();
}

void SetCommandLineArguments(const QStringList& arguments) {
    ArgumentsOverride() = arguments;
    ui::SetCommandLine(arguments.join(QLatin1Char(' ')));
}

QString RedirectMDB() {
    return Traced(QStringLiteral("modError.RedirectMDB"), [&]() -> QString {
        // Each argument is one path as the system passed it, so blanks inside a path are kept and
        // nothing around it (quotes, other switches) becomes part of it.
        for (const QString& arg : CommandLineArguments()) {
            // Absolute paths only; one that begins with two slashes names a network share.
            if (!arg.startsWith(QLatin1Char('/')) || arg.startsWith(QLatin1String("//"))) continue;
            if (!arg.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)) continue;
            if (!modCommon::FileExists(arg)) return {};
            ui::MsgBox(arg, ui::vbOKOnly, QStringLiteral("MDB Redirect"));
            return arg;
        }
        return {};
    });
}

QString RedirectSources::InputBox(const QString& prompt, const QString& title, const QString& defaultAnswer) {
    return ui::InputBox(prompt, title, defaultAnswer);
}

core::Seat<RedirectSources>& RedirectSeat() { return core::SeatOf<RedirectSources>(); }

int32_t RedirectPageAnswer(const QString& answer, bool& isNumber) {
    isNumber = false;
    const QString text = answer.trimmed();
    if (text.isEmpty()) return 0;
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value)) return 0;
    isNumber = true;
    // Halves go to the even neighbour under the default rounding mode.
    const double page = std::nearbyint(std::fabs(value));
    if (page > double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(page);
}

void RedirectPage() {
    Traced(QStringLiteral("modError.RedirectPage"), [&] {
        ++g_pageRedirectCount;
        if (g_pageRedirectCount > 1) return;
        if (!ui::CommandLine().contains(QLatin1String("PageRedirect"), Qt::CaseSensitive)) return;
        RedirectSources& s = *RedirectSeat();
        RedirectAlbum* album = s.CurrentAlbum();
        if (!album) return;
        const int32_t pageCount = album->PageCount();
        if (pageCount <= 1) return;

        const QString prompt = QStringLiteral("This album is set to open on page ") +
                               QString::number(album->DefPageNumber()) + QStringLiteral("\r\n\r\n") +
                               QStringLiteral("You may redirect it to open on Pages 1 to ") +
                               QString::number(pageCount);
        const QString title = QStringLiteral("Page Redirect Requested using Command Line Switch");
        const QString answer = s.InputBox(prompt, title, QString());

        bool isNumber = false;
        const int32_t page = RedirectPageAnswer(answer, isNumber);
        if (isNumber && page >= 1 && page <= pageCount) album->LetDefPageNumber(page);
    });
}

int32_t RedirectPageCount() { return g_pageRedirectCount; }

void ResetRedirectPageCount() { g_pageRedirectCount = 0; }

}  // namespace modError
