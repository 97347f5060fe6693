#pragma once
// The unit of measure in which the user sees and enters lengths: one row of tblUnit held in
// memory (name, abbreviation, printer twips in one unit). Every length of the program stays in
// twips; the unit only converts for showing and entering. One program-wide object,
// document::CurrentUnit, made by the start-up right after the settings object and loaded again
// with the other row when the user switches units; it lives until the program ends.

#include <QString>
#include <cstdint>
#include <memory>

class clsUnit {
public:
    // Reads the row with the ID, repairing Null fields (written back). Loading again with another
    // ID replaces every field: this is how the unit is switched. When this object is the
    // program-wide unit, the caption-format tables take their one-tenth-unit margin from it.
    void Load(int32_t unitID);
    int32_t ID() const { return m_ID; }

    const QString& Name() const { return m_Name; }
    void LetName(const QString& value);
    const QString& Abbreviation() const { return m_Abbreviation; }
    void LetAbbreviation(const QString& value);
    double TwipsPerThis() const { return m_TwipsPerThis; }
    void LetTwipsPerThis(double value);

private:
    void GoToMe();

    int32_t m_ID = 0;
    QString m_Name;
    QString m_Abbreviation;
    double m_TwipsPerThis = 0.0;
};

namespace document {
// The program-wide unit object; empty until the start-up has made it.
inline std::unique_ptr<clsUnit> CurrentUnit;
}  // namespace document
