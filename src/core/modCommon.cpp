// The date stamp of the error log and its number pieces.

#include "src/core/modCommon.h"

#include "src/core/modError.h"

namespace modCommon {

// Pads a single digit and keeps the last two digits of anything above 99: 7 gives "07", 42 stays
// "42" and 2024 gives "24".
QString TwoDigits(int16_t n) {
    const QString text = QString::number(n);
    if (n >= 0 && n <= 9) return QStringLiteral("0") + text;
    if (n <= 99) return text;
    return text.right(2);
}

// Each test relies on the ones before it having returned, so their order matters: 7 gives "0007",
// 85 gives "0085", and 12345 keeps its last four digits, "2345".
QString FourDigits(int16_t n) {
    const QString text = QString::number(n);
    if (n >= 0 && n <= 9) return QStringLiteral("000") + text;
    if (n <= 99) return QStringLiteral("00") + text;
    if (n <= 999) return QStringLiteral("0") + text;
    if (n <= 9999) return text;
    return text.right(4);
}

// Months count from 1, hence the shift by one into the table; a number outside 1 to 12 gives an
// empty text instead of reading past it.
QString MonthAbbrev(int16_t m) {
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (m < 1 || m > 12) return {};
    return QString::fromLatin1(names[m - 1]);
}

// The English month table keeps the stamp the same under every locale: 5 March 2024, 9:07:03 gives
// "05-Mar-2024 09:07:03".
QString FormatDateStamp(const QDateTime& when) {
    const QDate d = when.date();
    const QTime t = when.time();
    return TwoDigits(int16_t(d.day())) + QStringLiteral("-") + MonthAbbrev(int16_t(d.month())) +
           QStringLiteral("-") + FourDigits(int16_t(d.year())) + QStringLiteral(" ") +
           TwoDigits(int16_t(t.hour())) + QStringLiteral(":") + TwoDigits(int16_t(t.minute())) +
           QStringLiteral(":") + TwoDigits(int16_t(t.second()));
}

// A picture type added here needs its own pair and also its pattern in the first entry, where
// semicolons separate the patterns. The last pattern takes no closing "|".
QString PictureFileFilterText() {
    return QStringLiteral("All Pictures (.jpg .bmp .png .psd .tif .pcx .tga .wmf .emf)") +
           QStringLiteral("|*.jpg;*.bmp;*.png;*.psd;*.tif;*.pcx;*.tga;*.wmf;*.emf|") +
           QStringLiteral("Joint Photographic Experts Group (.jpg) |*.jpg|") +
           QStringLiteral("Windows Bitmap (.bmp) |*.bmp|") +
           QStringLiteral("Portable Network Graphics (.png) |*.png|") +
           QStringLiteral("Photoshop (.psd) |*.psd|") + QStringLiteral("Tagged Image File (.tif) |*.tif|") +
           QStringLiteral("ZSoft PaintBrush (.pcx) |*.pcx|") +
           QStringLiteral("Truevision Targa (.tga) |*.tga|") +
           QStringLiteral("Windows Meta File (.wmf) |*.wmf|") +
           QStringLiteral("Windows Enhanced Meta File (.emf) |*.emf|") + QStringLiteral("All Files |*.*");
}

}  // namespace modCommon
