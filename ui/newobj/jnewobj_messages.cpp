// What the object box passes on to its hosted object, its text margins, its
// help name and its own attributes.
#include "ui/newobj/jnewobj.h"

#include "core/path/files/locatefile.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/styles/style_attr.h"
#include "ui/newobj/typed_textfield.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jgraphics.h"
#include "zov/jtextfield_api.h"
#include "zov/nametab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Makes the object box answer for what it hosts and fills in its class. The setup functions
// register the attributes and the handlers defined above them, and those handlers pass a message
// to b_firstin only if it has a method for it. Text margins arrive by two paths,
// jnewobj_field_setup for a field being made and jnewobj_updatetextmargins for one that exists,
// and both end in set_margins. Help names come from the word in the box when it differs from the
// hosted class name.
constexpr long kHelpNameLength = 256;

void jnewobj_mousedoubleclick(t_jnewobj *x, t_object *view, t_pt pt, long modifiers)
{
    t_object *o = x->box.b_firstin;
    if (!o)
        return;
    // The plain "dblclick" wins over "mousedoubleclick" when an object has both, and it gets no
    // arguments.
    if (zgetfn(o, JBOX_SYM("dblclick"))) {
        object_method(o, JBOX_SYM("dblclick"));
        return;
    }
    // Called through its exact signature, because a t_pt passed by value does not fit a generic
    // message call.
    if (method m = zgetfn(o, JBOX_SYM("mousedoubleclick")))
        fn_cast<void (*)(void *, t_object *, t_pt, long)>(m)(o, view, pt, modifiers);
}

// A box hosting nothing, or an object without the method, drops the message silently.
void forward(t_jnewobj *x, t_symbol *selector, void *a, void *b)
{
    t_object *o = x->box.b_firstin;
    if (o && zgetfn(o, selector))
        object_method(o, selector, a, b);
}

void jnewobj_objectspecific_enumerate(t_jnewobj *x, void *a, void *b)
{
    forward(x, JBOX_SYM("objectspecific_enumerate"), a, b);
}

void jnewobj_objectspecific_itemchosen(t_jnewobj *x, void *a, void *b)
{
    forward(x, JBOX_SYM("objectspecific_itemchosen"), a, b);
}

// Left and right stay at 4 while top and bottom follow the patcher: 4, 6, 4, 6 under "tallnewobj",
// otherwise 4 on all sides.
void set_margins(t_object *field, t_object *patcher)
{
    const double t = jnewobj_textmargin_vertical(patcher);
    textfield_set_textmargins(field, 4, t, 4, t);
}

// A field waiting with the class's settings takes its margins from the
// box's patcher when it is made.
void jnewobj_updatetextmargins(t_jnewobj *x, t_object *patcher)
{
    t_jbox *b = &x->box;
    // Leaving early loses nothing, as jnewobj_field_setup sets the margins once the field exists.
    if (!b->b_textfield && (b->b_mark & JBOX_MARK_FIELD_SETUP))
        return;
    if (t_object *field = jbox_get_textfield(&b->b_ob))
        set_margins(field, patcher);
}

// A box showing a contained view of its own locks with its view.
long jnewobj_noautolockunselected(t_jnewobj *x)
{
    return jbox_get_jboxview(&x->box.b_ob) ? 0 : 1;
}

// Gives a help name only for a box whose first word differs from the class it hosts, such as an
// alias. On every early return out keeps its contents, so the caller must set it beforehand, and
// it must have room for 256 characters.
void jnewobj_instancehelpname(t_jnewobj *x, t_object *o, const char *extension, char *out)
{
    if (!out)
        return;
    t_symbol *first = jnewobj_firstname(x);
    if (!o || first == object_classname(o))
        return;
    char name[kHelpNameLength] = {0};
    // A word without an entry in the name table serves as its own help name.
    if (!nametab_helpname(name, first) || !name[0])
        std::snprintf(name, sizeof name, "%s", first->s_name);
    // The extension only tests that the file exists: "foo" with ".bar" searches for "foo.bar", but
    // out receives "foo".
    if (extension && extension[0]) {
        char file[MAX_FILENAME_CHARS];
        std::snprintf(file, sizeof file, "%s%s", name, extension);
        short path = 0;
        uint32_t type = 0;
        if (locatefile_extended(file, &path, &type, nullptr, 0) != 0)
            return;
    }
    std::snprintf(out, kHelpNameLength, "%s", name);
}

// "boxprepend": written into the extension table, read as nothing.
t_zov_err boxprepend_get(t_jnewobj *, t_object *, long *ac, t_atom **)
{
    if (ac)
        *ac = 0;
    return ERR_NONE;
}

