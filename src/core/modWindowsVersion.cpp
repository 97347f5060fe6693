// The Windows version table behind the report's identity lines and the family check. On Linux
// GetWindowsInfo describes the kernel instead and names no family; the table serves the
// descriptions of Windows version records (the utilities' diagnostics read the same lines).

#include "src/core/modError.h"

namespace modError {

WindowsVersionName LookUpWindowsVersion(int32_t platformId, int32_t majorVersion, int32_t minorVersion) {
    struct Row {
        int32_t PlatformId, Major, Minor;
        const char* Name;
        const char* Letter;
    };
    static const Row rows[] = {
        {1, 4, 0, "Win95", "X"},  {1, 4, 10, "Win98", "X"},  {1, 4, 90, "WinME", "Y"},
        {2, 4, 0, "WinNT4", "X"}, {2, 5, 0, "Win2000", "Y"}, {2, 5, 1, "WinXP", "Y"},
    };
    for (const Row& r : rows)
        if (r.PlatformId == platformId && r.Major == majorVersion && r.Minor == minorVersion)
            return {QString::fromLatin1(r.Name), QString::fromLatin1(r.Letter)};
    return {QStringLiteral("WinXP+"), QStringLiteral("Y")};
}

QString DescribeWindowsVersion(const WindowsVersion& v, QString& familyLetter) {
    const QString CRLF = QStringLiteral("\r\n");
    const WindowsVersionName row = LookUpWindowsVersion(v.PlatformId, v.MajorVersion, v.MinorVersion);
    familyLetter = row.FamilyLetter;
    return QStringLiteral("MajorVersion = ") + QString::number(v.MajorVersion) +
           QStringLiteral("  MinorVersion = ") + QString::number(v.MinorVersion) + CRLF +
           QStringLiteral("BuildNumber = ") + QString::number(v.BuildNumber) +
           QStringLiteral("  PlatformId = ") + QString::number(v.PlatformId) + CRLF + row.Name;
}

}  // namespace modError
