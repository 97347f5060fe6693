// The picture size limits from the portrait paper and the measuring unit.

#include "src/printer/clsImageSizer.h"

#include <cmath>

#include "platform/common/ProgramError.h"
#include "src/db/CaptionFormat.h"
#include "src/printer/Printer.h"

void clsImageSizer::SetImageDimensions() {
    const std::optional<double> u = CaptionFormat::UnitTwipsPerThis();
    if (!u) RaiseObjectNotSet(QStringLiteral("clsImageSizer"));
    const clsPrinterInfo& info = Printer::PrinterInfo();
    SetImageDimensionsFrom(info.PaperWidth(true), info.PaperHeight(true), *u);
}

void clsImageSizer::SetImageDimensionsFrom(double paperWidthTwips, double paperHeightTwips,
                                           double twipsPerUnit) {
    const double u = twipsPerUnit;
    if (u == 0.0)
        throw ProgramError(ErrNo::DivisionByZero, QStringLiteral("Division by zero"),
                           QStringLiteral("clsImageSizer"));
    const double heightUnits = paperHeightTwips / u;
    const double widthUnits = paperWidthTwips / u;
    // A paper height of a whole number of units still gets one unit more.
    m_MaxDimensionUnits = std::trunc(heightUnits) + 1.0;
    m_MaxDimensionTwips = u * m_MaxDimensionUnits;
    m_InitialMajorUnits = std::trunc(widthUnits / 2.0);
    m_InitialMajorTwips = u * m_InitialMajorUnits;
    // About 500 twips, on the unit's tenth-step grid (halves to the even tenth).
    m_MinWidthUnits = std::nearbyint(500.0 / u * 10.0) / 10.0;
    m_MinWidthTwips = u * m_MinWidthUnits;
}
