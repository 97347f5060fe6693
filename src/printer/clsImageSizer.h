#pragma once
// The limits within which a picture may be sized on a page, and the size of a newly placed
// picture's longer side, derived from the portrait paper of the current printer and the user's
// measuring unit. One program-wide instance (Printer.h), made at start-up; the values change
// only through SetImageDimensions.

class clsImageSizer {
public:
    double InitialMajorUnits() const { return m_InitialMajorUnits; }
    double MaxDimensionTwips() const { return m_MaxDimensionTwips; }
    double MaxDimensionUnits() const { return m_MaxDimensionUnits; }
    // Recomputes the limits from the printer geometry object and the current unit (error 91
    // when either is missing).
    void SetImageDimensions();
    // The same rule with its inputs given: the portrait paper in twips, twips per unit.
    void SetImageDimensionsFrom(double paperWidthTwips, double paperHeightTwips, double twipsPerUnit);
    double InitialMajorTwips() const { return m_InitialMajorTwips; }
    double MinWidthUnits() const { return m_MinWidthUnits; }
    double MinWidthTwips() const { return m_MinWidthTwips; }

private:
    double m_InitialMajorTwips = 0;
    double m_InitialMajorUnits = 0;
    double m_MaxDimensionTwips = 0;
    double m_MaxDimensionUnits = 0;
    double m_MinWidthTwips = 0;
    double m_MinWidthUnits = 0;
};
