#include "ui/text/textfield_style.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jed.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>

// The font scale comes with the text windows, which not every program links.
#pragma weak jgraphics_getfontscale

juce::Colour textfield_colour_from_rgba(const t_jrgba &c) noexcept
{
    // Unclamped attribute values would wrap (1.2 x 255 is 50 as a byte).
    auto byte = [](double v) { return static_cast<juce::uint8>(std::clamp(v, 0.0, 1.0) * 255.0); };
    return juce::Colour(byte(c.red), byte(c.green), byte(c.blue), byte(c.alpha));
}

double textfield_font_scale()
{
    return jgraphics_getfontscale ? jgraphics_getfontscale() : 1.0;
}

juce::Justification textfield_justification(long bits) noexcept
{
    int flags = (bits & 2)   ? juce::Justification::right
                : (bits & 4) ? juce::Justification::horizontallyCentred
                             : juce::Justification::left;
    flags |= (bits & 16)   ? juce::Justification::bottom
             : (bits & 32) ? juce::Justification::verticallyCentred
                           : juce::Justification::top;
    return juce::Justification(flags);
}

t_object *textfield_answerer(t_object *box, t_symbol *message)
{
    if (!box)
        return nullptr;
    if (zgetfn(box, message))
        return box;
    t_object *o = jbox_get_object(box);
    return o && zgetfn(o, message) ? o : nullptr;
}

bool textfield_syntax_colouring()
{
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    t_symbol *pref = gensym("syntaxcoloring");
    return !app || !object_attr_get(app, pref) || object_attr_getlong(app, pref) != 0;
}
