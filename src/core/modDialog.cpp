// The file dialog's result: the folder and the names it chose.

#include "src/core/modDialog.h"

#include "src/core/Traced.h"

namespace modDialog {

int32_t CDlgParseNames(std::vector<QString>& names, const QString& dialogResult) {
    return Traced(QStringLiteral("modDialog.CDlgParseNames"), [&] {
        constexpr int32_t kMaxNames = 50;
        names.assign(1, QString());
        const QChar nul(u'\0');
        qsizetype at = dialogResult.indexOf(nul);
        if (at < 0) {
            names.push_back(dialogResult);
            return int32_t(1);
        }
        QString folder = dialogResult.left(at);
        // A folder that ends in "/" (the root) takes no second one: "//" would read as a network path.
        if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
        int32_t count = 0;
        while (count < kMaxNames) {
            const qsizetype next = dialogResult.indexOf(nul, at + 1);
            const QString name =
                next < 0 ? dialogResult.mid(at + 1) : dialogResult.mid(at + 1, next - at - 1);
            // A result that ends in NUL leaves no name after it.
            if (name.isEmpty() && next < 0) break;
            if (!name.isEmpty()) {
                names.push_back(folder + name);
                ++count;
            }
            if (next < 0) break;
            at = next;
        }
        return count;
    });
}

}  // namespace modDialog
