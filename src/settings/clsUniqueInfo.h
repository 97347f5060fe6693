#pragma once
// The program-wide settings object: the settings row of tblUniqueInfo held in memory. Load reads
// the row once, replaces every Null field with its default (writing it back), converts an old
// pixel nudge step to twips and makes sure the "Global Default Format" caption format exists;
// afterwards every setter writes a changed value to the row at once. One instance, created and
// loaded by the start-up after the schema upgrade, kept until the program ends.

#include <QString>
#include <cstdint>
#include <memory>

#include "src/settings/clsCaptionStyleFixed.h"

// X(Property, Type) for every stored property that has a write-through setter.
#define CLSUNIQUEINFO_SETTABLE(X) \
    X(VirtualPrintDPI, int32_t)   \
    X(VirtualPrintRender, bool)   \
    X(GoToNewPage, bool)          \
    X(AutoTab, bool)              \
    X(ConfMultiDel, bool)         \
    X(BlueLine, bool)             \
    X(ShowNames, bool)            \
    X(WindowBig, bool)            \
    X(SelectBlue, int16_t)        \
    X(SelectGreen, int16_t)       \
    X(SelectRed, int16_t)         \
    X(SelectAnim, bool)           \
    X(NudgePixels, int32_t)       \
    X(CropAdjustPixels, int32_t)  \
    X(ConfirmElMove, bool)        \
    X(BgTransparent, bool)        \
    X(BgRed, int16_t)             \
    X(BgGreen, int16_t)           \
    X(BgBlue, int16_t)            \
    X(LastAlbumID, int32_t)       \
    X(UnitID, int32_t)            \
    X(NudgeTwips, double)         \
    X(PrinterName, QString)       \
    X(PrnTile, bool)              \
    X(DefPortrait, bool)          \
    X(SavePrnSettings, bool)

// The six recently used outline shapes, slot 01 the most recent; changed only by SetMRUShape.
#define CLSUNIQUEINFO_MRU(X) \
    X(MRUShape01) X(MRUShape02) X(MRUShape03) X(MRUShape04) X(MRUShape05) X(MRUShape06)

class clsUniqueInfo {
public:
    clsUniqueInfo();
    ~clsUniqueInfo();
    clsUniqueInfo(const clsUniqueInfo&) = delete;
    clsUniqueInfo& operator=(const clsUniqueInfo&) = delete;

    // Getters return the member; setters write a changed value through to the row.
#define TY_UI_DECLARE(Property, Type)                     \
    const Type& Property() const { return m_##Property; } \
    void Let##Property(const Type& value);
    CLSUNIQUEINFO_SETTABLE(TY_UI_DECLARE)
#undef TY_UI_DECLARE

#define TY_UI_MRU_GET(Slot) \
    int32_t Slot() const { return m_##Slot; }
    CLSUNIQUEINFO_MRU(TY_UI_MRU_GET)
#undef TY_UI_MRU_GET

    // Reads the settings row with the ID (the program passes 1), repairing what is missing.
    void Load(int32_t id);
    int32_t ID() const { return m_ID; }

    // The program-wide default caption format ("Global Default Format"); made by Load.
    clsCaptionStyleFixed* DefaultFormat() const { return m_DefaultFormat.get(); }

    // Puts the shape number first among the recent shapes; the others move on by one.
    void SetMRUShape(int32_t shapeNumber);
    bool IsInMRUShapes(int32_t shapeNumber) const;

    // Picture clips keep their processed bitmaps when true. Memory only; False after Load.
    bool CacheProcessedImage() const { return m_CacheProcessedImage; }
    void LetCacheProcessedImage(bool value);

private:
    void GoToMe();
    void CheckFormatRow();

    int32_t m_ID = 0;
#define TY_UI_MEMBER(Property, Type) Type m_##Property{};
    CLSUNIQUEINFO_SETTABLE(TY_UI_MEMBER)
#undef TY_UI_MEMBER
#define TY_UI_MRU_MEMBER(Slot) int32_t m_##Slot = 0;
    CLSUNIQUEINFO_MRU(TY_UI_MRU_MEMBER)
#undef TY_UI_MRU_MEMBER
    bool m_CacheProcessedImage = false;
    std::unique_ptr<clsCaptionStyleFixed> m_DefaultFormat;
};

namespace Settings {
// The program's one settings object: the start-up creates and loads it and it lives until the
// process ends. Empty before the start-up has made it.
inline std::unique_ptr<clsUniqueInfo> UniqueInfo;
}  // namespace Settings
