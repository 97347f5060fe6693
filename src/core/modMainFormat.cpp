// The decimal format of the sizes the main window shows.

#include <QLocale>

#include "src/core/modMain.h"

namespace modMain {

QString FormatDecimal(double value) {
    QString text = QString::number(value, 'f', 2);
    if (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text == QLatin1String("-0.0")) text = QStringLiteral("0.0");
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String(".")) text.replace(QLatin1Char('.'), point);
    return text;
}

}  // namespace modMain
