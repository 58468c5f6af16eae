/*
 * Draws a text field's text while it isn't being edited, and supplies the font functions for
 * measuring text. textfield_initclass adds the paint and createfont methods to the field's class
 * and registers the font table. Painting picks a colour, has textfield_setuptextlayout fill a
 * layout with text, font and size, and draws it. The font and rectangle come from the owner box,
 * so a field without an owner draws nothing.
 */
#include "ui/textfield/textfield_toolkit.h"

#include "core/object/messages/dispatch.h"
#include "patcher/boxes/textfield_headless.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/jtextfield_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace {

// The caller owns the returned font and must destroy it; the result is null without an owner or
// when the box gives no font.
t_jfont *font_of(t_object *owner, long underline)
{
    t_jfont *font = owner ? jbox_createfont(owner) : nullptr;
    if (font && underline)
        jfont_set_underline(font, 1);
    return font;
}

void *face_createfont(t_object *owner, long underline)
{
    return font_of(owner, underline);
}

void face_freefont(void *font)
{
    jfont_destroy(static_cast<t_jfont *>(font));
}

long face_isequal(void *a, void *b)
{
    return jfont_isequalto(static_cast<t_jfont *>(a), static_cast<t_jfont *>(b));
}

void face_metrics(void *font, double *emwidth, double *emheight, double *lineheight)
{
    jfont_get_em_dimensions(static_cast<t_jfont *>(font), emwidth, emheight);
    // Zeroed first, so the line height is 0 if the call fills nothing in.
    t_jgraphics_font_extents e{};
    jfont_extents(static_cast<t_jfont *>(font), &e);
    *lineheight = e.height;
}

void face_measure(void *font, const char *text, long wsflag, double wrap, double *width, double *height,
                  long *lines)
{
    // wrap and wsflag change places between the two signatures.
    jfont_text_measuretext_wrapped(static_cast<t_jfont *>(font), text, wrap, wsflag, width, height, lines);
}

// Filled by position, so the order must match the fields of textfield_face. Its address is
// registered below, so it must not be a local.
const textfield_face s_fonts{face_createfont, face_freefont, face_isequal, face_metrics, face_measure};

const char *text_for_view(t_object *field, t_object *owner, t_object *view)
{
    static t_symbol *const forview = gensym("getptr_forview");
    // An owner that has getptr_forview overrides the field's own text. Null becomes an empty
    // string, so callers can read the first character unchecked.
    void *text = owner && zgetfn(owner, forview) ? object_method(owner, forview, view)
                                                 : object_method(field, forview, view);
    return text ? static_cast<const char *>(text) : "";
}

t_jfont *textfield_createfont(t_object *field)
{
    return font_of(textfield_get_owner(field), textfield_get_underline(field));
}

// The editor draws the text it edits, and an owner that paints its text
// draws it itself.
void textfield_paint(t_object *field, t_object *view)
{
    t_object *owner = textfield_get_owner(field);
    // The editview test is per view: while one view edits the field, the others still draw its
    // text.
    if (!view || !owner || view == object_attr_getobj(field, gensym("editview")) || textfield_ownerpaints(owner))
        return;
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g)
        return;
    t_jrgba color{0, 0, 0, 1};
    static t_symbol *const displaycolor = gensym("gettextdisplaycolor");
    // Empty text is tested before the owner's colours, since the layout then shows the field's
    // placeholder text instead.
    if (!*text_for_view(field, owner, view))
        jcolor_getcolor(gensym("toolbar_searchbar_emptytext"), &color, nullptr);
    else if (zgetfn(owner, displaycolor))
        object_method(owner, displaycolor, &color);
    else
        object_attr_getjrgba(owner, _sym_textcolor, &color);
    t_jtextlayout *layout = jtextlayout_create();
    if (!layout)
        return;
    textfield_setuptextlayout(field, view, layout);
    jtextlayout_settextcolor(layout, &color);
    jtextlayout_draw(layout, g);
    jtextlayout_destroy(layout);
}

}

extern "C" {

void textfield_setuptextlayout(t_object *field, t_object *view, t_jtextlayout *layout)
{
    t_object *owner = field ? textfield_get_owner(field) : nullptr;
    if (!owner || !layout)
        return;
    const char *text = text_for_view(field, owner, view);
    if (!*text) {
        t_symbol *empty = textfield_get_emptytext(field);
        text = empty ? empty->s_name : "";
    }
    t_jfont *font = textfield_createfont(field);
    if (!font)
        return;
    t_rect r{};
    if (jbox_get_presentation(owner))
        jbox_get_rect_for_view(owner, view, &r);
    else
        jbox_get_patching_rect(owner, &r);
    double left = 0, top = 0, right = 0, bottom = 0;
    textfield_get_textmargins(field, &left, &top, &right, &bottom);
    long flags = textfield_get_useellipsis(field) ? JGRAPHICS_TEXTLAYOUT_USEELLIPSIS : 0;
    if (!textfield_get_wordwrap(field))
        flags |= JGRAPHICS_TEXTLAYOUT_NOWRAP;
    // The margins shrink the area: a 100 by 20 box with margins of 5, 2, 5 and 2 leaves 90 by 16.
    jtextlayout_set(layout, text, font, 0, 0, r.width - left - right, r.height - top - bottom,
                    static_cast<t_jgraphics_text_justification>(textfield_get_justification(field)),
                    static_cast<t_jgraphics_textlayout_flags>(flags));
    // The layout has been set by now, and no return lies between creating the font and this line,
    // so it isn't leaked.
    jfont_destroy(font);
}

void textfield_paint_initclass(void)
{
    static bool done = false;
    if (done)
        return;
    textfield_headless_ensure();
    t_class *c = class_findbyname(_sym_nobox, _sym_textfield);
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(textfield_paint), "paint", ATOM_PRIVATE, 0);
    // Set only once the class was found, so a call that came too early can be repeated, while
    // later calls don't add the method twice.
    done = true;
}

void textfield_initclass(void)
{
    static bool done = false;
    if (done)
        return;
    textfield_paint_initclass();
    t_class *c = class_findbyname(_sym_nobox, _sym_textfield);
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(textfield_createfont), "createfont", ATOM_PRIVATE, 0);
    textfield_face_set(&s_fonts);
    done = true;
}

}
