#pragma once
// The copy of a caption format between any two objects that carry one (a caption, a caption's own
// format, a caption style, a fixed default format): each of the thirteen properties is read from
// the source and given to the target's setter of the same name, in the order of the names
// (Alignment, BgBlue, ... Margin), so a target that writes through stores every value that differs.

#include <array>

#include "src/db/CaptionFormat.h"

namespace modUtilities {

template <class Target, class Source>
void CopyCaptionFormat(Target& target, const Source& source) {
    using Copy = void (*)(Target&, const Source&);
    static constexpr std::array<Copy, CaptionFormat::kFieldNames.size()> copies{
#define TY_CF_COPY(Context, Field, Type) [](Target& t, const Source& s) { t.Let##Field(s.Field()); },
        CAPTION_FORMAT_FIELDS(TY_CF_COPY, _)
#undef TY_CF_COPY
    };
    for (const size_t field : CaptionFormat::kByName) copies[field](target, source);
}

}  // namespace modUtilities
