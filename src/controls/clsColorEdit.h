#pragma once
// The colour editor: a colour as red, green and blue components, edited in the colour dialog.
// One program-wide instance (modUtilities::ColorEditor), kept until the end of the program.
// Callers set the three components, call Edit and read them back when it returns true.

#include <cstdint>

class clsColorEdit {
public:
    int32_t Green() const { return green_; }
    void LetGreen(int32_t v) { green_ = v; }
    int32_t Blue() const { return blue_; }
    void LetBlue(int32_t v) { blue_ = v; }
    int32_t Red() const { return red_; }
    void LetRed(int32_t v) { red_ = v; }

    // True when the user chose a colour (the components then hold it, each 0 to 255); false
    // when the user cancelled, the components unchanged. Traced as "clsColorEdit.Edit".
    bool Edit();

private:
    int32_t red_ = 0;
    int32_t green_ = 0;
    int32_t blue_ = 0;
};
