#pragma once
// The matting frame of one picture clip (one row of tblImageFrame): its colour and its width on
// every side of the picture, in printer twips. Owned by its clip and lives as long as it.

#include <cstdint>

class clsImageFrame {
public:
    void Load(int32_t myID);
    int32_t ID() const { return m_ID; }
    int32_t ImageClipID() const { return m_ImageClipID; }
    void LetImageClipID(int32_t newValue);
    int16_t Red() const { return m_Red; }
    void LetRed(int16_t newValue);
    int16_t Green() const { return m_Green; }
    void LetGreen(int16_t newValue);
    int16_t Blue() const { return m_Blue; }
    void LetBlue(int16_t newValue);
    double Thickness() const { return m_Thickness; }
    void LetThickness(double newValue);
    // Deletes the frame's row.
    void Delete();

private:
    void GoToMe();

    int32_t m_ID = 0;
    int32_t m_ImageClipID = 0;
    int16_t m_Red = 0;
    int16_t m_Green = 0;
    int16_t m_Blue = 0;
    double m_Thickness = 0;
};
