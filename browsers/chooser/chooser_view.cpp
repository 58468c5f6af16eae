// What the chooser answers its grid's views: focus repaints, tooltips from
// the box's hint, annotations on mouse entry, and painting over the grid
// for a scripted painter.
#include "browsers/chooser/chooser.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/jbox.h"
#include "zov/jdataview.h"
#include "zov/jgraphics.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cstring>

namespace zov_chooser {

namespace {

void chooser_focusgained(t_chooser *x, t_object *pv)
{
    jdataview_repaintforview(x->dataview, pv);
}

void chooser_focuslost(t_chooser *x, t_object *pv)
{
    jdataview_repaintforview(x->dataview, pv);
}

// Cuts the hint to fit the caller's buffer and ends it with a zero: with maxlen 8 and a hint of 10
// bytes, n is 7 and text[7] becomes 0. A null buffer or a maxlen of 0 or less leaves everything
// untouched.
void copy_hint(t_chooser *x, char *text, long maxlen)
{
    if (!text || maxlen <= 0)
        return;
    // Emptied before the hint is looked up, so a box with no hint yields an empty string instead
    // of the buffer's old content.
    text[0] = 0;
    const char *hint = jbox_get_hintstring(&x->box.b_ob);
    if (!hint)
        return;
    // The early return keeps maxlen at 1 or more here; a negative value would turn into a huge
    // size in the cast.
    const size_t n = std::min(std::strlen(hint), static_cast<size_t>(maxlen - 1));
    std::memcpy(text, hint, n);
    text[n] = 0;
}

void chooser_getcelltooltip(t_chooser *x, t_symbol *, t_rowref, t_rect *, char *text, long maxlen)
{
    copy_hint(x, text, maxlen);
}

void chooser_getbackgroundtooltip(t_chooser *x, char *text, long maxlen)
{
    copy_hint(x, text, maxlen);
}

void chooser_getcellrect(t_chooser *) {}

// The grid takes the clicks itself.
long chooser_mousedown(t_chooser *, t_object *, t_pt, long)
{
    return 0;
}

long chooser_mouseenter(t_chooser *x, t_object *, t_pt, long)
{
    object_method(x, gensym("show_annotation"));
    return 0;
}

long chooser_mouseleave(t_chooser *x, t_object *, t_pt, long)
{
    object_method(x, gensym("clear_annotation"));
    return 0;
}

// A scripted painter keeps its entry in the box's extension table.
long chooser_haspaintoverchildren(t_chooser *x)
{
    t_object *painter = nullptr;
    // The lookup's status 0 means the entry was found, so it is turned into 1 for yes; the painter
    // itself is not used.
    return object_obex_lookup(x, gensym("jspainter"), &painter) == 0 ? 1 : 0;
}

void chooser_performpaintoverchildren(t_chooser *x, t_object *pv)
{
    object_method(x, gensym("paint"), pv);
}

}

// The cast drops each function's signature, so the compiler cannot match parameters to message
// names: changing a parameter list here means checking the senders of that message as well.
void chooser_view_addmethods(t_class *c)
{
    const struct {
        method m;
        const char *name;
    } privates[] = {
        {fn_cast<method>(chooser_focusgained), "focusgained"},
        {fn_cast<method>(chooser_focuslost), "focuslost"},
        {fn_cast<method>(chooser_getcelltooltip), "getcelltooltip"},
        {fn_cast<method>(chooser_getbackgroundtooltip), "getbackgroundtooltip"},
        {fn_cast<method>(chooser_getcellrect), "getcellrect"},
        {fn_cast<method>(chooser_mousedown), "mousedown"},
        {fn_cast<method>(chooser_mouseenter), "mouseenter"},
        {fn_cast<method>(chooser_mouseleave), "mouseleave"},
        {fn_cast<method>(chooser_haspaintoverchildren), "haspaintoverchildren"},
        {fn_cast<method>(chooser_performpaintoverchildren), "performpaintoverchildren"},
    };
    for (const auto &p : privates)
        class_addmethod(c, p.m, p.name, ATOM_PRIVATE, 0);
}

}
