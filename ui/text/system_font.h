// The interface font's face name for building a font: bare, since a font is
// looked up by its family and a quoted name falls back to another face.
// systemfontname() stays for attribute text, where the quotes belong.
#pragma once

#include "zov/symbol.h"
#include "zov/systemfont.h"

#include <juce_core/juce_core.h>

namespace zov_ui {

inline juce::String system_font_face()
{
    const t_symbol *name = systemfontsym();
    return juce::String::fromUTF8(name && name->s_name[0] ? name->s_name : "Lato");
}

} // namespace zov_ui
