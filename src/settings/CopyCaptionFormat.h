#pragma once
// The copy of a caption format between any two objects that carry one (a caption, a caption's own
// format, a caption style, a fixed default format): the thirteen properties are read from the
// source and given to the target's setters by name, in this order, so a target that writes
// through stores every value that differs.

namespace modUtilities {

template <class Target, class Source>
void CopyCaptionFormat(Target& target, const Source& source) {
    target.LetAlignment(source.Alignment());
    target.LetBgBlue(source.BgBlue());
    target.LetBgGreen(source.BgGreen());
    target.LetBgRed(source.BgRed());
    target.LetBgTransparent(source.BgTransparent());
    target.LetFgBlue(source.FgBlue());
    target.LetFgGreen(source.FgGreen());
    target.LetFgRed(source.FgRed());
    target.LetFontBold(source.FontBold());
    target.LetFontItalic(source.FontItalic());
    target.LetFontName(source.FontName());
    target.LetFontSize(source.FontSize());
    target.LetMargin(source.Margin());
}

}  // namespace modUtilities
