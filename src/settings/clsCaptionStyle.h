#pragma once
// One named caption style: a row of tblCaptionStyle that the user saved and applies again, with
// its name, its caption format and the InUse flag. Loaded with its Null fields repaired and
// written back; every changed property is written straight through to the row. Its users create
// one for a single task (a format dialog's action, a caption's first load, the settings' check of
// the global default format), load it by ID and release it.

#include <QString>
#include <cstdint>

// X(Property, Type) for the caption format fields from BgTransparent to FontSize, in load order.
#define CLSCAPTIONSTYLE_FORMAT(X) \
    X(BgTransparent, bool)        \
    X(BgRed, int16_t)             \
    X(BgGreen, int16_t)           \
    X(BgBlue, int16_t)            \
    X(FgRed, int16_t)             \
    X(FgGreen, int16_t)           \
    X(FgBlue, int16_t)            \
    X(FontName, QString)          \
    X(FontSize, double)           \
    X(FontBold, bool)             \
    X(FontItalic, bool)           \
    X(Margin, double)             \
    X(InUse, bool)

class clsCaptionStyle {
public:
    // The largest font size a style keeps, in points.
    static constexpr double MaxFontSize = 72.0;

    // Text alignment: 1 left, 2 centre, 3 right. Kept as a Long, stored as an Integer.
    int32_t Alignment() const { return m_Alignment; }
    void LetAlignment(int32_t value);

    // Loads the row with the ID, repairing Null fields, an Alignment outside 1 to 3, a FontSize
    // above 72 and a Margin between 0 and 1 twip; every repair is written to the row.
    void Load(int32_t myID);
    int32_t ID() const { return m_ID; }

    const QString& Name() const { return m_Name; }
    void LetName(const QString& value);

    // FontSize: a value above 72 is kept and written as 72.
#define TY_CS_DECLARE(Property, Type)                     \
    const Type& Property() const { return m_##Property; } \
    void Let##Property(const Type& value);
    CLSCAPTIONSTYLE_FORMAT(TY_CS_DECLARE)
#undef TY_CS_DECLARE

private:
    void GoToMe();

    int32_t m_ID = 0;
    QString m_Name;
    int32_t m_Alignment = 0;
#define TY_CS_MEMBER(Property, Type) Type m_##Property{};
    CLSCAPTIONSTYLE_FORMAT(TY_CS_MEMBER)
#undef TY_CS_MEMBER
};
