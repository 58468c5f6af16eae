/*
 * Keeps one caption bubble beside a screen rectangle and derives the bold name of the interface
 * font. A caller makes the object and then sends it "show" and "hide"; show stores the text, works
 * out the limit and the colours, and puts a new ToolbarCaptionComponent in the container. Whether
 * a caption is up is told by the container's bubble pointer, which caption_window and caption_text
 * both go by.
 */
#include "browsers/caption.h"

#include "ui/toolbar/toolbar_caption_component.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/sysmem.h"
#include "zov/class.h"
#include "zov/jcolor.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

struct t_caption {
    t_object ob;
    // Both pointers are filled in caption_new and deleted in caption_free, as object_alloc runs no
    // constructors for members.
    ToolbarCaptionContainer *container;
    std::string *text;
};

t_class *s_class = nullptr;

juce::Colour colour_of(const t_jrgba *given, const char *theme)
{
    // Opaque black stands if the theme lookup writes nothing.
    t_jrgba c{0, 0, 0, 1};
    if (given)
        c = *given;
    else
        jcolor_getcolor(gensym(theme), &c, nullptr);
    // Clamps to 0..1 and rounds to the nearest step: 0.5 gives 128, 1.0 gives 255, and 1.2 is held
    // at 255.
    const auto byte = [](double v) { return static_cast<juce::uint8>(juce::jlimit(0.0, 1.0, v) * 255 + 0.5); };
    return juce::Colour(byte(c.red), byte(c.green), byte(c.blue), byte(c.alpha));
}

// The window the bubble stays inside: the owner's window, else the screen
// the rectangle is on.
juce::Rectangle<int> limit_of(t_object *owner, juce::Rectangle<int> anchor)
{
    long ac = 0;
    t_atom *av = nullptr;
    juce::Rectangle<int> r;
    // The four values are read as x, y, width and height. An error or fewer than four leave the
    // rectangle empty, and the display decides instead.
    if (owner && object_attr_getvalueof(owner, gensym("windowrect"), &ac, &av) == ERR_NONE && ac >= 4)
        r = {juce::roundToInt(atom_getfloat(av)), juce::roundToInt(atom_getfloat(av + 1)),
             juce::roundToInt(atom_getfloat(av + 2)), juce::roundToInt(atom_getfloat(av + 3))};
    // The atoms belong to the caller of the attribute getter, so they are freed even when too few
    // came back.
    if (av)
        sysmem_freeptr(av);
    if (!r.isEmpty())
        return r;
    if (const auto *display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(anchor))
        return display->totalArea;
    return anchor;
}

void *caption_new()
{
    auto *x = static_cast<t_caption *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->container = new ToolbarCaptionContainer;
    x->text = new std::string;
    return x;
}

void caption_hide(t_caption *x)
{
    x->container->hideCaption();
}

void caption_free(t_caption *x)
{
    // Hide while the container still exists, as hideCaption runs on it.
    caption_hide(x);
    delete x->container;
    delete x->text;
}

// Owner (its window bounds the bubble), screen rectangle, text, text and
// background colours (null takes the toolbar's), the side of the rectangle
// the bubble faces away from (0 bottom, 1 top, 2 left, 3 right), and white
// side lines. The bubble shows after a rest and goes once the pointer has
// left both the rectangle and the bubble.
void caption_show(t_caption *x, t_object *owner, const t_rect *r, const char *text, const t_jrgba *textcolor,
                  const t_jrgba *bgcolor, long side, long bordered)
{
    // A null or empty rectangle or a null text acts as a hide, so a bubble from an earlier call
    // does not stay up.
    if (!r || !text || r->width <= 0 || r->height <= 0) {
        caption_hide(x);
        return;
    }
    *x->text = text;
    const juce::Rectangle<int> anchor(juce::roundToInt(r->x), juce::roundToInt(r->y), juce::roundToInt(r->width),
                                      juce::roundToInt(r->height));
    // The new bubble is built before the assignment destroys the old one, so for a moment both
    // exist with the same container.
    x->container->caption = std::make_unique<ToolbarCaptionComponent>(
        x->container, juce::String::fromUTF8(text), anchor, static_cast<int>(side), limit_of(owner, anchor),
        colour_of(textcolor, "toolbar_enabled_off"), colour_of(bgcolor, "toolbar_background_active"),
        bordered != 0);
    x->container->caption->show(false);
}

}

extern "C" void caption_initclass(void)
{
    if (s_class)
        return;
    s_class = class_new("caption", fn_cast<method>(caption_new), fn_cast<method>(caption_free), sizeof(t_caption),
                        nullptr, 0);
    class_addmethod(s_class, fn_cast<method>(caption_show), "show", ATOM_PRIVATE, 0);
    class_addmethod(s_class, fn_cast<method>(caption_hide), "hide", 0);
    class_register(gensym("nobox"), s_class);
}

namespace zov_browsers {

juce::Component *caption_window(t_object *caption)
{
    // The class check guards the cast below: another object's memory has no container at that
    // place.
    if (!caption || !object_classname_compare(caption, gensym("caption")))
        return nullptr;
    return reinterpret_cast<t_caption *>(caption)->container->caption.get();
}

const char *caption_text(t_object *caption)
{
    if (!caption || !object_classname_compare(caption, gensym("caption")))
        return "";
    auto *x = reinterpret_cast<t_caption *>(caption);
    // The stored text outlives the bubble, so the bubble is what gets tested. The pointer holds
    // until the next show changes the string.
    return x->container->caption ? x->text->c_str() : "";
}

}

extern "C" const char *systemfontname_bold(void)
{
    static char buffer[1024];
    t_symbol *font = systemfontsym();
    std::string name = font ? font->s_name : "";
    // The first "Regular" is replaced and later ones stay: "Sans Regular" becomes "Sans Bold".
    const size_t at = name.find("Regular");
    if (at != std::string::npos)
        name.replace(at, 7, "Bold");
    const size_t first = name.find_first_not_of(" \t\r\n");
    const size_t last = name.find_last_not_of(" \t\r\n");
    // True when trimming would change the name. Blanks inside do not count: "Sans Bold" stays
    // bare, while "Sans Bold " is quoted with its blank kept. A name of blanks alone is quoted, an
    // empty one is not.
    const bool trimmed_differs = first == std::string::npos ? !name.empty() : first != 0 || last != name.size() - 1;
    if (trimmed_differs)
        name = "\"" + name + "\"";
    // Names over 1023 bytes are cut, and the next call overwrites the buffer, so callers that keep
    // the name must copy it.
    std::snprintf(buffer, sizeof buffer, "%s", name.c_str());
    return buffer;
}
