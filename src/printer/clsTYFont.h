#pragma once
// A plain font description: face name, size in points, bold, italic. Captions, the page
// annotations and the font dialog hand it to the printer object. Whoever needs one makes it and
// owns it; the accessors only store and return.

#include <QString>

class clsTYFont {
public:
    const QString& Name() const { return m_Name; }
    void LetName(const QString& value) { m_Name = value; }
    double Size() const { return m_Size; }
    void LetSize(double value) { m_Size = value; }
    bool Bold() const { return m_Bold; }
    void LetBold(bool value) { m_Bold = value; }
    bool Italic() const { return m_Italic; }
    void LetItalic(bool value) { m_Italic = value; }

private:
    QString m_Name;
    double m_Size = 0;
    bool m_Bold = false;
    bool m_Italic = false;
};
