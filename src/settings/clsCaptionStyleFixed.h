#pragma once
// One fixed default caption format: a row of tblCaptionStyleFixed that stands behind a role
// ("Global Default Format" for the whole program, "Album" + six-digit album ID + "DefaultFormat"
// per album). Loaded with its Null fields repaired and written back; every changed property is
// written straight through to the row. Owned by the settings object (the program-wide default)
// or by an album (its default); lives as long as its owner.

#include <QString>
#include <cstdint>

// X(Property, Type) for the caption format fields after Alignment, in load order.
#define CLSCAPTIONSTYLEFIXED_FORMAT(X) \
    X(BgTransparent, bool)             \
    X(BgRed, int16_t)                  \
    X(BgGreen, int16_t)                \
    X(BgBlue, int16_t)                 \
    X(FgRed, int16_t)                  \
    X(FgGreen, int16_t)                \
    X(FgBlue, int16_t)                 \
    X(FontName, QString)               \
    X(FontSize, double)                \
    X(FontBold, bool)                  \
    X(FontItalic, bool)                \
    X(Margin, double)

class clsCaptionStyleFixed {
public:
    // Text alignment: 1 left, 2 centre, 3 right. Kept as a Long, stored as an Integer.
    int32_t Alignment() const { return m_Alignment; }
    void LetAlignment(int32_t value);

    // Loads the row with the ID, repairing Null fields (and an Alignment outside 1 to 3).
    void Load(int32_t myID);
    int32_t ID() const { return m_ID; }

    const QString& Name() const { return m_Name; }
    void LetName(const QString& value);

#define TY_CSF_DECLARE(Property, Type)                    \
    const Type& Property() const { return m_##Property; } \
    void Let##Property(const Type& value);
    CLSCAPTIONSTYLEFIXED_FORMAT(TY_CSF_DECLARE)
#undef TY_CSF_DECLARE

private:
    void GoToMe();

    int32_t m_ID = 0;
    QString m_Name;
    int32_t m_Alignment = 0;
#define TY_CSF_MEMBER(Property, Type) Type m_##Property{};
    CLSCAPTIONSTYLEFIXED_FORMAT(TY_CSF_MEMBER)
#undef TY_CSF_MEMBER
};
