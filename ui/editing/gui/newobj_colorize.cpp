// The object box's text in syntax colours: the class name, its arguments,
// attribute names and attribute values each in the patcher's colour for
// them; and its measure.
#include "ui/editing/gui/newobj_gui.h"

#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "patcher/styles/style_inheritab.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstring>
#include <string>

namespace {

// Splits the object box's text into coloured pieces and measures the result for the text field.
// jnewobj_paints_text decides from the application's preference whether the box paints its own
// text, and "willpainttext" passes that answer on. Painting and measuring both build their text
// with jnewobj_colorizetext, so the size reported belongs to the same pieces and font that are
// drawn.
constexpr double kUnbounded = 1e9;

bool is_white(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Opaque black stands in when there is no patcher or it lacks the attribute.
t_jrgba patcher_colour(t_object *patcher, const char *name)
{
    t_jrgba c{0, 0, 0, 1};
    if (patcher && object_attr_get(patcher, gensym(name)))
        object_attr_getjrgba(patcher, gensym(name), &c);
    return c;
}

// Colouring counts as on (1) when the application object or its preference is missing.
long syntaxcoloring()
{
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    t_symbol *pref = gensym("syntaxcoloring");
    return app && object_attr_get(app, pref) ? static_cast<long>(object_attr_getlong(app, pref)) : 1;
}

}

bool jnewobj_paints_text(t_jnewobj *x)
{
    if (!x || jbox_get_bogus(&x->box.b_ob))
        return false;
    switch (syntaxcoloring()) {
    case 1:
        return true;
    case 2:
        return object_attr_getinherited(&x->box.b_ob, _sym_textcolor) != 0;
    default:
        return false;
    }
}

t_jstring *jnewobj_colorizetext(t_jnewobj *x, const char *text)
{
    t_jstring *out = jstring_create();
    if (!out || !text)
        return out;
    t_object *patcher = x->box.b_patcher;
    const t_jrgba object = patcher_colour(patcher, "syntax_objectcolor"),
                  attribute = patcher_colour(patcher, "syntax_attributecolor"),
                  attrarg = patcher_colour(patcher, "syntax_attrargcolor"),
                  objarg = patcher_colour(patcher, "syntax_objargcolor");
    t_jfont *font = jbox_createfont(&x->box.b_ob);
    const size_t n = std::strlen(text);
    // Once an @ word has been seen this stays true, so later words without @ are attribute values.
    // "cycle~ 440 @phase 0.5" becomes "cycle~", " 440", " @phase" and " 0.5", coloured as object,
    // argument, attribute and value.
    bool attributes = false;
    for (size_t start = 0; start < n;) {
        // Starting one past the piece's beginning steps over its leading space and guarantees
        // progress. Spaces are kept and no other character cuts, so the pieces joined together
        // equal the input.
        size_t end = start + 1;
        while (end < n && text[end] != ' ')
            ++end;
        const t_jrgba *colour = &object;
        if (start > 0) {
            // The search for the first visible character may run past this piece: in "a  @b" the
            // lone space already takes the attribute colour of the word after it.
            size_t first = start;
            while (first < n && is_white(text[first]))
                ++first;
            if (first < n && text[first] == '@') {
                attributes = true;
                colour = &attribute;
            } else {
                colour = attributes ? &attrarg : &objarg;
            }
        }
        jstring_appendlength(out, text + start, static_cast<long>(end - start), font, colour);
        start = end;
    }
    if (font)
        jfont_destroy(font);
    return out;
}

double jnewobj_bar_height(double margin)
{
    // A margin of 4 gives a bar of 4, and 6 gives 5.
    return margin > 4 ? margin - 1 : margin;
}

namespace {

t_jstring *jnewobj_colorizetext_message(t_jnewobj *x, const char *text)
{
    return jnewobj_colorizetext(x, text);
}

// Called by the text field while the box paints its own text: the coloured
// text laid out at the width, as high as it needs.
void jnewobj_measuretext(t_jnewobj *x, void *, const char *text, long flags, double *width, double *height,
                         double wrap, long *lines)
{
    // These zeros are what the caller gets if the string or the layout cannot be created. Each
    // output pointer may be null and is then skipped.
    double w = 0, h = 0;
    long n = 0;
    t_jstring *s = jnewobj_colorizetext(x, text ? text : "");
    t_jtextlayout *layout = jtextlayout_create();
    if (s && layout) {
        // The width is limited by wrap, while the height is practically unlimited so that no line
        // is cut off before measuring.
        jtextlayout_settext_jstring_justified(layout, s, JGRAPHICS_TEXT_JUSTIFICATION_LEFT,
                                              static_cast<t_jgraphics_textlayout_flags>(0), 0, 0, wrap, kUnbounded);
        jtextlayout_measuretext(layout, 0, jtextlayout_getnumchars(layout), flags, &w, &h, &n);
    }
    if (layout)
        jtextlayout_destroy(layout);
    if (s)
        jstring_destroy(s);
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (lines)
        *lines = n;
}

void jnewobj_willpainttext(t_jnewobj *x, char *out)
{
    if (out)
        *out = jnewobj_paints_text(x) ? 1 : 0;
}

}

void jnewobj_register_text_gui(t_class *c)
{
    class_addmethod(c, fn_cast<method>(jnewobj_colorizetext_message), "colorizetext", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jnewobj_measuretext), "measuretext", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jnewobj_willpainttext), "willpainttext", ATOM_PRIVATE, 0);
}