// Only a leading symbol is stored, for jnewobj_enter to put before typed text. Other values are
// ignored without an error and leave an earlier prefix standing.
t_zov_err boxprepend_set(t_jnewobj *x, t_object *, long ac, t_atom *av)
{
    if (ac > 0 && av && atom_gettype(av) == ATOM_SYMBOL)
        object_obex_storesym(x, JBOX_SYM("boxprepend"), atom_getsym(av));
    return ERR_NONE;
}

// The attribute must already be in the class. A null label, stylemap or legacy leaves that part
// out, but preview is required.
void add_style_colour(t_class *c, const char *name, const char *label, const char *stylemap, const char *preview,
                      const char *legacy)
{
    t_symbol *s = gensym(name);
    // Formatted as one symbol, since parsing would split a label such as "Border Color" at its
    // space.
    if (label)
        class_attr_addattr_format(c, s, "label", _sym_symbol, 0, "s", gensym(label));
    if (stylemap)
        class_attr_stylemap(c, s, gensym(stylemap));
    class_attr_addattr_parse(c, s, "preview", _sym_symbol, 0, preview);
    if (legacy)
        class_attr_addattr_parse(c, s, "legacydefault", _sym_float64, 0, legacy);
    class_attr_setstyle(c, s);
}

}

// A null patcher, or one without the attribute, gets the smaller margin.
double jnewobj_textmargin_vertical(t_object *patcher)
{
    return patcher && object_attr_get(patcher, JBOX_SYM("tallnewobj")) &&
                   object_attr_getlong(patcher, JBOX_SYM("tallnewobj"))
               ? 6
               : 4;
}

void jnewobj_setup_attributes(t_class *c)
{
    jbox_attr_describe(c, "patching_rect", "default:0. 0. 100. 0.");
    add_style_colour(c, "color", "Border Color", "accentcolor", "horizontal_lines", nullptr);
    // The alias has to exist before it can be made invisible on the next line.
    class_attr_style_alias(c, "bordercolor", "color", 0);
    class_attr_addattr_parse(c, gensym("bordercolor"), "invisible", _sym_long, 0, "1");
    add_style_colour(c, "textcolor", nullptr, "textcolor_inverse", "text_letter", "0. 0. 0. 1.");
    // The value lives in the box's own bgcolor, four doubles at that offset. It must be added
    // before the description and style below can attach to it.
    class_addattr(c, attr_offset_array_new("bgcolor", _sym_float64, 4, 0, nullptr,
                                           fn_cast<method>(jgraphics_attr_setrgba), 0,
                                           offsetof(t_jnewobj, bgcolor)));
    jbox_attr_describe(c, "bgcolor", "save|paint|style:rgba|label:Background Color|category:Color");
    add_style_colour(c, "bgcolor", nullptr, nullptr, "rect_fill", "1. 1. 1. 1.");
    for (const char *name : {"fontname", "fontface", "fontsize", "textjustification"})
        class_attr_setstyle(c, gensym(name));
    // It has no field in the struct, so both directions go through the functions above.
    class_addattr(c, attribute_new("boxprepend", _sym_atom, 0, fn_cast<method>(boxprepend_get),
                                   fn_cast<method>(boxprepend_set)));
    class_attr_addattr_parse(c, gensym("boxprepend"), "invisible", _sym_long, 0, "1");
}

void jnewobj_setup_messages(t_class *c)
{
    // These handlers take raw C arguments, so they are registered as private and are not open to
    // ordinary patcher messages.
    class_addmethod(c, fn_cast<method>(jnewobj_mousedoubleclick), "mousedoubleclick", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jnewobj_objectspecific_enumerate), "objectspecific_enumerate", ATOM_PRIVATE,
                    0);
    class_addmethod(c, fn_cast<method>(jnewobj_objectspecific_itemchosen), "objectspecific_itemchosen",
                    ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jnewobj_updatetextmargins), "updatetextmargins", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jnewobj_noautolockunselected), "noautolockunselected", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jnewobj_instancehelpname), "instancehelpname", ATOM_PRIVATE, 0);
}

void jnewobj_setup_textfield(t_jnewobj *x)
{
    t_jbox *b = &x->box;
    // Without a patcher the margins come out as 4 all round.
    jnewobj_updatetextmargins(x, b->b_patcher);
}

void jnewobj_field_setup(t_jbox *b, t_object *field)
{
    // The shared settings go first so that the object box's own margins have the last word.
    typed_textfield_apply(b, field);
    set_margins(field, b->b_patcher);
}
