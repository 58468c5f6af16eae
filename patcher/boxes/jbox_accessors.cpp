// The flat box accessors: each reads or writes the box attribute of its
// name, so the attribute's setter, notifications and undo run; and the few
// box functions that do more than that.
#include "patcher/boxes/jbox_internal.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/post.h"
#include "zov/symbol.h"

namespace {

t_jbox *box_of(t_object *b)
{
    // This is a cast with no check: null stays null, and any other pointer must really be a box,
    // since callers go on to read t_jbox fields through it.
    return reinterpret_cast<t_jbox *>(b);
}

}

extern "C" {

// The rectangle comes back through r and the return value is the attribute call's error code, so a
// caller should check the code before using r. The position, size and colour getters work the same
// way.
t_zov_err jbox_get_patching_rect(t_object *b, t_rect *r)
{
    return object_attr_get_rect(b, _sym_patching_rect, r);
}

t_zov_err jbox_set_patching_rect(t_object *b, const t_rect *r)
{
    return object_attr_set_rect(b, _sym_patching_rect, r);
}

t_zov_err jbox_get_presentation_rect(t_object *b, t_rect *r)
{
    return object_attr_get_rect(b, _sym_presentation_rect, r);
}

t_zov_err jbox_set_presentation_rect(t_object *b, const t_rect *r)
{
    return object_attr_set_rect(b, _sym_presentation_rect, r);
}

t_zov_err jbox_get_patching_position(t_object *b, t_pt *pos)
{
    return object_attr_getpt(b, JBOX_SYM("patching_position"), pos);
}

t_zov_err jbox_set_patching_position(t_object *b, const t_pt *pos)
{
    return object_attr_setpt(b, JBOX_SYM("patching_position"), pos);
}

t_zov_err jbox_get_presentation_position(t_object *b, t_pt *pos)
{
    return object_attr_getpt(b, JBOX_SYM("presentation_position"), pos);
}

t_zov_err jbox_set_presentation_position(t_object *b, const t_pt *pos)
{
    return object_attr_setpt(b, JBOX_SYM("presentation_position"), pos);
}

t_zov_err jbox_get_patching_size(t_object *b, t_size *size)
{
    return object_attr_getsize(b, JBOX_SYM("patching_size"), size);
}

t_zov_err jbox_set_patching_size(t_object *b, const t_size *size)
{
    return object_attr_setsize(b, JBOX_SYM("patching_size"), size);
}

t_zov_err jbox_get_presentation_size(t_object *b, t_size *size)
{
    return object_attr_getsize(b, JBOX_SYM("presentation_size"), size);
}

t_zov_err jbox_set_presentation_size(t_object *b, const t_size *size)
{
    return object_attr_setsize(b, JBOX_SYM("presentation_size"), size);
}

// The value itself is returned, with no error code beside it, as in the other char, symbol, float
// and object getters here. jbox_get_rect_for_view uses this flag to choose between the two
// rectangles.
char jbox_get_presentation(t_object *b)
{
    return object_attr_getchar(b, _sym_presentation);
}

t_symbol *jbox_get_zovclass(t_object *b)
{
    return object_attr_getsym(b, JBOX_SYM("zovclass"));
}

char jbox_get_hidden(t_object *b)
{
    return object_attr_getchar(b, _sym_hidden);
}

t_zov_err jbox_set_hidden(t_object *b, char hidden)
{
    return object_attr_setchar(b, _sym_hidden, hidden);
}

t_symbol *jbox_get_fontname(t_object *b)
{
    return object_attr_getsym(b, _sym_fontname);
}

t_zov_err jbox_set_fontname(t_object *b, t_symbol *name)
{
    return object_attr_setsym(b, _sym_fontname, name);
}

double jbox_get_fontsize(t_object *b)
{
    return object_attr_getfloat(b, _sym_fontsize);
}

t_zov_err jbox_set_fontsize(t_object *b, double size)
{
    return object_attr_setfloat(b, _sym_fontsize, size);
}

t_zov_err jbox_get_color(t_object *b, t_jrgba *color)
{
    return object_attr_getcolor(b, _sym_color, color);
}

t_zov_err jbox_set_color(t_object *b, const t_jrgba *color)
{
    return object_attr_setcolor(b, _sym_color, color);
}

t_symbol *jbox_get_hint(t_object *b)
{
    return object_attr_getsym(b, _sym_hint);
}

t_object *jbox_get_prevobject(t_object *b)
{
    return object_attr_getobj(b, _sym_prevobject);
}

t_symbol *jbox_get_varname(t_object *b)
{
    return object_attr_getsym(b, _sym_varname);
}

t_zov_err jbox_set_varname(t_object *b, t_symbol *name)
{
    return object_attr_setsym(b, _sym_varname, name);
}

t_symbol *jbox_get_id(t_object *b)
{
    return object_attr_getsym(b, _sym_id);
}

char jbox_get_canhilite(t_object *b)
{
    return object_attr_getchar(b, _sym_canhilite);
}

char jbox_get_drawfirstin(t_object *b)
{
    return object_attr_getchar(b, _sym_drawfirstin);
}

char jbox_get_growy(t_object *b)
{
    return object_attr_getchar(b, _sym_growy);
}

char jbox_get_growboth(t_object *b)
{
    return object_attr_getchar(b, _sym_growboth);
}

char jbox_get_nogrow(t_object *b)
{
    return object_attr_getchar(b, _sym_nogrow);
}

char jbox_get_drawinlast(t_object *b)
{
    return object_attr_getchar(b, _sym_drawinlast);
}

char jbox_get_background(t_object *b)
{
    return object_attr_getchar(b, _sym_background);
}

t_zov_err jbox_set_background(t_object *b, char c)
{
    return object_attr_setchar(b, _sym_background, c);
}

char jbox_get_ignoreclick(t_object *b)
{
    return object_attr_getchar(b, _sym_ignoreclick);
}

t_zov_err jbox_set_ignoreclick(t_object *b, char c)
{
    return object_attr_setchar(b, _sym_ignoreclick, c);
}

char jbox_get_outline(t_object *b)
{
    return object_attr_getchar(b, _sym_outline);
}

t_zov_err jbox_set_outline(t_object *b, char c)
{
    return object_attr_setchar(b, _sym_outline, c);
}

char jbox_get_mousedragdelta(t_object *b)
{
    return object_attr_getchar(b, _sym_mousedragdelta);
}

t_zov_err jbox_set_mousedragdelta(t_object *b, char c)
{
    return object_attr_setchar(b, _sym_mousedragdelta, c);
}

t_object *jbox_get_textfield(t_object *b)
{
    return object_attr_getobj(b, _sym_textfield);
}

// Reads the rectangle that applies to the box in the given view. The presentation rectangle is
// chosen when the box is in the presentation and the view is showing it; otherwise the patching
// one is read.
t_zov_err jbox_get_rect_for_view(t_object *b, t_object *view, t_rect *r)
{
    // The view is tested before it is asked for its mode, so a null view selects the patching
    // rectangle even for a box whose presentation flag is set.
    bool presenting = jbox_get_presentation(b) && view && patcherview_get_presentation(view);
    return jbox_get_rect_for_sym(b, presenting ? _sym_presentation_rect : _sym_patching_rect, r);
}

// Here the view alone decides and the box's own presentation flag is not consulted. For a box with
// that flag at 0 in a presenting view, this writes presentation_rect while jbox_get_rect_for_view
// reads patching_rect.
t_zov_err jbox_set_rect_for_view(t_object *b, t_object *view, const t_rect *r)
{
    if (!b || !r)
        return -1;
    // A null view counts as a patching view, as it does in the getter.
    bool presenting = view && patcherview_get_presentation(view);
    return jbox_set_rect_for_sym(b, presenting ? _sym_presentation_rect : _sym_patching_rect, r);
}

t_zov_err jbox_get_rect_for_sym(t_object *b, t_symbol *name, t_rect *r)
{
    return object_attr_get_rect(b, name, r);
}

// The name is passed on as given, so it may be any rectangle attribute of the box, not just the
// two used by the view functions. A null argument gives -1 before any attribute is touched.
t_zov_err jbox_set_rect_for_sym(t_object *b, t_symbol *name, const t_rect *r)
{
    if (!b || !name || !r)
        return -1;
    return object_attr_set_rect(b, name, r);
}

// Gives both modes the same rectangle by way of two separate attribute sets, so the setter behind
// each one runs.
t_zov_err jbox_set_rect(t_object *b, const t_rect *r)
{
    t_zov_err err = jbox_set_presentation_rect(b, r);
    // The patching rectangle is written only once the presentation one has succeeded. If the first
    // set fails, its error is returned and patching stays as it was; if the second fails, the
    // presentation change remains.
    return err == ERR_NONE ? jbox_set_patching_rect(b, r) : err;
}

// Follows the same order as jbox_set_rect: presentation first, then patching, stopping at the
// first error.
t_zov_err jbox_set_position(t_object *b, const t_pt *pos)
{
    t_zov_err err = jbox_set_presentation_position(b, pos);
    return err == ERR_NONE ? jbox_set_patching_position(b, pos) : err;
}

t_zov_err jbox_set_size(t_object *b, const t_size *size)
{
    t_zov_err err = jbox_set_presentation_size(b, size);
    return err == ERR_NONE ? jbox_set_patching_size(b, size) : err;
}

t_object *jbox_get_object(t_object *b)
{
    return jbox_getobject(b);
}

// Reads the box field directly rather than an attribute. The result is never null: a null box or
// an unset hint gives an empty string. Otherwise it points at the box's own text, so the caller
// must not free it or keep it past a change of hint.
const char *jbox_get_hintstring(t_object *b)
{
    return b && box_of(b)->b_hint ? box_of(b)->b_hint : "";
}

void jbox_set_hintstring(t_object *b, const char *text)
{
    // The field's address is passed so that the helper can swap the pointer the box holds. A null
    // box is ignored.
    if (b)
        jbox_replace_text(&box_of(b)->b_hint, text);
}

// Follows the same rules as jbox_get_hintstring: never null, and the text still belongs to the
// box.
const char *jbox_get_annotation(t_object *b)
{
    return b && box_of(b)->b_annotation ? box_of(b)->b_annotation : "";
}

void jbox_set_annotation(t_object *b, const char *text)
{
    if (b)
        jbox_replace_text(&box_of(b)->b_annotation, text);
}

long jbox_get_hinttrack(void)
{
    error("jbox_get_hintrack: no longer supported");
    return 0;
}

// Turning tracking off succeeds silently, since it is never on; any nonzero flag posts an error
// and returns -1.
t_zov_err jbox_set_hinttrack(t_object *, char flag)
{
    if (!flag)
        return ERR_NONE;
    error("jbox_set_hintrack: no longer supported");
    return -1;
}

// Asks the object itself, by sending it "understands" with the selector as the single argument.
// The answer is reduced to 0 or 1, and a failed call counts as 0.
long jbox_get_understanding(t_object *o, t_symbol *selector)
{
    if (!o || !selector)
        return 0;
    t_atom a, rv;
    atom_setsym(&a, selector);
    // Preset to 0 so that a method which reports success without filling in a result is read as a
    // no.
    atom_setlong(&rv, 0);
    if (object_method_typed(o, JBOX_SYM("understands"), 1, &a, &rv) != ERR_NONE)
        return 0;
    // Any nonzero answer becomes 1, so a reply of 5 also returns 1.
    return atom_getlong(&rv) ? 1 : 0;
}

t_object *jbox_get_autocompletion(t_object *)
{
    // Auto-completion has no preference to turn it on yet: it is off.
    return nullptr;
}

t_symbol *jbox_get_prototypename(t_object *b)
{
    return b ? box_of(b)->b_prototypename : nullptr;
}

// Stores the symbol pointer straight into the field, so no attribute setter runs from here. A null
// name clears it, and the getter then returns null.
void jbox_set_prototypename(t_object *b, t_symbol *name)
{
    if (b)
        box_of(b)->b_prototypename = name;
}

// Lets the box's class choose the object to be dragged through a "dragtarget" method, and falls
// back on the box's object when the class has none.
t_object *jbox_get_dragtarget(t_object *b, char flag)
{
    if (!b)
        return nullptr;
    // The symbol is looked up on the first call that gets here and kept, so later calls skip the
    // lookup by name.
    static t_symbol *const dragtarget = gensym("dragtarget");
    // The method is called directly through a cast pointer, with no atoms or type checks, so a
    // class that defines it must use exactly this signature. Its result is returned as it is: a
    // null from the method does not lead to the fallback below.
    if (method m = zgetfn(b, dragtarget))
        return fn_cast<t_object *(*)(t_object *, char)>(m)(b, flag);
    return jbox_getobject(b);
}

}
